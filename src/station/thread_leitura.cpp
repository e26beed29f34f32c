#include "station/thread_leitura.h"

#include <QLineEdit>
#include <exception>

#include "station/canais_estacao.h"
#include "station/ciclo_leitura.h"
#include "station/consultas_estacao.h"
#include "station/producao_automatizada.h"

namespace pa::station {
namespace {

constexpr const char* kAplipack = "Aplipack";
constexpr const char* kAsuan = "Asuan";

}  // namespace

TThreadLeitura::TThreadLeitura(TF_ProducaoAutomatizada& janela, QLineEdit* AEdit,
                               std::unique_ptr<CicloLeitura> ciclo)
    : janela_(&janela),
      canais_(janela.Canais()),
      consultas_(&janela.Consultas()),
      ciclo_(std::move(ciclo)) {
    // The end handler runs on the user-interface thread, where this object lives.
    connect(this, &QThread::finished, this, &TThreadLeitura::FimNaInterface, Qt::QueuedConnection);
    FRetorno.clear();
    FEdit = AEdit;
    const pa::db::Query& linha = consultas_->Q_Empresa;
    vEsteira = linha.fieldByName("FORNECEDOR_ESTEIRA_AUTOMAT").asString();
    vImprimiEtiquetaErro = static_cast<int>(linha.fieldByName("IMPRIME_ETIQUETA_ERRO").asInteger());
    ciclo_->Preparar(*this);
}

TThreadLeitura::~TThreadLeitura() {
    // Only a thread that never ran, or whose run has ended, is destroyed; the window it served
    // may be gone by then.
    wait();
}

void TThreadLeitura::SolicitarParada() {
    terminated_.store(true);
    canais_.Acordar();
}

void TThreadLeitura::LimparDadosCaixa() {
    canais_.Limpar(Canal::ComPortLeitor);
    canais_.Limpar(Canal::ComPortBalanca);
    vERRO.clear();
    FRetorno.clear();
}

void TThreadLeitura::Status(const QString& texto) {
    if (!FEdit)
        return;
    QLineEdit* edit = FEdit;
    QMetaObject::invokeMethod(
        edit, [edit, texto] { edit->setText(texto); }, Qt::QueuedConnection);
}

void TThreadLeitura::Aguardando() {
    if (vEsteira == kAplipack)
        Status(tr("ERP Disponível - Aguardando Retorno Server Aplipack..."));
    else if (vEsteira == kAsuan) {
        if (EscreverItemReconhecimento)
            EscreverItemReconhecimento("1");
    } else
        Status(tr("ERP Disponível - Aguardando..."));
}

void TThreadLeitura::Sincronizar() {
    if (vEsteira == kAplipack)
        Status(tr("Executando Processo..."));
    else if (vEsteira == kAsuan) {
        if (EscreverItemReconhecimento)
            EscreverItemReconhecimento("0");
    } else
        Status(tr("Lendo Peso..."));
}

void TThreadLeitura::RetornoServer() {
    if (vEsteira == kAplipack)
        Status(tr("Validando Retorno Server Aplipack..."));
}

void TThreadLeitura::ExecutaBotaoAtualizar() {
    if (TF_ProducaoAutomatizada* janela = janela_.data())
        QMetaObject::invokeMethod(janela, &TF_ProducaoAutomatizada::AgendarAtualizacaoGrade,
                                  Qt::QueuedConnection);
}

void TThreadLeitura::Monitoragem(const std::string& msg) {
    if (TF_ProducaoAutomatizada* janela = janela_.data()) {
        const QString texto = QString::fromStdString(msg);
        QMetaObject::invokeMethod(
            janela, [janela, texto] { janela->Monitoragem(texto); }, Qt::QueuedConnection);
    }
}

void TThreadLeitura::DesconectarThread() {
    ciclo_->Desconectar(*this);
}

void TThreadLeitura::run() {
    try {
        if (!Terminated())
            ciclo_->Executar(*this);
        if (Terminated() && vEsteira == kAsuan && EscreverItemReconhecimento)
            EscreverItemReconhecimento("0");
    } catch (const std::exception& e) {
        Monitoragem(e.what());
    } catch (...) {
        Monitoragem(tr("Erro desconhecido na thread de leitura").toStdString());
    }
    try {
        DesconectarThread();
    } catch (const std::exception& e) {
        Monitoragem(e.what());
    } catch (...) {
        Monitoragem(tr("Erro desconhecido na thread de leitura").toStdString());
    }
    consultas_ = nullptr;
}

void TThreadLeitura::FimNaInterface() {
    // The link's objects live on this thread: releasing them here frees the controller's port,
    // the serial ports and the scale's connection before anyone may open them again.
    ciclo_.reset();
    if (OnTerminate)
        OnTerminate(this);
    deleteLater();
}

}  // namespace pa::station
