// The conveyor link under faults, end to end: controllers are raw loopback sockets of the test
// that split, garble, abandon and crowd the records of a Torfresma line; an Aplipack controller
// sends a message that does not convert. After each fault the station answers the next valid box.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "estacao_e2e.h"
#include "production/mensagens_erro.h"
#include "station/enquadramento_registros.h"
#include "station/link_esteira.h"
#include "tests/platform/captured_log.h"
#include "tests/platform/notify_socket.h"
#include "tests/production/outra_conexao.h"
#include "tools/sim/aplipack_simulator.h"
#include "tools/sim/pre_label_boxes.h"
#include "tools/sim/torfresma_simulator.h"

namespace pa::test {
namespace {

using namespace std::string_literals;

constexpr const char* kOk = "200: Transação OK";

std::string Recusado(const std::string& texto) {
    return std::string(production::kErro0019) + ": " + texto;
}

class LinkSobFalhas : public EstacaoE2E {
  protected:
    void SetUp() override {
        EstacaoE2E::SetUp();
        const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
        ASSERT_FALSE(caixas.empty());
        modelo_ = caixas[0];
    }

    std::string NovoRegistro() { return sim::TorfresmaRecord(NovaCaixa(modelo_)); }

    // A controller connected to the station's server.
    std::unique_ptr<QTcpSocket> Conectar() const {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(config_.portaTorfresma));
        EXPECT_TRUE(Ate([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        return s;
    }
    static void Enviar(QTcpSocket& s, const std::string& bytes) {
        s.write(bytes.data(), static_cast<qint64>(bytes.size()));
        s.flush();
    }
    // What the station sent on `s` once as many bytes as `esperada` has have come, as UTF-8.
    static std::string Resposta(QTcpSocket& s, const std::string& esperada) {
        const auto tamanho = static_cast<qint64>(Utf8ToLatin1(esperada).size());
        Ate([&] { return s.bytesAvailable() >= tamanho; });
        return Latin1ToUtf8(s.readAll().toStdString());
    }
    // A new valid box on `s` is recorded and answered "200: Transação OK".
    void CaixaValidaRespondida(QTcpSocket& s) {
        const size_t lotes = LotesEntrada();
        Enviar(s, NovoRegistro());
        EXPECT_EQ(Resposta(s, kOk), kOk);
        EXPECT_EQ(LotesEntrada(), lotes + 1);
        EXPECT_EQ(Registros().back(), production::kMensagemLoteGerado);
    }
    // This process's open file descriptors.
    static size_t DescritoresAbertos() {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                          std::filesystem::directory_iterator()));
    }
    static std::string UltimoStringPlc() {
        return Coluna(
                   "select string_plc from ornix_pcp.producao_automatica"
                   " order by id_producao_automatica")
            .back();
    }

    sim::BoxReading modelo_;
};

TEST_P(LinkSobFalhas, StoppingWithSeveralControllerConnectionsOpenEndsCleanly) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    std::vector<std::unique_ptr<QTcpSocket>> conexoes;
    for (int i = 0; i < 3; ++i)
        conexoes.push_back(Conectar());
    CaixaValidaRespondida(*conexoes[1]);

    Parar();
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    // Every connection is closed by the station, none left behind.
    for (const auto& c : conexoes)
        EXPECT_TRUE(Ate([&] { return c->state() == QAbstractSocket::UnconnectedState; }));

