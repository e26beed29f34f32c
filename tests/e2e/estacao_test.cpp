// The other links end to end: an Aplipack controller the station connects to, a serial station
// composing its record from the reader and the scale, and the stop while a box is awaited.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>
#include <future>

#include "common/text_encoding.h"
#include "estacao_e2e.h"
#include "production/mensagens_erro.h"
#include "station/canais_estacao.h"
#include "station/link_esteira.h"
#include "tests/platform/captured_log.h"
#include "tests/platform/pty_pair.h"
#include "tools/sim/aplipack_simulator.h"
#include "tools/sim/pre_label_boxes.h"
#include "tools/sim/reader_simulator.h"
#include "tools/sim/scale_simulator.h"

namespace pa::test {
namespace {

class EstacaoLinks : public EstacaoE2E {};

TEST_P(EstacaoLinks, AplipackMessagesBecomeRecordsAndARepeatedOneIsTakenOnce) {
    LinhaAplipack();
    // No pause between the messages: they crowd into the station's reads.
    sim::AplipackSimulator controlador({.port = 0, .intervalMs = 0, .terminator = "\r\n"});
    config_.portaAplipack = controlador.port();
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 2u);
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(Ate([&] { return controlador.stationConnected(); }));
    const std::string primeira = sim::AplipackMessage(caixas[0]);
    controlador.send({primeira, primeira, sim::AplipackMessage(caixas[1])});
    // The messages are taken in their order: once the last one has its record, the repeated one
    // has had its turn.
    const std::string ultima =
        "select id_producao_automatica from ornix_pcp.producao_automatica "
        "where id_pre_etiqueta = " +
        std::to_string(caixas[1].preLabel);
    ASSERT_TRUE(Ate([&] { return !Coluna(ultima).empty(); }))
        << Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText().toStdString()
        << Status().toStdString();

    EXPECT_EQ(Registros(),
              (std::vector<std::string>{"Gerado Lote Entrada", "Gerado Lote Entrada"}));
    EXPECT_EQ(LotesEntrada(), 2u);
    const QString log = Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText();
    EXPECT_TRUE(log.contains(QString::fromStdString("Valor: " + primeira))) << log.toStdString();
    EXPECT_TRUE(log.contains("Inicio Periferico")) << log.toStdString();
    EXPECT_TRUE(isolada_.mensagens.list().empty());
}

TEST_P(EstacaoLinks, AnUnreachableAplipackControllerIsReportedAndTheStationStillRuns) {
    LinhaAplipack();
    Iniciar(kLinhaTorfresma);  // nobody listens on the configured port
    EXPECT_TRUE(janela_->Executando());
    const auto mensagens = isolada_.mensagens.list();
    ASSERT_FALSE(mensagens.empty());
    EXPECT_EQ(mensagens.back().text, "Não foi possível abrir a porta de comunicação \"");
    EXPECT_EQ(mensagens.back().caption, ".:: Advertência ::.");
}

TEST_P(EstacaoLinks, StoppingWhileWaitingForABoxEndsTheThreadWithoutARecord) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(Ate([&] { return Status() == QString::fromUtf8(kAguardando); }));
    ASSERT_TRUE(Aguardando());
    Parar();
    // The wait wakes on the stop request: the thread ends instead of waiting for a message.
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    EXPECT_TRUE(Registros().empty());
    // The controller's port is free again for the next start.
    Iniciar(kLinhaTorfresma);
    EXPECT_TRUE(janela_->Executando());
    EXPECT_TRUE(isolada_.mensagens.list().empty());
}

