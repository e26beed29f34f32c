// The two steps of the cycle that other modules fill in: the labels and the lot separation.
// The defaults do nothing, which is what a station without printing or lot separation does.
#pragma once

#include <string>

namespace pa::production {

class TCicloProducao;

// Label hand-off: the box label once the box and its production record are written, and the
// error label of the error path.
class TEtapaEtiqueta {
  public:
    virtual ~TEtapaEtiqueta() = default;
    // Prints the label of the box just recorded; a failed hand-off sets the ERROR_9992 message
    // in ciclo.caixa.vERRO and writes its own production record.
    virtual void ImprimirEtiquetaCaixa(TCicloProducao& ciclo, int qtd,
                                       const std::string& numeroCaixa) {}
    // The window's error label; true when the label thread was started and has finished.
    virtual bool ImpressaoErro(TCicloProducao& ciclo, int qtd, double idioma,
                               const std::string& NumeroCaixa) {
        return false;
    }
};

// Lot separation and samples (TSeparacaoLote, separacao_lote.h), before the box is recorded:
// may set ERROR_0018, 0020, 0021 or 0022.
class TEtapaSeparacaoLote {
  public:
    virtual ~TEtapaSeparacaoLote() = default;
    virtual void SepararLote(TCicloProducao& ciclo) {}
};

}  // namespace pa::production
