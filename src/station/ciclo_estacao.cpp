/*
 * Links a station window to one production cycle run on its reading thread. Preparar must come
 * first: it keeps the thread, copies company, process and label settings from the window's
 * queries, opens metrics, tells the health record the line's vendor and follows the restart
 * checkbox, then builds the vendor's link: OPC for Asuan, a controller socket for Aplipack and
 * Torfresma, serial peripherals for Serial. Executar then runs a TCicloProducao with this object
 * as its host, and the cycle calls back LeituraEsteira, CaixaConcluida and the database and
 * waiting routines, most of which pass on to the thread. Desconectar closes what Preparar opened.
 */
#include "station/ciclo_estacao.h"

#include <QCoreApplication>

#include "common/number_text.h"
#include "common/settings.h"
#include "platform/metrics.h"
#include "platform/station_log.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/separacao_lote.h"
#include "station/canais_estacao.h"
#include "station/consultas_estacao.h"
#include "station/producao_automatizada.h"
#include "station/saude_linha.h"
#include "station/thread_leitura.h"

namespace pa::station {

using production::FornecedorEsteira;

CicloEstacao::CicloEstacao(TF_ProducaoAutomatizada& janela, ConfiguracaoEsteira config)
    : janela_(janela), saude_(janela.Saude()), config_(std::move(config)) {}

CicloEstacao::~CicloEstacao() {
    // Cut first, so later checkbox changes no longer reach the restart flag.
    QObject::disconnect(seguirReinicio_);
    // The last box's reply and the closing that the loop queued reach the socket before it goes.
    if (socket_)
        QCoreApplication::sendPostedEvents(socket_.get(), QEvent::MetaCall);
}

void CicloEstacao::Preparar(TThreadLeitura& thread) {
    thread_ = &thread;
    const ConsultasEstacao& q = janela_.Consultas();
    // Settings are copied once here; later changes to the window's queries do not reach this
    // cycle.
    selecao_.codigo_empresa = production::NumeroCampo(q.Q_Empresa, "CODIGO_EMPRESA");
    selecao_.id_processo = production::NumeroCampo(q.Q_Processo, "ID_PROCESSO");
    selecao_.codigo_almoxarifado_processo =
        production::NumeroCampo(q.Q_Processo, "CODIGO_ALMOXARIFADO");
    selecao_.nome_estacao = janela_.NomeEstacao();
    selecao_.vEsteira = thread.vEsteira;
    selecao_.id_linha_producao = production::NumeroCampo(q.Q_Empresa, "ID_LINHA_PRODUCAO");
    estacaoEtiqueta_.PORTA_IMPRESSORA_1 =
        production::Campo(q.Q_ParametrosProducao, "PORTA_IMPRESSORA_1").asText();
    estacaoEtiqueta_.AGRUPAR = production::Campo(q.Q_Processo, "AGRUPAR").asText();
    estacaoEtiqueta_.POSSUI_PROCESSO_IRMAO =
        production::NumeroCampo(q.Q_Processo, "POSSUI_PROCESSO_IRMAO");

    AbrirMetricas();
    // The two flags passed: whether the vendor is Aplipack or Torfresma, and whether it is Serial.
    saude_.Linha(production::NomeFornecedorEsteira(thread.vEsteira),
                 thread.vEsteira == FornecedorEsteira::Aplipack ||
                     thread.vEsteira == FornecedorEsteira::Torfresma,
                 thread.vEsteira == FornecedorEsteira::Serial);

    // Stored before connecting, so the flag matches the checkbox even if it never changes; the
    // lambda holds its own copy of reiniciar_, not this.
    reiniciar_->store(janela_.ReiniciarAutomaticamente());
    seguirReinicio_ =
        QObject::connect(&janela_, &TF_ProducaoAutomatizada::ReinicioAutomaticoAlterado, &janela_,
                         [r = reiniciar_](bool marcado) { r->store(marcado); });

    switch (thread.vEsteira) {
        case FornecedorEsteira::Asuan:
            // An OPC line returns here, so fila_ and link_ stay unset: Acordar and
            // ResponderControlador then do nothing, and LeituraEsteira reads through opc_.
            opc_ = std::make_unique<LinkOPC>(
                thread, LinhaOPC{selecao_.codigo_empresa, selecao_.id_linha_producao,
                                 selecao_.nome_estacao});
            // The thread's recognition writes go to the OPC recognition slot.
            thread.EscreverItemReconhecimento = [opc = opc_.get()](const std::string& valor) {
                opc->EscreverItemOPC(LinkOPC::kSlotReconhecimento, valor);
            };
            return;
        case FornecedorEsteira::Aplipack:
            socket_ = std::make_unique<SocketControlador>(janela_, janela_.FilaControlador());
            socket_->PrepararAplipack(config_);
            break;
        case FornecedorEsteira::Torfresma:
            socket_ = std::make_unique<SocketControlador>(janela_, janela_.FilaControlador());
            // A port that never opens: the reading ends with a failure, which an unattended
            // host reports with its exit code.
            socket_->aoDesistirEscuta = [this](const std::string& linha) {
                janela_.Monitoragem(QString::fromStdString(linha));
                // In order: show the line, mark the cycle failed with the current restart choice,
                // then ask the thread to stop.
                SinalizarFalhaCiclo();
                thread_->SolicitarParada();
            };
            socket_->PrepararTorfresma(config_);
            break;
        case FornecedorEsteira::Serial:
            // The peripherals are checked with the station name, the company code narrowed to
            // int32_t, and whether HABILITADO_UE equals 1.
            perifericos_.VerificarPerifericos(
                janela_, {selecao_.nome_estacao, static_cast<int32_t>(selecao_.codigo_empresa),
                          production::NumeroCampo(q.Q_Parametros, "HABILITADO_UE") == 1});
            break;
    }
    fila_ = janela_.FilaControlador();
    // On a Serial line socket_ is null, so the link is given nullptr for it.
    link_ = std::make_unique<LinkEsteira>(thread, perifericos_, socket_.get(), fila_.get());
}

void CicloEstacao::AbrirMetricas() {
    platform::StationMetrics& metricas = platform::StationMetrics::instance();
    try {
        // The listen address comes from the "metrics/listen" setting.
        metricas.Serve(Setting("metrics/listen", ""));
    } catch (const std::exception& e) {
        // The line works without its metrics: the station goes on and the log says why.
        qCCritical(platform::lcLink).noquote() << e.what();
        janela_.Monitoragem(QString::fromStdString(e.what()));
    }
    // The station is labelled with the production line id as text, even when serving failed.
    metricas.Station(FloatToStr(selecao_.id_linha_producao));
}

void CicloEstacao::Executar(TThreadLeitura& thread) {
    labels::TEtapaEtiquetaCaixa etiqueta(estacaoEtiqueta_);
    // Each label print outcome goes to the health record: success, or failure with its reason.
    etiqueta.aoImprimir = [this](bool impressa, const std::string& motivo) {
        if (impressa)
            saude_.EtiquetaImpressa();
        else
            saude_.EtiquetaFalhou(motivo);
    };
    production::TSeparacaoLote separacao;
    production::TCicloProducao ciclo(*this, selecao_, etiqueta, separacao);
    // The thread's yield and error-label flags are copied into the cycle's box before it runs.
    ciclo.caixa.utiliza_rendimento = thread.utiliza_rendimento;
    ciclo.caixa.vImprimiEtiquetaErro = thread.vImprimiEtiquetaErro;
    ciclo.Execute();
}

void CicloEstacao::Acordar() {
    if (fila_)
        fila_->Acordar();
}

void CicloEstacao::Desconectar(TThreadLeitura& thread) {
    // An OPC line's weighing stays active across the thread's end.
    if (thread.vEsteira != FornecedorEsteira::Asuan)
        perifericos_.pesagem.pesagemAtiva = false;
    // The socket, then the OPC link, then the peripherals are closed.
    if (socket_)
        socket_->Fechar();
    if (opc_)
        opc_->Desconectar();
    perifericos_.Fechar();
}

std::string CicloEstacao::LeituraEsteira(production::TDadosCaixa& caixa) {
    // Beats before reading, so a read that blocks still leaves a recent beat for the watchdog.
    thread_->Canais().Batida();
    if (opc_)
        return opc_->LeituraEsteira(caixa);
    if (!link_)
        throw std::logic_error("the conveyor link of this vendor is not available");
    return link_->LeituraEsteira(caixa);
}

bool CicloEstacao::Terminado() const {
    return thread_->Terminated();
}

void CicloEstacao::LimparRetornosPerifericos() {
    thread_->Canais().Limpar(Canal::ComPortLeitor);
    thread_->Canais().Limpar(Canal::ComPortBalanca);
}

void CicloEstacao::Monitoragem(const std::string& mensagem) {
    thread_->Monitoragem(mensagem);
}

void CicloEstacao::Sincronizar() {
    thread_->Sincronizar();
}

void CicloEstacao::Aguardando() {
    thread_->Aguardando();
}

void CicloEstacao::ExecutaBotaoAtualizar() {
    thread_->ExecutaBotaoAtualizar();
}

void CicloEstacao::ResponderControlador(const std::string& texto) {
    if (link_)
        link_->ResponderControlador(texto);
}

void CicloEstacao::BancoIndisponivel(const std::string& erro, bool semEspaco) {
    // A full disk and an unreachable database get different status texts; the log and health
    // record get the error text either way.
    thread_->Status(semEspaco
                        ? QObject::tr("Banco de dados sem espaço em disco - aguardando espaço...")
                        : QObject::tr("Banco de dados indisponível - tentando reconectar..."));
    thread_->Monitoragem("Banco de dados indisponível: " + erro);
    saude_.BancoIndisponivel(erro);
}

void CicloEstacao::BancoRestabelecido() {
    platform::StationMetrics::instance().DatabaseReconnected();
    thread_->Monitoragem("Conexão com o banco de dados restabelecida");
    saude_.BancoRestabelecido();
}

bool CicloEstacao::AguardarNovaTentativa(std::chrono::milliseconds espera) {
    // True when the whole wait passed; false as soon as the thread's stop signal is raised.
    return thread_->Canais().AguardarParada(thread_->SinalParada(), espera);
}

void CicloEstacao::CaixaConcluida(const production::TDadosCaixa& caixa,
                                  const std::string& resultado,
                                  std::chrono::steady_clock::duration duracao) {
    const bool gerado = resultado == production::kMensagemLoteGerado;
    // The code is empty for a generated lot or a result not starting with "ERROR_"; otherwise it
    // is the first 10 characters, so "ERROR_0001 ..." gives "ERROR_0001".
    const std::string codigo =
        gerado || resultado.rfind("ERROR_", 0) != 0 ? std::string() : resultado.substr(0, 10);
    // A box whose label did not reach its printer is stocked all the same.
    const bool semEtiqueta = codigo == std::string(production::kErro9992).substr(0, 10);
    if (semEtiqueta)
        platform::StationMetrics::instance().LabelFailed();
    // The weight counts only for recorded and label-failed boxes; refused ones count 0.
    platform::StationMetrics::instance().Box(gerado        ? "recorded"
                                             : semEtiqueta ? "label_failed"
                                                           : "refused",
                                             codigo, gerado || semEtiqueta ? caixa.Peso_Gravar : 0,
                                             duracao);
    // Then the link, the health record and the waiting count learn of the box.
    if (link_)
        link_->CaixaConcluida();
    saude_.CaixaRecebida();
    if (fila_)
        saude_.CaixasAguardando(fila_->Aguardando());
    qCInfo(platform::lcCycle).noquote()
        << "caixa" << caixa.FNumeroCaixa.c_str() << "linha" << caixa.vLinhaProducao
        << resultado.c_str() << "em"
        << std::chrono::duration_cast<std::chrono::milliseconds>(duracao).count() << "ms";
}

void CicloEstacao::SinalizarFalhaCiclo() {
    thread_->Canais().SetErroThread(true);
    // The restart flag takes the checkbox's state at the moment of the failure.
    thread_->Canais().SetReiniciaThread(reiniciar_->load());
}

}  // namespace pa::station