TEST_P(EstacaoLinks, AReplyWrittenJustBeforeTheLinkClosesReachesTheController) {
    // The reading loop's last reply and the link's closing follow each other on the socket's
    // events: the reply still goes out, then the connection closes.
    janela_ = std::make_unique<station::TF_ProducaoAutomatizada>();
    station::SocketControlador link(*janela_, janela_->FilaControlador());
    link.PrepararTorfresma(config_);
    QTcpSocket controlador;
    controlador.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(link.PortaServidor()));
    ASSERT_TRUE(controlador.waitForConnected(5000));
    const std::string registro = "0000010010001234501R1R04%18000g";
    controlador.write(registro.c_str());
    // The record reached the queue and the reading thread takes it.
    std::atomic<bool> parada{false};
    std::optional<station::RegistroTomado> tomado;
    auto leitura =
        std::async(std::launch::async, [&] { return janela_->FilaControlador()->Tomar(parada); });
    ASSERT_TRUE(Ate(
        [&] { return leitura.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    tomado = leitura.get();
    ASSERT_TRUE(tomado);
    EXPECT_EQ(tomado->texto, registro);
    EXPECT_FALSE(tomado->registro.recusado);
    link.Responder(tomado->registro.conexao, "200: Transação OK");
    link.Fechar();
    ASSERT_TRUE(Ate([&] { return controlador.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(controlador.readAll().toStdString(), Utf8ToLatin1("200: Transação OK"));
}

TEST_P(EstacaoLinks, TheStopDisconnectsTheAplipackClientWithoutWaitingForTheThread) {
    // The link's client, connected to the controller, with no reading thread to end and close it.
    janela_ = std::make_unique<station::TF_ProducaoAutomatizada>();
    sim::AplipackSimulator controlador({.port = 0, .intervalMs = 50});
    config_.portaAplipack = controlador.port();
    station::SocketControlador link(*janela_, janela_->FilaControlador());
    link.PrepararAplipack(config_);
    ASSERT_TRUE(Ate([&] { return controlador.stationConnected(); }));
    janela_->SetarEstadoProcesso(false);
    EXPECT_TRUE(Ate([&] { return !controlador.stationConnected(); }));
}

// A serial station on line 2: the reader on COM2 and the scale on COM3, both pseudo-terminals.
class EstacaoSerial : public EstacaoE2E {
  protected:
    void SetUp() override {
        EstacaoE2E::SetUp();
        LinhaSerial(leitorPty_, balancaPty_, 1500);
    }
    PtyPair leitorPty_, balancaPty_;
};

TEST_P(EstacaoSerial, TheRecordIsComposedFromTheReaderAndTheScale) {
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 2});
    ASSERT_GE(caixas.size(), 1u);
    sim::ScaleSimulator balanca(
        {.weightsKg = {15.5}, .intervalMs = 50, .serialDevice = balancaPty_.b()});
    sim::ReaderSimulator leitor({.serialDevice = leitorPty_.b()});
    Iniciar(kLinhaSerial);
    ASSERT_TRUE(janela_->Executando());
    ASSERT_TRUE(Ate([&] { return Status() == QString::fromUtf8(kAguardando); }));
    const std::string codigo = sim::ReaderCode(caixas[0]);
    leitor.send(codigo);
    ASSERT_TRUE(Ate([&] { return Registros().size() >= 1; }));
    EXPECT_EQ(Registros(), std::vector<std::string>{"Gerado Lote Entrada"});
    EXPECT_EQ(Coluna("select string_plc from ornix_pcp.producao_automatica"),
              std::vector<std::string>{codigo + "15500g"});
    EXPECT_EQ(LotesEntrada(), 1u);
    // The health panel has the reader and the scale, open on their pseudo-terminals, and no
    // controller.
    const std::pair<const char*, const PtyPair*> dispositivos[] = {
        {"indicadorLeitor", &leitorPty_}, {"indicadorBalanca", &balancaPty_}};
    for (const auto& [indicador, pty] : dispositivos) {
        QLabel* l = Controle<QLabel>(janela_.get(), indicador);
        EXPECT_TRUE(Ate([&] { return l->property("nivel").toString() == "verde"; })) << indicador;
        EXPECT_TRUE(l->toolTip().contains(QString::fromStdString(pty->a())))
            << l->toolTip().toStdString();
    }
    EXPECT_TRUE(Controle<QLabel>(janela_.get(), "indicadorControlador")->isHidden());
}

// A reader whose device is gone: its indicator is red with the system's reason, the banner says
// the line cannot record boxes, and the log has one error naming the device.
TEST_P(EstacaoSerial, AMissingReaderIsRedOnThePanelAndAnErrorInTheLog) {
    CapturedLog log;
    const std::string ausente = isolada_.inexistente();
    isolada_.mapear("COM2", ausente);
    sim::ScaleSimulator balanca(
        {.weightsKg = {15.5}, .intervalMs = 50, .serialDevice = balancaPty_.b()});
    Iniciar(kLinhaSerial);
    QLabel* leitor = Controle<QLabel>(janela_.get(), "indicadorLeitor");
    EXPECT_TRUE(Ate([&] { return leitor->property("nivel").toString() == "vermelho"; }));
    EXPECT_TRUE(leitor->toolTip().contains("No such file or directory"))
        << leitor->toolTip().toStdString();
    QLabel* faixa = Controle<QLabel>(janela_.get(), "faixaImpedimento");
    EXPECT_TRUE(Ate([&] { return !faixa->isHidden(); }));
    EXPECT_EQ(log.Find(QtCriticalMsg, "pa.devices", ausente).size(), 1u);
}

TEST_P(EstacaoSerial, ACodeOfTheWrongLengthGivesTheInvalidRecordAndError0019) {
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 2});
    ASSERT_GE(caixas.size(), 1u);
    const std::string codigo = sim::ReaderCode(caixas[0]);
    sim::ReaderSimulator leitor({.serialDevice = leitorPty_.b()});
    // 24 and 26 characters, each the first box of a new start.
    for (const std::string& errado : {codigo.substr(1), codigo + "9"}) {
        Iniciar(kLinhaSerial);
        ASSERT_TRUE(Ate([&] { return Status() == QString::fromUtf8(kAguardando); }));
        const size_t antes = Registros().size();
        leitor.send(errado);
        ASSERT_TRUE(Ate([&] { return Registros().size() > antes; })) << errado;
        EXPECT_EQ(Registros().back(), std::string(production::kErro0019) + ": " + errado);
        EXPECT_EQ(Coluna("select string_plc from ornix_pcp.producao_automatica").back(),
                  station::kRegistroInvalido);
        Parar();
        ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
        janela_.reset();
    }
    EXPECT_EQ(LotesEntrada(), 0u);
}

// The reader's and the scale's bytes are Latin-1 text, one character each: a code with "é" keeps
// its letter in the error it gets, a NUL in a code is "?" in the record it makes, and a frame
// with "°" keeps the length its scale item expects and the place of its weight.
TEST_P(EstacaoSerial, DeviceBytesAreLatin1Characters) {
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 2});
    ASSERT_GE(caixas.size(), 1u);
    // "E", "°", the weight, " kg": fourteen bytes between STX and CR.
    Executar("UPDATE ornix_pcp.parametro_balanca_item SET tamanho_buffer = 14");
    const int balanca = ::open(balancaPty_.b().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(balanca, 0);
    QTimer quadros;
    QObject::connect(&quadros, &QTimer::timeout, [balanca] {
        static const std::string kQuadro = std::string("\x02") + "E" + "\xB0" + "00015.500 kg\r";
        ASSERT_EQ(::write(balanca, kQuadro.data(), kQuadro.size()),
                  static_cast<ssize_t>(kQuadro.size()));
    });
    quadros.start(50);
    sim::ReaderSimulator leitor({.serialDevice = leitorPty_.b()});
    const std::string codigo = sim::ReaderCode(caixas[0]);
    // A NUL, which no database text holds, is "?": here the temperature indicator's.
    std::string comNul = codigo, comInterrogacao = codigo;
    comNul[19] = '\0';
    comInterrogacao[19] = '?';
    const struct {
        std::string lido;
        std::string registro;
        std::string stringPlc;
    } casos[] = {
        {codigo + "\xE9", std::string(production::kErro0019) + ": " + codigo + "é",
         station::kRegistroInvalido},
        {comNul, "Gerado Lote Entrada", comInterrogacao + "15500g"},
    };
    // Each the first box of a new start.
    for (const auto& c : casos) {
        Iniciar(kLinhaSerial);
        ASSERT_TRUE(Ate([&] { return Status() == QString::fromUtf8(kAguardando); }));
        const size_t antes = Registros().size();
        leitor.send(c.lido);
        ASSERT_TRUE(Ate([&] { return Registros().size() > antes; })) << c.registro;
        EXPECT_EQ(Registros().back(), c.registro);
        EXPECT_EQ(Coluna("select string_plc from ornix_pcp.producao_automatica"
                         " order by id_producao_automatica")
                      .back(),
                  c.stringPlc);
        Parar();
        ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
        janela_.reset();
    }
    quadros.stop();
    ::close(balanca);
}