    // The window of the stopped station goes, the next one takes the controller's port.
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    CaixaValidaRespondida(*Conectar());
}

// Another program holds the controller's port: the server tries again, gives up, and the reading
// ends with a failure that the log, the monitor and the service's status name with the port. Once
// the port is free the next start listens, tells the service it is ready, and serves the boxes.
TEST_P(LinkSobFalhas, APortHeldByAnotherListenerIsRetriedThenTheReadingEndsWithAFailure) {
    NotifySocket servico;
    CapturedLog log;
    QTcpServer outro;
    ASSERT_TRUE(outro.listen(QHostAddress::Any, static_cast<quint16>(config_.portaTorfresma)));
    config_.tentativasEscuta = 2;
    config_.intervaloTentativaMs = 20;
    const std::string porta = "porta " + std::to_string(config_.portaTorfresma);

    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(Ate([&] { return !janela_->Executando(); }));
    EXPECT_EQ(Status(), "Parado");
    EXPECT_TRUE(Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                    ->toPlainText()
                    .contains(QString::fromStdString("não pode escutar na " + porta)));
    // The failure is one error of the link's log naming the port, the attempts after it are
    // info, and giving up is the last error.
    const auto erros = log.Find(QtCriticalMsg, "pa.link", porta);
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_NE(erros.front().text.find("não pode escutar em"), std::string::npos)
        << erros.front().text;
    EXPECT_NE(erros.back().text.find("desistindo"), std::string::npos) << erros.back().text;
    EXPECT_EQ(log.Find(QtInfoMsg, "pa.link", "nova tentativa").size(), 2u);
    // The window's panel keeps the cause in its red banner after the reading ended (shown within
    // its coalescing interval).
    auto* faixa = janela_->findChild<QLabel*>("faixaImpedimento");
    ASSERT_NE(faixa, nullptr);
    EXPECT_TRUE(Ate([&] { return !faixa->isHidden(); }));
    EXPECT_TRUE(faixa->text().contains(QString::fromStdString(porta)))
        << faixa->text().toStdString();
    EXPECT_NE(servico.Last("STATUS=")->find("não escuta na " + porta), std::string::npos)
        << *servico.Last("STATUS=");
    EXPECT_EQ(servico.Count("READY=1"), 0);

    outro.close();
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    ASSERT_TRUE(Ate([&] { return servico.Count("READY=1") == 1; }));
    EXPECT_NE(servico.Last("STATUS=")->find(std::string(kLinhaTorfresma) + ": "),
              std::string::npos);
    EXPECT_NE(servico.Last("STATUS=")->find("escutando na porta " +
                                            std::to_string(config_.portaTorfresma)),
              std::string::npos)
        << *servico.Last("STATUS=");
    CaixaValidaRespondida(*Conectar());
}

TEST_P(LinkSobFalhas, ARecordIsWholeOnlyAtItsGWhereverTheReadsCutIt) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> controlador = Conectar();

    const std::string valida = NovoRegistro();
    const std::string longa = std::string(station::kTamanhoMaximoRegistro + 100, '7') + "g";
    const std::string semG(1 << 20, '5');  // 1 MiB
    const struct {
        const char* caso;
        std::vector<std::string> pedacos;  // written 100 ms apart
        std::string registro;              // string_plc of its row
        std::string mensagem;              // mensagem_erro of its row
    } casos[] = {
        {"a valid record in two pieces",
         {valida.substr(0, 12), valida.substr(12)},
         valida,
         production::kMensagemLoteGerado},
        {"a valid record byte by byte at its end",
         {valida.substr(0, valida.size() - 2), valida.substr(valida.size() - 2, 1), "g"},
         valida,
         production::kErro0005},
        {"bytes that never reach their g",
         {"000001", "001000123"},
         "000001001000123",
         Recusado("000001001000123")},
        {"a record longer than the bound",
         {longa.substr(0, 150), longa.substr(150)},
         longa.substr(0, station::kTamanhoMaximoRegistro),
         Recusado(longa.substr(0, station::kTamanhoMaximoRegistro))},
        {"1 MiB without a g",
         {semG.substr(0, semG.size() / 2), semG.substr(semG.size() / 2)},
         semG.substr(0, station::kTamanhoMaximoRegistro),
         Recusado(semG.substr(0, station::kTamanhoMaximoRegistro))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const size_t linhas = Registros().size();
        for (const std::string& pedaco : c.pedacos) {
            Enviar(*controlador, pedaco);
            QTest::qWait(100);
        }
        const std::string resposta = c.mensagem == production::kMensagemLoteGerado
                                         ? std::string(kOk)
                                         : production::kPrefixoRespostaErro + c.mensagem;
        // One reply and one row for the whole record, none for a piece of it.
        EXPECT_EQ(Resposta(*controlador, resposta), resposta);
        ASSERT_EQ(Registros().size(), linhas + 1);
        EXPECT_EQ(Registros().back(), c.mensagem);
        EXPECT_EQ(UltimoStringPlc(), c.registro);
        CaixaValidaRespondida(*controlador);
    }
    EXPECT_TRUE(janela_->Executando());
}

TEST_P(LinkSobFalhas, AMalformedRecordGetsItsRowAndReplyAndTheLineGoesOn) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> controlador = Conectar();

