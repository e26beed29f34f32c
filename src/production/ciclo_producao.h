// The per-box production cycle of the reading thread: the main loop (Execute), the box steps in
// their order, the error path and the unexpected-failure path. The steps live one per source
// file: order resolution, item data and checks, dates, tare, recording.
#pragma once

#include <string>

#include "common/value.h"
#include "db/query.h"
#include "production/ambiente_ciclo.h"
#include "production/dados_caixa.h"
#include "production/etapas_externas.h"

namespace pa::production {

// One production record (ornix_pcp.producao_automatica); Null columns stay Null.
struct TRegistroProducao {
    Value id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, id_tabela_pcp;
    std::string mensagem_erro;
};

class TCicloProducao {
  public:
    TCicloProducao(TAmbienteCiclo& ambiente, TSelecaoEstacao selecao);
    TCicloProducao(TAmbienteCiclo& ambiente, TSelecaoEstacao selecao, TEtapaEtiqueta& etiqueta,
                   TEtapaSeparacaoLote& separacao);
    TCicloProducao(const TCicloProducao&) = delete;
    TCicloProducao& operator=(const TCicloProducao&) = delete;

    // The thread body: one turn per box until a stop is requested; returns after an unexpected
    // failure has been recorded. An error while writing the failure record leaves it.
    void Execute();
    // The reset at the start of every turn (the window also calls it before the start).
    void LimparDadosCaixa();

    // Box steps (ciclo_producao.cpp); each runs only while caixa.vERRO is empty.
    void ProcessarCaixa();
    void CaminhoErro();
    // Recording the box: box number, entry lot, produced quantity, production record
    // (registro_producao.cpp).
    std::string MontarNumeroCaixa();
    void InserirLoteEntrada(const std::string& numeroCaixa);
    void VerificaQuantidadeProduzida();
    // Takes a new key and inserts the record; returns the key.
    double InserirProducaoAutomatica(const TRegistroProducao& registro);
    // Order resolution (ordem_producao.cpp).
    void BuscarOrdemProducao(const std::string& codigo_produto);
    void BuscarOrdemPrioritaria();
    // Item data and checks (dados_item.cpp).
    void CarregarDadosItem(const std::string& codigo_produto);
    void VerificarLimitesPecas();
    void VerificarPeso();
    void VerificarRastreabilidadePecas();
    // Dates (datas_producao.cpp) and tare (tara.cpp).
    void DefinirDatasProducao();
    Value DataValidade();
    void CalcularTara();

    TDadosCaixa caixa;
    const TSelecaoEstacao selecao;

    // The statements of the cycle, on "Data_Base"; their last bindings survive between boxes.
    db::Query Q_LinhaProducao, Q_Parametros;
    db::Query Q_OrdemProducaoDefault, Q_Prioridade_OP, Q_OrdemProducao;
    db::Query Q_DetalhesProduto, Q_ValidarEtiqueta, Q_Tara;
    db::Query Q_InsereLoteEntrada, Q_InsereProducao_Automatica;

  private:
    void ReabrirParametros();
    // The reading record taken apart: product, pre-label, weight, pieces, the line's operation.
    void LerCaixa();
    // The pre-label not yet used, known, of a known line, and its sample collected.
    void VerificarPreEtiqueta();
    void CarregarDadosItemProduto();
    void DefinirControlePecas();
    void DefinirAlmoxarifado();
    // The recorded box: entry lot, production record, label, the controller's reply.
    void RegistrarCaixa();
    void RegistrarFalha(const std::string& causa);  // unexpected failure

    TAmbienteCiclo& ambiente_;
    TEtapaEtiqueta& etiqueta_;
    TEtapaSeparacaoLote& separacao_;
};

// The numeric value of a pre-label number; 0 when it is not a number.
double NumeroPreEtiqueta(const std::string& FNumeroCaixa);

}  // namespace pa::production