TEST_P(EstacaoSerial, AScaleThatNeverAnswersGivesError0002AfterTheWindow) {
    CapturedLog log;
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 2});
    ASSERT_GE(caixas.size(), 1u);
    sim::ReaderSimulator leitor({.serialDevice = leitorPty_.b()});
    Iniciar(kLinhaSerial);
    ASSERT_TRUE(Ate([&] { return Status() == QString::fromUtf8(kAguardando); }));
    leitor.send(sim::ReaderCode(caixas[0]));
    ASSERT_TRUE(Ate([&] { return Registros().size() >= 1; }));
    EXPECT_EQ(Registros(), std::vector<std::string>{production::kErro0002});
    EXPECT_EQ(LotesEntrada(), 0u);
    // The station waits for the next box.
    EXPECT_TRUE(Ate([&] { return Aguardando() && janela_->Executando(); }));
    // The scale is silent on the panel, and one warning of the log names its port.
    QLabel* balanca = Controle<QLabel>(janela_.get(), "indicadorBalanca");
    EXPECT_TRUE(Ate([&] { return balanca->property("nivel").toString() == "amarelo"; }));
    EXPECT_TRUE(balanca->toolTip().contains(QString::fromStdString(balancaPty_.a())))
        << balanca->toolTip().toStdString();
    EXPECT_EQ(log.Find(QtWarningMsg, "pa.devices", balancaPty_.a() + ")): sem dados").size(), 1u);
}

