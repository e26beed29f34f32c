// How a label run reaches the user-interface thread: blocking calls onto it, and the operator
// messages, which the standard message window shows unless something else is installed.
#pragma once

#include <functional>
#include <string>

namespace pa::labels {

// Runs `chamada` on the UI thread and returns when it has run: at once when already there or when
// the process has no application object. While the interface closes, a call not yet begun is
// dropped.
void SincronizarInterface(std::function<void()> chamada);

struct MensagemOperador {
    std::string texto;
    int tamanhoFonte = 0;
    bool somErro = false;
};

using ExibicaoMensagem = std::function<void(const MensagemOperador&)>;

// Shows the message and returns once the operator has closed it, or once the interface closes (the
// message then stays until the operator closes it).
void ExibirMensagem(const MensagemOperador& mensagem);

// Replaces how messages are shown for this object's lifetime (tests record them instead).
class ExibicaoMensagemTemporaria {
  public:
    explicit ExibicaoMensagemTemporaria(ExibicaoMensagem exibicao);
    ~ExibicaoMensagemTemporaria();
    ExibicaoMensagemTemporaria(const ExibicaoMensagemTemporaria&) = delete;
    ExibicaoMensagemTemporaria& operator=(const ExibicaoMensagemTemporaria&) = delete;

  private:
    ExibicaoMensagem anterior_;
};

}  // namespace pa::labels
