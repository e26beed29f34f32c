// The production cycle's label hand-off: the label record of a recorded box and of a failed box,
// filled from the box's record alone and handed to a label run that the cycle waits for.
#pragma once

#include <functional>
#include <string>

#include "db/query.h"
#include "labels/etiqueta.h"
#include "production/etapas_externas.h"

namespace pa::labels {

// What the station window holds for the labels besides the cycle's TSelecaoEstacao: its
// peripheral parameters (Q_ParametrosProducao) and the selected process (Q_Processo).
struct TEstacaoEtiqueta {
    std::string PORTA_IMPRESSORA_1;
    std::string AGRUPAR;
    double POSSUI_PROCESSO_IRMAO = 0;
};

class TEtapaEtiquetaCaixa : public production::TEtapaEtiqueta {
  public:
    explicit TEtapaEtiquetaCaixa(TEstacaoEtiqueta estacao);

    // Prints the recorded box's label and waits for it. The run's messages reach the operator
    // without holding the line.
    production::ResultadoEtiqueta ImprimirEtiquetaCaixa(const production::CaixaEtiqueta& caixa,
                                                        int qtd,
                                                        const std::string& numeroCaixa) override;
    // Prints the error label of the record `NumeroCaixa` through the spooler and waits for it.
    bool ImpressaoErro(const production::CaixaErroEtiqueta& caixa, int qtd, double idioma,
                       const std::string& NumeroCaixa) override;

    // The layout of the box: the order item's (its reprocessing one when asked for), else the
    // export layout of the product's material when active; 0 for none.
    double BuscarLayoutEtiqueta(const production::CaixaEtiqueta& caixa);
    // The label record of the recorded box.
    TEtiqueta EtiquetaCaixa(const production::CaixaEtiqueta& caixa, int qtd,
                            const std::string& numeroCaixa);
    // The label record of the error label.
    TEtiqueta EtiquetaErro(const production::CaixaErroEtiqueta& caixa, int qtd, double idioma,
                           const std::string& NumeroCaixa);

    // Q_Layout_Ordem (:layout_reprocesso, :codigo_produto, :id_tabela_pcp): the order item's
    // layouts; Q_Layout (:CODIGO_PRODUTO): the layout of the product's material.
    db::Query Q_Layout_Ordem, Q_Layout;

    // Told after each box label that went to its printer: printed, or not with the reason.
    std::function<void(bool impressa, const std::string& motivo)> aoImprimir;

  private:
    TEstacaoEtiqueta estacao_;
};

}  // namespace pa::labels
