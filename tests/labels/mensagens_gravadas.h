// Records the operator messages of label runs instead of showing them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "labels/interface_usuario.h"

namespace pa::test {

// Keeps every message passed to its display hook, in arrival order, behind a mutex so that
// messages can be shown and read from different threads.
class MensagensGravadas {
  public:
    MensagensGravadas()
        : exibicao_([this](const labels::MensagemOperador& m) {
              std::lock_guard lock(mutex_);
              mensagens_.push_back(m);
          }) {}
    // Returns a copy taken under the lock, so a caller can iterate over it while more messages
    // arrive.
    std::vector<labels::MensagemOperador> lista() const {
        std::lock_guard lock(mutex_);
        return mensagens_;
    }
    std::vector<std::string> textos() const {
        std::vector<std::string> r;
        for (const auto& m : lista())
            r.push_back(m.texto);
        return r;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<labels::MensagemOperador> mensagens_;
    // This is declared after mutex_ and mensagens_, so it is built after them and destroyed before
    // them, and its callback never runs against destroyed members.
    labels::ExibicaoMensagemTemporaria exibicao_;
};

}  // namespace pa::test