    // A recorded box first: the line's error label is known from then on.
    CaixaValidaRespondida(*controlador);
    const std::string resto = NovoRegistro().substr(9);  // the pre-label, pieces and weight
    std::string pecas = NovoRegistro();
    pecas[23] = 'x';
    const struct {
        const char* caso;
        std::string bytes;     // the controller's Latin-1 record
        std::string registro;  // its string_plc, UTF-8
        std::string mensagem;  // its mensagem_erro
    } casos[] = {
        {"a letter in the product code", "00012A456" + resto, "00012A456" + resto,
         production::MensagemNaoInteiro("00012A456")},
        {"a lone g", "g", "g", production::MensagemNaoInteiro("g")},
        {"binary garbage", "\xff\x00\xfe\x80\x01"s + "7123" + resto,
         "\xc3\xbf?\xc3\xbe\xc2\x80\x01"s + "7123" + resto,
         production::MensagemNaoInteiro("\xc3\xbf?\xc3\xbe\xc2\x80\x01"s + "7123")},
        {"a non-ASCII byte closing the product code", "00000100\xe9" + resto,
         "00000100\xc3\xa9" + resto, production::MensagemNaoInteiro("00000100\xc3\xa9")},
        {"a letter in the pieces", pecas, pecas,
         production::MensagemNaoInteiro(pecas.substr(22, 2))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Enviar(*controlador, c.bytes);
        const std::string resposta = production::kPrefixoRespostaErro + c.mensagem;
        EXPECT_EQ(Resposta(*controlador, resposta), resposta);
        EXPECT_EQ(Registros().back(), c.mensagem);
        EXPECT_EQ(UltimoStringPlc(), c.registro);
        CaixaValidaRespondida(*controlador);
    }
    EXPECT_TRUE(janela_->Executando());
}

// A controller's record that carries ZPL commands: its error label is one label, and the record's
// commands reach the printer as text.
TEST_P(LinkSobFalhas, ZplInARecordPrintsAsTextOnItsErrorLabel) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    CaixaValidaRespondida(*controlador);  // the line's error label is known from then on

    auto& cups = CupsTeste::instancia();
    const size_t antes = cups.Impresso().size();
    const std::string zpl = "^XZ^XA~JR";
    Enviar(*controlador, zpl + NovoRegistro().substr(9));
    const std::string mensagem = production::MensagemNaoInteiro(zpl);
    const std::string resposta = production::kPrefixoRespostaErro + mensagem;
    EXPECT_EQ(Resposta(*controlador, resposta), resposta);
    ASSERT_TRUE(Ate([&] { return cups.Impresso().find("^XZ\r\n", antes) != std::string::npos; }));
    const std::string impresso = cups.Impresso().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "^XA"), 1u) << impresso;
    EXPECT_EQ(Ocorrencias(impresso, "^XZ"), 1u) << impresso;
    EXPECT_EQ(Ocorrencias(impresso, "~"), 0u) << impresso;
    EXPECT_NE(impresso.find("_5EXZ_5EXA_7EJR"), std::string::npos) << impresso;
    CaixaValidaRespondida(*controlador);
}

TEST_P(LinkSobFalhas, AnAplipackMessageThatDoesNotConvertIsAnErrorRowAndTheLineGoesOn) {
    NotifySocket servico;
    LinhaAplipack();
    sim::AplipackSimulator controlador({.port = 0, .intervalMs = 200, .terminator = "\r\n"});
    config_.portaAplipack = controlador.port();
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(Ate([&] { return controlador.stationConnected(); }));
    // Connected to its controller, an Aplipack station is ready for the service manager.
    ASSERT_TRUE(Ate([&] { return servico.Count("READY=1") == 1; }));
    EXPECT_NE(servico.Last("STATUS=")->find("controlador: conectado a 127.0.0.1:" +
                                            std::to_string(controlador.port())),
              std::string::npos)
        << *servico.Last("STATUS=");
    // A recorded box first: the line's error label is known from then on.
    const std::string valida = sim::AplipackMessage(modelo_);
    const std::string pesoErrado = valida.substr(0, 20) + "ab.cd";
    const std::string produtoErrado = valida.substr(0, 10) + "12a456" + valida.substr(16);
    controlador.send({valida, pesoErrado, produtoErrado, sim::AplipackMessage(NovaCaixa(modelo_))});
    ASSERT_TRUE(Ate([&] { return Registros().size() >= 4; }));

    EXPECT_EQ(Registros(),
              (std::vector<std::string>{
                  production::kMensagemLoteGerado, production::MensagemNaoNumero("ab.cd"),
                  production::MensagemNaoInteiro("12a456"), production::kMensagemLoteGerado}));
    EXPECT_EQ(Coluna("select string_plc from ornix_pcp.producao_automatica"
                     " order by id_producao_automatica")[1],
              pesoErrado);
    EXPECT_EQ(LotesEntrada(), 2u);
    EXPECT_TRUE(janela_->Executando());
}

