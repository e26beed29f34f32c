// The two steps of the cycle that other modules fill in: the labels and the lot separation.
// The defaults do nothing, which is what a station without printing or lot separation does.
#pragma once

#include <string>

#include "production/caixa_etiqueta.h"

namespace pa::production {

class TCicloProducao;

// How a box label's hand-off ended.
enum class ResultadoEtiqueta {
    Impressa,        // printed, or nothing to print
    FalhaImpressao,  // a label of the run did not reach its printer
    FalhaEntrega,    // the hand-off itself failed: the run was not started or not waited for
};

// Label hand-off: the box label once the box and its production record are written, and the
// error label of the error path. Each gets the box's record, never the cycle.
class TEtapaEtiqueta {
  public:
    virtual ~TEtapaEtiqueta() = default;
    // Prints the label of the box just recorded and waits for it.
    virtual ResultadoEtiqueta ImprimirEtiquetaCaixa(const CaixaEtiqueta& caixa, int qtd,
                                                    const std::string& numeroCaixa) {
        return ResultadoEtiqueta::Impressa;
    }
    // The window's error label; true when the label thread was started and has finished.
    virtual bool ImpressaoErro(const CaixaErroEtiqueta& caixa, int qtd, double idioma,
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