TEST_P(EstacaoSerial, AnAbortedStartShowsItsWarningOnlyAndTheStationStaysStopped) {
    // Cumulative: the missing scale items are found before the workstation's serial port flag.
    const struct {
        const char* sql;
        const char* aviso;
    } casos[] = {
        {"UPDATE ornix_pcp.parametro_balanca SET terminal_sem_porta_serial = 1",
         "ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique."},
        {"DELETE FROM ornix_pcp.parametro_balanca_item",
         "ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."},
    };
    for (const auto& c : casos) {
        Executar(c.sql);
        const size_t antes = isolada_.mensagens.list().size();
        Iniciar(kLinhaSerial);
        EXPECT_FALSE(janela_->Executando()) << c.aviso;
        EXPECT_EQ(janela_->ThreadLeitura(), nullptr) << c.aviso;
        const auto mensagens = isolada_.mensagens.list();
        ASSERT_EQ(mensagens.size(), antes + 1) << c.aviso;
        EXPECT_EQ(mensagens.back().text, c.aviso);
        // Nothing more: the error dialog does not repeat the warning.
        EXPECT_TRUE(erros_.empty()) << c.aviso;
        erros_.clear();
        janela_.reset();
    }
}

TEST_P(EstacaoSerial, AnErrorOfTheNetworkedScaleReachesTheErrorDialog) {
    // A port nobody listens on, within the 16 bits the scale item's IP_PORTA is read into.
    int porta = 20000;
    for (QTcpServer s; !s.listen(QHostAddress::LocalHost, static_cast<quint16>(porta));)
        ++porta;
    Executar(
        "UPDATE ornix_pcp.parametro_balanca_item SET comunicacao = 'I', porta = NULL, "
        "ip = '127.0.0.1', ip_porta = " +
        std::to_string(porta));
    Iniciar(kLinhaSerial);
    // The station starts without its scale, and the refused connection is not swallowed.
    EXPECT_TRUE(janela_->Executando());
    ASSERT_TRUE(Ate([&] { return !erros_.empty(); }));
    EXPECT_EQ(
        erros_.front().rfind(
            "Erro de comunicação com a balança em 127.0.0.1:" + std::to_string(porta) + ": ", 0),
        0u)
        << erros_.front();
    erros_.clear();
}

PA_BOTH_BACKENDS(EstacaoLinks);
PA_BOTH_BACKENDS(EstacaoSerial);

}  // namespace
}  // namespace pa::test
