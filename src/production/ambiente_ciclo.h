// What the production cycle needs of the station around it: the conveyor link, the stop
// request, the window's posted calls and flags, the controller reply and the operator's choices.
#pragma once

#include <chrono>
#include <string>

#include "production/fornecedor_esteira.h"

namespace pa::production {

struct TDadosCaixa;

// The window's choices, fixed while the station runs (the window disables its selectors).
struct TSelecaoEstacao {
    double codigo_empresa = 0;                // company of the selected line (Q_Empresa)
    double id_processo = 0;                   // ID_PROCESSO of the selected process, 0 for none
    double codigo_almoxarifado_processo = 0;  // CODIGO_ALMOXARIFADO of the selected process
    std::string nome_estacao;                 // the workstation name (edtestacao)
    FornecedorEsteira vEsteira = FornecedorEsteira::Serial;  // the line's conveyor vendor
    double id_linha_producao = 0;  // the selected line, the row Q_LinhaProducao starts on
};

// Implemented by the reading thread (TThreadLeitura). Every call comes from the reading thread.
class TAmbienteCiclo {
  public:
    virtual ~TAmbienteCiclo() = default;

    // LeituraEsteira: the next reading record. Blocks until a box has been read, the link has
    // failed or a stop is requested (then it returns at once, possibly empty). May set
    // caixa.vERRO, and on a serial station caixa.vLinhaProducao and caixa.vImprimiEtiquetaErro.
    virtual std::string LeituraEsteira(TDadosCaixa& caixa) = 0;
    // The thread has been asked to stop.
    virtual bool Terminado() const = 0;
    // Clears the window's last reader and scale texts (part of LimparDadosCaixa).
    virtual void LimparRetornosPerifericos() = 0;

    // Posted to the window's thread in this order and not waited for. On an Asuan line
    // Sincronizar and Aguardando also write "0" and "1" to the acknowledge item.
    virtual void Monitoragem(const std::string& mensagem) = 0;
    virtual void Sincronizar() = 0;
    virtual void Aguardando() = 0;
    virtual void ExecutaBotaoAtualizar() = 0;

    // Torfresma only: the text, as Latin-1 bytes, to the controller connection the current
    // record came from (dropped, with a monitor line, when that connection has closed).
    virtual void ResponderControlador(const std::string& texto) = 0;
    // The database cannot be reached, or (semEspaco) has no room for the box's rows: the status
    // line and the monitor log show the outage (posted, once per outage).
    virtual void BancoIndisponivel(const std::string& erro, bool semEspaco) = 0;
    // The database took the box again: the monitor log says so (posted); the turn's own
    // Aguardando then puts the waiting text back.
    virtual void BancoRestabelecido() = 0;
    // The pause before the next attempt to reach the database. A stop request ends it at once
    // and gives false.
    virtual bool AguardarNovaTentativa(std::chrono::milliseconds espera) = 0;

    // An unexpected failure ends the cycle: vErroThread := true and vReiniciaThread := the
    // state of "Reiniciar Processo Automaticamente", under the window's lock.
    virtual void SinalizarFalhaCiclo() = 0;

    // A box's turn has ended, committed and answered: its record's message ("Gerado Lote
    // Entrada" or the error) and the time from its reading to the end of the turn.
    virtual void CaixaConcluida(const TDadosCaixa& caixa, const std::string& resultado,
                                std::chrono::steady_clock::duration duracao) {}
};

}  // namespace pa::production