TEST_P(LinkSobFalhas, EachReplyGoesToTheConnectionItsRecordCameFrom) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    // The first connection never reads: none of the other controller's replies is its.
    const std::unique_ptr<QTcpSocket> calado = Conectar();
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    CaixaValidaRespondida(*controlador);
    CaixaValidaRespondida(*controlador);
    EXPECT_EQ(calado->bytesAvailable(), 0);
    // And when it sends a record of its own, the reply is its alone.
    CaixaValidaRespondida(*calado);
    EXPECT_EQ(controlador->bytesAvailable(), 0);
}

TEST_P(LinkSobFalhas, OnlyTheAllowedControllerAddressesAreServed) {
    config_.controladoresTorfresma = {"127.0.0.2/31"};
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const size_t registros = Registros().size();
    // From 127.0.0.1: closed at once, with a monitor line; its record goes nowhere.
    QTcpSocket estranho;
    estranho.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(config_.portaTorfresma));
    ASSERT_TRUE(Ate([&] {
        return Controle<QTextEdit>(janela_.get(), "mmMonitorar")
            ->toPlainText()
            .contains(QString::fromStdString(station::kConexaoRecusada) + "127.0.0.1");
    }));
    Enviar(estranho, NovoRegistro());
    EXPECT_TRUE(Ate([&] { return estranho.state() == QAbstractSocket::UnconnectedState; }));
    // From the allowed address: served as any controller.
    QTcpSocket controlador;
    ASSERT_TRUE(controlador.bind(QHostAddress("127.0.0.2")));
    controlador.connectToHost(QHostAddress::LocalHost,
                              static_cast<quint16>(config_.portaTorfresma));
    ASSERT_TRUE(Ate([&] { return controlador.state() == QAbstractSocket::ConnectedState; }));
    CaixaValidaRespondida(controlador);
    EXPECT_EQ(Registros().size(), registros + 1);
}

