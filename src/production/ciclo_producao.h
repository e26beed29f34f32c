// The per-box production cycle of the reading thread: the main loop (Execute), the box steps in
// their order, the error path and the unexpected-failure path. The steps live one per source
// file: order resolution, item data and checks, dates, tare, recording.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/value.h"
#include "db/query.h"
#include "production/ambiente_ciclo.h"
#include "production/dados_caixa.h"
#include "production/etapas_externas.h"
#include "production/registro_producao.h"

namespace pa::production {

class TCicloProducao {
  public:
    TCicloProducao(TAmbienteCiclo& ambiente, TSelecaoEstacao selecao);
    TCicloProducao(TAmbienteCiclo& ambiente, TSelecaoEstacao selecao, TEtapaEtiqueta& etiqueta,
                   TEtapaSeparacaoLote& separacao);
    TCicloProducao(const TCicloProducao&) = delete;
    TCicloProducao& operator=(const TCicloProducao&) = delete;

    // The thread body: one turn per box until a stop is requested; returns after an unexpected
    // failure has been recorded. An error while writing the failure record leaves it.
    //
    // A turn is one transaction, committed at its end (error path included) before the
    // controller's replies and the window's Aguardando and refresh go out, in their order: a
    // "200" means the box is on disk. An unexpected failure rolls the turn back and writes its
    // failure record in a transaction of its own, so a box is recorded whole or only as its
    // failure. While the database cannot be reached the turn waits (a stop request ends the
    // wait), reopens the session and runs again from the box as it was read. A database with
    // no room for the box refuses it at once: the controller hears "400: " and the reason, and
    // the turn waits for space to record the box's failure, then the station goes on.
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
    // The box's records for the label step (caixa_etiqueta.cpp), read from the box and the open
    // statements.
    CaixaEtiqueta DadosEtiqueta();
    CaixaErroEtiqueta DadosEtiquetaErro() const;

    TDadosCaixa caixa;
    const TSelecaoEstacao selecao;

    // The statements of the cycle, on "Data_Base"; their last bindings survive between boxes.
    db::Query Q_LinhaProducao, Q_Parametros;
    db::Query Q_OrdemProducaoDefault, Q_Prioridade_OP, Q_OrdemProducao;
    db::Query Q_DetalhesProduto, Q_ValidarEtiqueta, Q_Tara;
    db::Query Q_InsereLoteEntrada, Q_InsereProducao_Automatica;

  private:
    // Runs `trabalho` until the database takes it. While the database cannot be reached: the
    // outage shown once, `antesDeRepetir`, a pause growing from one attempt to the next, the
    // session reopened, and `trabalho` again. False when a stop request ends a pause.
    bool ComBanco(const std::function<void()>& trabalho,
                  const std::function<void()>& antesDeRepetir);
    void Turno();
    // The box the database has no room for: the controller hears now that it is refused and
    // why; the turn then runs again, the record read and the error path alone with that message,
    // until space returns. No entry-lot key stays with it, so it is taken when it comes back.
    void RecusarSemEspaco(const std::string& motivo);
    // The controller's reply and the window's posted calls, sent once the turn has committed.
    void Responder(const std::string& texto);
    void Concluir();  // Aguardando and ExecutaBotaoAtualizar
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
    // Hands the recorded box to the label step: a label that did not reach its printer sets
    // ERROR_9992, which the error path records; a failed hand-off also writes its own
    // label-failure record first.
    void EntregarEtiquetaCaixa(const std::string& numeroCaixa);
    void RegistrarFalha(const std::string& causa);  // unexpected failure

    TAmbienteCiclo& ambiente_;
    TEtapaEtiqueta& etiqueta_;
    TEtapaSeparacaoLote& separacao_;
    std::vector<std::function<void()>> saidas_;
    // The message of the box refused for want of space, answered already; empty for none.
    std::string recusa_;
    // The production record the turn wrote last (0: none yet).
    double registroDoTurno_ = 0;
    // A turn whose COMMIT met the database going away: the server may have committed it before
    // the connection went. Its record's key, and the box as the turn left it, until the next
    // attempt has looked.
    struct TurnoEmDuvida {
        double registro;
        TDadosCaixa caixa;
    };
    std::optional<TurnoEmDuvida> emDuvida_;
};

// The numeric value of a pre-label number; 0 when it is not a number.
double NumeroPreEtiqueta(const std::string& FNumeroCaixa);

}  // namespace pa::production
