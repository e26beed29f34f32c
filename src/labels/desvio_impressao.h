// Where labels go instead of their printers while a DesvioImpressao is in place (a dry run shows
// them): every printer port's bytes when the port closes, and every queue job's file whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pa::labels {

class DesvioImpressao {
  public:
    // `destino` is told the printer's name (port or queue, as the label record gives it) and the
    // bytes the printer would have received. One at a time in a process.
    using Destino = std::function<void(const std::string& impressora, std::string_view bytes)>;
    explicit DesvioImpressao(Destino destino);
    ~DesvioImpressao();
    DesvioImpressao(const DesvioImpressao&) = delete;
    DesvioImpressao& operator=(const DesvioImpressao&) = delete;

    // Whether labels go to a DesvioImpressao now.
    static bool Ativo();
    // Hands the label to the one in place; false when there is none.
    static bool Entregar(const std::string& impressora, std::string_view bytes);
};

}  // namespace pa::labels
