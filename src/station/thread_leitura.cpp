/*
 * Runs a station's reading loop on a thread of its own. The constructor runs on the user-interface
 * thread: it reads the line's conveyor supplier and label option, then lets the cycle prepare the
 * link. run hands the thread to the cycle and then disconnects. When the thread finishes, a queued
 * handler frees the cycle on the user-interface thread, emits Terminou and schedules the object's
 * deletion. The phase procedures turn each step of a box into a status signal or an
 * acknowledge-item write, chosen by supplier.
 */
#include "station/thread_leitura.h"

#include <exception>

#include "platform/ui_thread_call.h"
#include "station/canais_estacao.h"
#include "station/ciclo_leitura.h"
#include "station/consultas_estacao.h"

namespace pa::station {

using production::FornecedorEsteira;

TThreadLeitura::TThreadLeitura(CanaisEstacao& canais, ConsultasEstacao& consultas,
                               std::unique_ptr<CicloLeitura> ciclo)
    : canais_(canais), consultas_(&consultas), ciclo_(std::move(ciclo)) {
    Q_ASSERT(platform::OnUiThread());
    // The end handler runs on the user-interface thread, where this object lives.
    connect(this, &QThread::finished, this, &TThreadLeitura::FimNaInterface, Qt::QueuedConnection);
    const pa::db::Query& linha = consultas_->Q_Empresa;
    vEsteira = production::LerFornecedorEsteira(
        linha.fieldByName("FORNECEDOR_ESTEIRA_AUTOMAT").asString());
    vImprimiEtiquetaErro = static_cast<int>(linha.fieldByName("IMPRIME_ETIQUETA_ERRO").asInteger());
    // Comes after the fields above are set, since the cycle receives the whole thread object. An
    // exception here leaves the constructor, and the thread is never started.
    ciclo_->Preparar(*this);
}

TThreadLeitura::~TThreadLeitura() {
    // Only a thread that never ran, or whose run has ended, is destroyed; the window it served
    // may be gone by then.
    wait();
}

void TThreadLeitura::SolicitarParada() {
    // The flag is stored before any wait is woken, so a waiter that wakes and checks Terminated
    // already sees true.
    terminated_.store(true);
    canais_.Acordar();
    // ciclo_ is null once FimNaInterface has reset it, so a late stop request reaches only the
    // channels.
    if (ciclo_)
        ciclo_->Acordar();
}

void TThreadLeitura::LimparDadosCaixa() {
    canais_.Limpar(Canal::ComPortLeitor);
    canais_.Limpar(Canal::ComPortBalanca);
}

void TThreadLeitura::Status(const QString& texto) {
    emit StatusAlterado(texto);
}

void TThreadLeitura::Fase(const QString& aplipack, const char* reconhecimento,
                          const QString& outros) {
    // No default case: a supplier other than these four gets neither a status text nor an item
    // write.
    switch (vEsteira) {
        case FornecedorEsteira::Aplipack:
            return Status(aplipack);
        case FornecedorEsteira::Asuan:
            // An Asuan line writes only the acknowledge item and sends no status text. It writes
            // nothing when the link's preparation installed no writer.
            if (EscreverItemReconhecimento)
                EscreverItemReconhecimento(reconhecimento);
            return;
        case FornecedorEsteira::Torfresma:
        case FornecedorEsteira::Serial:
            return Status(outros);
    }
}

void TThreadLeitura::Aguardando() {
    Fase(tr("ERP Disponível - Aguardando Retorno Server Aplipack..."), "1",
         tr("ERP Disponível - Aguardando..."));
}

void TThreadLeitura::Sincronizar() {
    Fase(tr("Executando Processo..."), "0", tr("Lendo Peso..."));
}

void TThreadLeitura::RetornoServer() {
    // Only Aplipack has a phase for the server's reply; other suppliers show nothing here.
    if (vEsteira == FornecedorEsteira::Aplipack)
        Status(tr("Validando Retorno Server Aplipack..."));
}

void TThreadLeitura::ExecutaBotaoAtualizar() {
    emit AtualizacaoGrade();
}

void TThreadLeitura::Monitoragem(const std::string& msg) {
    emit LinhaMonitor(QString::fromStdString(msg));
}

void TThreadLeitura::DesconectarThread() {
    ciclo_->Desconectar(*this);
}

void TThreadLeitura::run() {
    try {
        if (!Terminated())
            ciclo_->Executar(*this);
        // A stopped Asuan line leaves its acknowledge item at "0", the same value Sincronizar
        // writes.
        if (Terminated() && vEsteira == FornecedorEsteira::Asuan && EscreverItemReconhecimento)
            EscreverItemReconhecimento("0");
    } catch (const std::exception& e) {
        Monitoragem(e.what());
    } catch (...) {
        Monitoragem(tr("Erro desconhecido na thread de leitura").toStdString());
    }
    // The disconnect has its own try, so its failure is logged the same way and run still reaches
    // its end.
    try {
        DesconectarThread();
    } catch (const std::exception& e) {
        Monitoragem(e.what());
    } catch (...) {
        Monitoragem(tr("Erro desconhecido na thread de leitura").toStdString());
    }
    // Cleared only after the disconnect, which may still reach the queries through Consultas();
    // from here on Consultas() returns null.
    consultas_ = nullptr;
}

void TThreadLeitura::FimNaInterface() {
    // The link's objects live on this thread: releasing them here frees the controller's port,
    // the serial ports and the scale's connection before anyone may open them again.
    ciclo_.reset();
    // Terminou goes out before deleteLater, so receivers get a pointer that is still valid. The
    // object is freed once control returns to the event loop, and its destructor's wait returns at
    // once because run has ended.
    emit Terminou(this);
    deleteLater();
}

}  // namespace pa::station