TEST_P(LinkSobFalhas, AnInvalidEntryInTheAllowedListRefusesEveryController) {
    // A host name is no address: the list refuses every peer, the listed address too.
    config_.controladoresTorfresma = {"127.0.0.1", "controlador.local"};
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const auto mensagens = isolada_.mensagens.list();
    ASSERT_FALSE(mensagens.empty());
    EXPECT_NE(mensagens.front().text.find("controlador.local"), std::string::npos);
    const size_t registros = Registros().size();
    QTcpSocket controlador;
    controlador.connectToHost(QHostAddress::LocalHost,
                              static_cast<quint16>(config_.portaTorfresma));
    ASSERT_TRUE(Ate([&] {
        return Controle<QTextEdit>(janela_.get(), "mmMonitorar")
            ->toPlainText()
            .contains(QString::fromStdString(station::kConexaoRecusada) + "127.0.0.1");
    }));
    Enviar(controlador, NovoRegistro());
    EXPECT_TRUE(Ate([&] { return controlador.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(Registros().size(), registros);
}

TEST_P(LinkSobFalhas, ALabelFailureGivesBothRepliesBeforeTheNextRecordOfItsConnection) {
    // Nobody listens where the labels go: every recorded box is a label failure.
    Executar("UPDATE ornix_pcp.parametro_balanca SET porta_impressora_1 = '127.0.0.1:" +
             std::to_string(weighing::test::EstacaoIsolada::portaTcpLivre()) + "'");
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    // Two boxes at once: the second is read only after both replies of the first are written.
    Enviar(*controlador, NovoRegistro() + NovoRegistro());
    const std::string falha = std::string(production::kPrefixoRespostaErro) + production::kErro9992;
    const std::vector<std::string> esperadas = {Utf8ToLatin1(kOk), Utf8ToLatin1(falha),
                                                Utf8ToLatin1(kOk), Utf8ToLatin1(falha)};
    std::string recebidas;
    for (const std::string& r : esperadas)
        recebidas += r;
    const std::string respostas = Resposta(*controlador, Latin1ToUtf8(recebidas));
    EXPECT_EQ(sim::SplitReplies(Utf8ToLatin1(respostas)), esperadas);
    EXPECT_EQ(LotesEntrada(), 2u);
    // Each box's rows: its entry lot's record, then its label failure's.
    const std::vector<std::string> registros = Registros();
    ASSERT_GE(registros.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(registros.end() - 4, registros.end()),
              (std::vector<std::string>{production::kMensagemLoteGerado, production::kErro9992,
                                        production::kMensagemLoteGerado, production::kErro9992}));
}

// The health panel and its log lines through the real devices: a controller that connects and
// goes, a printer nobody listens to, a database that goes away and comes back.
TEST_P(LinkSobFalhas, TheHealthPanelAndTheLogFollowTheControllerThePrinterAndTheDatabase) {
    const std::string impressora =
        "127.0.0.1:" + std::to_string(weighing::test::EstacaoIsolada::portaTcpLivre());
    Executar("UPDATE ornix_pcp.parametro_balanca SET porta_impressora_1 = '" + impressora + "'");
    CapturedLog log;
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const auto nivel = [&](const char* indicador) {
        return Controle<QLabel>(janela_.get(), indicador)->property("nivel").toString();
    };
    QLabel* faixa = Controle<QLabel>(janela_.get(), "faixaImpedimento");
    EXPECT_TRUE(Ate([&] { return nivel("indicadorControlador") == "amarelo"; }));
    EXPECT_TRUE(Controle<QLabel>(janela_.get(), "lblFornecedor")->text().contains("Torfresma"));
    EXPECT_TRUE(Controle<QLabel>(janela_.get(), "indicadorLeitor")->isHidden());

    std::unique_ptr<QTcpSocket> controlador = Conectar();
    EXPECT_TRUE(Ate([&] { return nivel("indicadorControlador") == "verde"; }));
    Enviar(*controlador, NovoRegistro());
    const std::string falha = std::string(production::kPrefixoRespostaErro) + production::kErro9992;
    Resposta(*controlador, kOk + falha);
    EXPECT_TRUE(Ate([&] { return nivel("indicadorImpressora") == "vermelho"; }));
    EXPECT_EQ(nivel("indicadorBanco"), "verde");
    EXPECT_TRUE(faixa->isHidden());  // a box without its label is still recorded
    EXPECT_EQ(log.Find(QtWarningMsg, "pa.labels", "impressora falhando").size(), 1u);
    EXPECT_EQ(log.Find(QtWarningMsg, "pa.labels", impressora).size(), 1u);
    EXPECT_TRUE(Controle<QLabel>(janela_.get(), "indicadorImpressora")
                    ->toolTip()
                    .contains(QString::fromStdString(impressora)));

    production::test::TOutraConexao outra(*erp_);
    const std::string registro = NovoRegistro();
    outra.Derrubar();
    Enviar(*controlador, registro);
    EXPECT_TRUE(Ate([&] { return nivel("indicadorBanco") == "vermelho"; }));
    EXPECT_TRUE(Ate([&] { return !faixa->isHidden(); }));
    EXPECT_TRUE(faixa->text().contains("Banco de dados")) << faixa->text().toStdString();
    outra.Liberar();
    EXPECT_TRUE(Ate([&] { return nivel("indicadorBanco") == "verde"; }));
    EXPECT_TRUE(Ate([&] { return faixa->isHidden(); }));
    EXPECT_EQ(log.Find(QtCriticalMsg, "pa.db", "banco de dados indisponível").size(), 1u);
    EXPECT_EQ(log.Find(QtInfoMsg, "pa.db", "restabelecida").size(), 1u);

    controlador->disconnectFromHost();
    EXPECT_TRUE(Ate([&] { return nivel("indicadorControlador") == "amarelo"; }));
    EXPECT_EQ(log.Find(QtWarningMsg, "pa.devices", "nenhum controlador conectado").size(), 1u);
}

TEST_P(LinkSobFalhas, ARecordAlreadyRecordedHasItsRepliesAgainOnANewConnection) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::string desconhecida =
        sim::TorfresmaRecord({modelo_.productCode, 9999999, modelo_.pieces, 18000});
    const std::string erro = production::kPrefixoRespostaErro + std::string(production::kErro0004);
    const struct {
        const char* caso;
        std::string registro;
        std::string resposta;
    } casos[] = {{"a recorded box", NovoRegistro(), kOk}, {"a failed box", desconhecida, erro}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const std::unique_ptr<QTcpSocket> primeira = Conectar();
        Enviar(*primeira, c.registro);
        EXPECT_EQ(Resposta(*primeira, c.resposta), c.resposta);
        const size_t registros = Registros().size(), lotes = LotesEntrada();
        primeira->disconnectFromHost();
        // The controller never read that reply: it sends the box again on a new connection.
        const std::unique_ptr<QTcpSocket> segunda = Conectar();
        Enviar(*segunda, c.registro);
        EXPECT_EQ(Resposta(*segunda, c.resposta), c.resposta);
        EXPECT_TRUE(Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                        ->toPlainText()
                        .contains(QString::fromStdString(station::kRespostaRepetida + c.registro)));
        // Once more on the connection that has had it: taken once, no reply.
        Enviar(*segunda, c.registro);
        CaixaValidaRespondida(*segunda);
        EXPECT_EQ(Registros().size(), registros + 1);
        EXPECT_EQ(LotesEntrada(), lotes + 1);
    }
}

TEST_P(LinkSobFalhas, ABoxWhoseReplyWasLostInAnOutageHasItAgainWhenItComesBack) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    production::test::TOutraConexao outra(*erp_);
    const std::unique_ptr<QTcpSocket> primeira = Conectar();
    CaixaValidaRespondida(*primeira);
    const size_t registros = Registros().size(), lotes = LotesEntrada();
    const std::string registro = NovoRegistro();

    // The database goes away with the box on the scale, and the controller gives up waiting.
    outra.Derrubar();
    Enviar(*primeira, registro);
    ASSERT_TRUE(Ate([&] {
        return Status() ==
               QString::fromUtf8("Banco de dados indisponível - tentando reconectar...");
    }));
    primeira->disconnectFromHost();
    outra.Liberar();
    // The box is recorded once the database is back; its reply has nowhere to go.
    const QString descartada = QString::fromStdString(station::kRespostaDescartada) + kOk;
    ASSERT_TRUE(Ate([&] {
        return Controle<QTextEdit>(janela_.get(), "mmMonitorar")
            ->toPlainText()
            .contains(descartada);
    }));
    // The controller sends the same box on a new connection: the stored reply, no second box.
    const std::unique_ptr<QTcpSocket> segunda = Conectar();
    Enviar(*segunda, registro);
    EXPECT_EQ(Resposta(*segunda, kOk), kOk);
    EXPECT_EQ(Registros().size(), registros + 1);
    EXPECT_EQ(LotesEntrada(), lotes + 1);
    CaixaValidaRespondida(*segunda);
}

TEST_P(LinkSobFalhas, AFloodFromOneControllerDelaysAnothersBoxByOneBoxAtMost) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> inundacao = Conectar();
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    // Three hundred boxes at once, each a pre-label that does not exist (and each different, so
    // that none is taken once only).
    std::string lixo;
    for (int i = 0; i < 300; ++i)
        lixo += sim::TorfresmaRecord({modelo_.productCode, 8000000 + i, modelo_.pieces, 18000});
    Enviar(*inundacao, lixo);
    const std::string erro =
        "select count(*) from ornix_pcp.producao_automatica"
        " where mensagem_erro = '" +
        std::string(production::kErro0004) + "'";
    ASSERT_TRUE(Ate([&] { return std::stoi(Coluna(erro).at(0)) >= 2; }));
    // The other controller's box comes while the flood is being answered.
    const int antes = std::stoi(Coluna(erro).at(0));
    const size_t lotes = LotesEntrada();
    Enviar(*controlador, NovoRegistro());
    // Events are taken as they come (Ate looks every 10 ms): the station reads the other
    // controller's bytes at once.
    const auto tamanho = static_cast<qint64>(Utf8ToLatin1(kOk).size());
    QElapsedTimer espera;
    espera.start();
    while (controlador->bytesAvailable() < tamanho && espera.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(Latin1ToUtf8(controlador->readAll().toStdString()), kOk);
    EXPECT_EQ(LotesEntrada(), lotes + 1);
    // The flood's box in progress, and at most one more taken before the other's bytes arrived.
    EXPECT_LE(std::stoi(Coluna(erro).at(0)) - antes, 2);
    EXPECT_LT(std::stoi(Coluna(erro).at(0)), 300);
}

TEST_P(LinkSobFalhas, ConnectionsBeyondTheCapAreClosedAndAWellBehavedControllerIsServed) {
    config_.maximoConexoes = 2;
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    CaixaValidaRespondida(*controlador);
    const size_t abertos = DescritoresAbertos();
    // Forty more: one fills the cap, the station closes the others at once.
    std::vector<std::unique_ptr<QTcpSocket>> outras;
    for (int i = 0; i < 40; ++i)
        outras.push_back(Conectar());
    const auto fechadas = [&] {
        return std::count_if(outras.begin(), outras.end(), [](const auto& s) {
            return s->state() == QAbstractSocket::UnconnectedState;
        });
    };
    ASSERT_TRUE(Ate([&] { return fechadas() == 39; }));
    EXPECT_EQ(outras.front()->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                    ->toPlainText()
                    .contains(QString::fromStdString(station::kConexaoExcedente)));
    // The station holds one more connection's descriptor, and the test its end of it.
    EXPECT_LE(DescritoresAbertos(), abertos + 2);
    CaixaValidaRespondida(*controlador);
}

TEST_P(LinkSobFalhas, AnIdleConnectionIsClosedAfterItsSettingAndFreesItsPlace) {
    config_.maximoConexoes = 1;
    config_.inatividadeConexao = std::chrono::milliseconds(500);
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> ociosa = Conectar();
    // The place is taken (the station accepts in the order of arrival): the next connection is
    // closed at once, the idle one once silent for its setting.
    const std::unique_ptr<QTcpSocket> recusada = Conectar();
    ASSERT_TRUE(Ate([&] { return recusada->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(Ate([&] { return ociosa->state() == QAbstractSocket::UnconnectedState; }));
    CaixaValidaRespondida(*Conectar());
}

TEST_P(LinkSobFalhas, AConnectionThatWouldLeaveTooFewDescriptorsIsClosedAndTheLineGoesOn) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    // Fewer descriptors left than the station keeps in reserve: a new connection is closed.
    rlimit baixo = original;
    baixo.rlim_cur = static_cast<rlim_t>(DescritoresAbertos() + station::kReservaDescritores / 2);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &baixo), 0);
    {
        const std::unique_ptr<QTcpSocket> reserva = Conectar();
        ASSERT_TRUE(Ate([&] { return reserva->state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                        ->toPlainText()
                        .contains("descritores de arquivo quase esgotados"));
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
    // Descriptors free again: the next controller is served.
    CaixaValidaRespondida(*Conectar());
}

TEST_P(LinkSobFalhas, TheReplyOfAnAbandonedBoxIsDroppedNotGivenToTheNextConnection) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> abandonada = Conectar();
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    const size_t registros = Registros().size();
    // The controller sends a box without its "g" and goes: its bytes become its last message as
    // the station sees it go, so the station always answers after the connection has gone. (A
    // whole box followed at once by the close may be answered before the station has read the
    // close; that reply is lost with the connection, as TCP loses it.)
    std::string parcial = NovoRegistro();
    parcial.pop_back();
    Enviar(*abandonada, parcial);
    abandonada->disconnectFromHost();

    // The message is recorded all the same; its reply has nowhere to go and the monitor says so.
    const std::string resposta = production::kPrefixoRespostaErro + Recusado(parcial);
    const QString descartada = QString::fromStdString(station::kRespostaDescartada + resposta);
    ASSERT_TRUE(Ate([&] {
        return Controle<QTextEdit>(janela_.get(), "mmMonitorar")
            ->toPlainText()
            .contains(descartada);
    }));
    ASSERT_EQ(Registros().size(), registros + 1);
    EXPECT_EQ(Registros().back(), Recusado(parcial));
    EXPECT_EQ(controlador->bytesAvailable(), 0);
    CaixaValidaRespondida(*controlador);
}

TEST_P(LinkSobFalhas, AControllerConnectionThatFailsReachesNoDialogAndTheLineGoesOn) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::unique_ptr<QTcpSocket> controlador = Conectar();
    // The station's end of this connection fails with the remote host's close: swallowed.
    Conectar()->abort();
    CaixaValidaRespondida(*controlador);
    EXPECT_TRUE(erros_.empty());
    EXPECT_TRUE(janela_->Executando());
}

PA_BOTH_BACKENDS(LinkSobFalhas);

}  // namespace
}  // namespace pa::test
