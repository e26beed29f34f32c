// The host program as a user runs it: its command line; the demonstration (a fresh demo ERP, the
// Torfresma controller feeding boxes) with a screen (offscreen here) and without; and an
// unattended station on an ERP of each backend, started on its line, followed in its log,
// restarted by SIGHUP and ended by SIGTERM or by a failure that stops it.
#include <gtest/gtest.h>
#include <signal.h>

#include <libpq-fe.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "db/query.h"
#include "db/session.h"
#include "support/fresh_erp.h"
#include "tests/platform/qt_app.h"
#include "tools/sim/free_port.h"
#include "tools/sim/printer_simulator.h"
#include "tools/sim/reading_record.h"
#include "tools/sim/torfresma_simulator.h"

namespace {

constexpr int kEspera = 120000;  // only catches a hang

// station_host in a temporary home of its own; its output is collected as it comes.
class Hospedeiro {
  public:
    struct Ambiente {
        bool comTela = false;
        std::map<QString, QString> variaveis;
        bool canaisJuntos = true;  // stdout and stderr in one text, in order
        std::string configuracao;  // the settings file's text, mode 0640; none when empty
    };
    Hospedeiro(const QStringList& argumentos, const Ambiente& ambiente,
               const QString& programa = STATION_HOST_PATH) {
        pa::test::EnsureQtApp();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", pasta_.path());
        env.insert("HOME", pasta_.path());  // no deployment settings of the machine's user
        // The home is the whole story: its own settings and log folders, not the test's.
        for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_STATE_HOME"})
            env.remove(xdg);
        env.insert("PA_CONFIG", pasta_.filePath("station.ini"));
        if (!ambiente.configuracao.empty()) {
            QFile ini(pasta_.filePath("station.ini"));
            EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(ambiente.configuracao.c_str());
            ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("WAYLAND_DISPLAY");
        if (ambiente.comTela)
            env.insert("DISPLAY", ":99");  // any screen: Qt draws offscreen
        else
            env.remove("DISPLAY");
        for (const auto& [nome, valor] : ambiente.variaveis)
            env.insert(nome, valor);
        processo_.setProcessEnvironment(env);
        if (ambiente.canaisJuntos)
            processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start(programa, argumentos);
        EXPECT_TRUE(processo_.waitForStarted(10000));
    }
    ~Hospedeiro() {
        if (processo_.state() != QProcess::NotRunning) {
            processo_.kill();
            processo_.waitForFinished(10000);
        }
    }

    // Reads until `texto` has come `vezes` times on stdout or stderr (true) or the process has
    // ended or the limit has passed.
    bool AguardarSaida(const QString& texto, int vezes = 1) {
        QDeadlineTimer prazo(kEspera);
        while (saida_.count(texto) + erros_.count(texto) < vezes) {
            if (processo_.state() == QProcess::NotRunning || prazo.hasExpired())
                return false;
            processo_.waitForReadyRead(1000);
            Ler();
        }
        return true;
    }
    // Waits for the end; the exit code, or -1 when it crashed or did not end in time.
    int AguardarFim() {
        const bool fim = processo_.waitForFinished(kEspera);
        Ler();
        return fim && processo_.exitStatus() == QProcess::NormalExit ? processo_.exitCode() : -1;
    }
    void Sinal(int sinal) { ::kill(static_cast<pid_t>(processo_.processId()), sinal); }
    bool Rodando() const { return processo_.state() == QProcess::Running; }
    const QString& Saida() const { return saida_; }
    const QString& Erros() const { return erros_; }
    QString Arquivo(const QString& nome) const { return pasta_.filePath(nome); }

    // The number after "`rotulo`: " on its line of the summary; -1 when absent.
    int Numero(const QString& rotulo) const {
        const auto m =
            QRegularExpression("(?m)^\\s*" + QRegularExpression::escape(rotulo) + ": (\\d+)$")
                .match(saida_);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

  private:
    void Ler() {
        saida_ += QString::fromUtf8(processo_.readAllStandardOutput());
        erros_ += QString::fromUtf8(processo_.readAllStandardError());
    }

    QTemporaryDir pasta_;
    QProcess processo_;
    QString saida_, erros_;
};

// The demonstration's summary: every box ended as an entry lot or an error record, each got its
// reply, and the summary came once.
void ConferirResumo(const Hospedeiro& demo, int caixas) {
    EXPECT_EQ(demo.Numero("caixas enviadas"), caixas) << demo.Saida().toStdString();
    EXPECT_EQ(demo.Numero("respostas"), caixas);
    int erros = 0;
    auto it = QRegularExpression("(?m)^  (ERROR_\\d{4}): (\\d+)$").globalMatch(demo.Saida());
    while (it.hasNext())
        erros += it.next().captured(2).toInt();
    const int lotes = demo.Numero("lotes de entrada gravados");
    EXPECT_GT(lotes, 0);
    EXPECT_EQ(lotes + erros, caixas);
    EXPECT_EQ(demo.Numero("etiquetas impressas"), lotes);
    EXPECT_EQ(demo.Saida().count("caixas enviadas:"), 1);
    // The station's own figures of the day close the summary and agree with it.
    const qsizetype figuras = demo.Saida().indexOf("números do dia na estação:");
    EXPECT_GT(figuras, demo.Saida().indexOf("etiquetas impressas:"));
    EXPECT_EQ(demo.Numero("caixas gravadas"), lotes);
    EXPECT_EQ(demo.Numero("caixas recusadas"), erros);
    EXPECT_TRUE(demo.Saida().contains(QRegularExpression("(?m)^  última caixa: \\d\\d/")));
}

struct CasoOpcoes {
    const char* nome;
    QStringList argumentos;
    int codigo;
    const char* naSaida;   // on stdout
    const char* nosErros;  // on stderr, once
    bool comTela = false;
    const char* configuracao = "";  // the settings file's text
};

class OpcoesDoHospedeiro : public ::testing::TestWithParam<CasoOpcoes> {};

TEST_P(OpcoesDoHospedeiro, ASingleParserRefusesInvalidNumbers) {
    const CasoOpcoes& c = GetParam();
    Hospedeiro h(c.argumentos,
                 {.comTela = c.comTela, .canaisJuntos = false, .configuracao = c.configuracao});
    EXPECT_EQ(h.AguardarFim(), c.codigo) << h.Erros().toStdString();
    EXPECT_TRUE(h.Saida().contains(QString::fromUtf8(c.naSaida))) << h.Saida().toStdString();
    if (*c.nosErros)
        EXPECT_EQ(h.Erros().count(QString::fromUtf8(c.nosErros)), 1) << h.Erros().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OpcoesDoHospedeiro,
    ::testing::Values(
        CasoOpcoes{"Ajuda", {"--help"}, 0, "Uso: station_host [opções]\n", ""},
        CasoOpcoes{"AjudaEmPortugues", {"--help"}, 0, "\nOpções:\n", ""},
        CasoOpcoes{"AjudaIdiomas", {"--help"}, 0, "Idioma da sessão: pt, es ou en (ou 1 a 3).", ""},
        CasoOpcoes{"AjudaCurta", {"-h", "--sqlite", "x"}, 0, "--iniciar", ""},
        CasoOpcoes{"Versao", {"--version"}, 0, "station_host 1.", ""},
        CasoOpcoes{"CaixasNaoNumericas", {"--demo", "--boxes", "abc"}, 2, "", "--boxes"},
        CasoOpcoes{"CaixasNegativas", {"--demo", "--boxes", "-5"}, 2, "", "'-5'"},
        CasoOpcoes{"LinhaComLetras", {"--sqlite", "x", "--linha", "1a"}, 2, "", "--linha"},
        CasoOpcoes{"IdiomaForaDaFaixa",
                   {"--sqlite", "x", "--idioma", "4"},
                   2,
                   "",
                   "--idioma espera pt, es ou en (ou 1 a 3), não '4'"},
        CasoOpcoes{"IdiomaDesconhecido",
                   {"--sqlite", "x", "--idioma", "fr"},
                   2,
                   "",
                   "--idioma espera pt, es ou en (ou 1 a 3), não 'fr'"},
        CasoOpcoes{"IntervaloSemValor",
                   {"--demo", "--intervalo"},
                   2,
                   "",
                   "--intervalo precisa de um valor"},
        CasoOpcoes{"ValorQueAOpcaoNaoLeva", {"--demo=sim"}, 2, "", "--demo não leva valor"},
        CasoOpcoes{"OpcaoDesconhecida",
                   {"--sqlite", "x", "--caixas", "3"},
                   2,
                   "",
                   "opção desconhecida: --caixas"},
        CasoOpcoes{"SemBanco", {"--linha", "1"}, 2, "", "--sqlite"},
        CasoOpcoes{"DoisBancos",
                   {"--sqlite", "x", "--postgres", "y", "--linha", "1"},
                   2,
                   "",
                   "use --sqlite ou --postgres, não os dois"},
        CasoOpcoes{"DemoEUmBanco", {"--demo", "--sqlite", "x"}, 2, "", "informe um só banco"},
        CasoOpcoes{"SenhaNaLinhaDeComando",
                   {"--postgres", "host=erp password=segredo"},
                   2,
                   "",
                   "~/.pgpass"},
        CasoOpcoes{"SenhaNaUri", {"--postgres", "postgresql://u:segredo@erp/db"}, 2, "", "senha"},
        CasoOpcoes{"VerificarSemLinha", {"--sqlite", "x", "--verificar"}, 2, "", "--linha ID"},
        CasoOpcoes{"VerificarComIniciar",
                   {"--sqlite", "x", "--linha", "1", "--verificar", "--iniciar"},
                   2,
                   "",
                   "--iniciar"},
        CasoOpcoes{"IniciarSemLinha", {"--sqlite", "x", "--iniciar"}, 2, "", "--linha"},
        CasoOpcoes{"LogComTela", {"--sqlite", "x", "--log", "l"}, 2, "", "--log", true},
        CasoOpcoes{"SemTelaSemLinha", {"--sqlite", "x", "--headless"}, 2, "", "--linha ID"},
        CasoOpcoes{"SemDisplaySemLinha", {"--sqlite", "x"}, 2, "", "--linha ID"},
        CasoOpcoes{
            "ResumoSemLinha", {"--sqlite", "x", "--resumo"}, 2, "", "--resumo precisa de --linha"},
        CasoOpcoes{"JsonSemResumo", {"--sqlite", "x", "--json"}, 2, "", "--resumo"},
        CasoOpcoes{"DataSemResumo", {"--sqlite", "x", "--data", "01/02/2026"}, 2, "", "--resumo"},
        CasoOpcoes{"ResumoDataInvalida",
                   {"--sqlite", "x", "--resumo", "--linha", "1", "--data", "31/02/2026"},
                   2,
                   "",
                   "\"31/02/2026\" não é uma data"},
        CasoOpcoes{"ResumoComDemo", {"--demo", "--resumo", "--linha", "1"}, 2, "", "--demo"},
        CasoOpcoes{"BancoDasConfiguracoesInvalido",
                   {"--linha", "1", "--headless"},
                   2,
                   "",
                   "/station.ini, linha 3: database/backend=sqlit (esperado: sqlite ou postgresql)",
                   false,
                   "; estação 1\n[database]\nbackend=sqlit\nfolder=/tmp\n"},
        CasoOpcoes{"PastaSemErp",
                   {"--sqlite", "/nao/existe", "--linha", "1", "--headless"},
                   1,
                   "",
                   "crie um com: erp_create --sqlite /nao/existe"}),
    [](const auto& info) { return std::string(info.param.nome); });

// DISPLAY names an X server that is not there: the windowed host says so and points to
// --headless instead of Qt aborting it.
TEST(HospedeiroComTela, ADisplayThatDoesNotAnswerIsToldNotAborted) {
    Hospedeiro h({"--sqlite", "/nao/existe", "--linha", "1"},
                 {.comTela = true,
                  .variaveis = {{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", ""}},
                  .canaisJuntos = false});
    EXPECT_EQ(h.AguardarFim(), 1) << h.Erros().toStdString();
    EXPECT_TRUE(h.Erros().contains("DISPLAY=:97 não responde")) << h.Erros().toStdString();
    EXPECT_TRUE(h.Erros().contains("--headless --linha ID")) << h.Erros().toStdString();
}

TEST(DemonstracaoSemTela, SendsTheBoxesLogsTheMonitorAndTheSummaryAndEnds) {
    Hospedeiro demo({"--demo", "--boxes", "6"}, {});
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Saida().contains("linha escolhida: Linha 1 - Desossa (Torfresma)"));
    EXPECT_TRUE(demo.Saida().contains("monitor: "));
    EXPECT_EQ(demo.Saida().count(QRegularExpression("(?m)^caixa: Serial \\d+.*: ")), 6);
    EXPECT_TRUE(demo.Saida().contains("status: Parado"));
    ConferirResumo(demo, 6);
    // Plant IT's log, in the demo's own folder, not the user's: each box with its outcome and
    // latency, the controller's connection, the start and the stop with their causes, every
    // line after the start naming the workstation and the line.
    const auto pasta =
        QRegularExpression("ERP de demonstração criado em (\\S+)").match(demo.Saida());
    ASSERT_TRUE(pasta.hasMatch()) << demo.Saida().toStdString();
    EXPECT_FALSE(QFile::exists(demo.Arquivo(".local/state/producao_automatizada/station.log")));
    QFile log(pasta.captured(1) + "/station.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString texto = QString::fromUtf8(log.readAll());
    const QString estacao = "\\[estação [^,\\]]+, linha 1\\] ";
    EXPECT_EQ(texto.count(QRegularExpression(" info pa\\.cycle: " + estacao +
                                             "caixa \\d+ linha 1 .* em \\d+ ms\n")),
              6)
        << texto.toStdString();
    EXPECT_TRUE(
        texto.contains(QRegularExpression("pa.devices: " + estacao + "controlador conectado")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression(estacao + "início \\(--iniciar\\) na estação ")));
    EXPECT_TRUE(texto.contains(
        QRegularExpression(estacao + "parada \\(fim da demonstração\\) na estação ")));
    EXPECT_FALSE(texto.contains("propagateSizeHints"));
}

// The Asuan line's demo: the controller publishes the boxes over OPC UA, the station takes them
// through the OPC client library beside the host, and every box is recorded and labelled.
TEST(DemonstracaoAsuan, TheBoxesArriveOverOpcUaAndAreRecorded) {
    Hospedeiro demo({"--demo", "--asuan", "--boxes", "5"}, {});
    const int codigo = demo.AguardarFim();
    if (codigo != 0 && demo.Erros().contains("node_modules"))
        GTEST_SKIP() << "node-opcua is not installed here: " << demo.Erros().toStdString();
    EXPECT_EQ(codigo, 0) << demo.Saida().toStdString() << demo.Erros().toStdString();
    EXPECT_TRUE(demo.Saida().contains("linha escolhida: Linha 3 - Desossa (Asuan)"));
    EXPECT_EQ(demo.Numero("caixas tomadas pela estação"), 5) << demo.Saida().toStdString();
    EXPECT_EQ(demo.Numero("lotes de entrada gravados"), 5);
    EXPECT_EQ(demo.Numero("etiquetas impressas"), 5);
}

// The build installed into a scratch root as the package installs it: the demo runs from there,
// and no installed file names the source or the build folder.
TEST(Instalacao, TheInstalledHostRunsTheDemoWithoutTheSourceOrBuildFolders) {
    pa::test::EnsureQtApp();
    QTemporaryDir raiz;
    const QString prefixo = raiz.filePath("usr");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(PA_CMAKE_COMMAND, {"--install", PA_BUILD_DIR, "--prefix", prefixo, "--strip"});
    ASSERT_TRUE(install.waitForFinished(kEspera) && install.exitCode() == 0)
        << install.readAll().toStdString();

    Hospedeiro demo({"--demo", "--boxes", "3"}, {}, prefixo + "/bin/station_host");
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    ConferirResumo(demo, 3);
    // The OPC client library and its node-opcua scripts came along.
    if (QFile::exists(prefixo + "/lib/producao_automatizada/opcua/node_modules")) {
        Hospedeiro asuan({"--demo", "--asuan", "--boxes", "2"}, {}, prefixo + "/bin/station_host");
        EXPECT_EQ(asuan.AguardarFim(), 0) << asuan.Erros().toStdString();
        EXPECT_EQ(asuan.Numero("lotes de entrada gravados"), 2) << asuan.Saida().toStdString();
    }

    // The installed demo box record, as a dry run of the installed etiqueta on a new demo ERP.
    const QString erp = raiz.filePath("erp");
    QProcess criar;
    criar.setProcessChannelMode(QProcess::MergedChannels);
    criar.start(prefixo + "/bin/erp_create", {"--sqlite", erp, "--demo"});
    ASSERT_TRUE(criar.waitForFinished(kEspera) && criar.exitCode() == 0)
        << criar.readAll().toStdString();
    QProcess simulacao;
    simulacao.setProcessChannelMode(QProcess::MergedChannels);
    simulacao.start(prefixo + "/bin/etiqueta",
                    {"--sqlite", erp, "--simular",
                     prefixo + "/share/producao_automatizada/caixa_demo.etiqueta"});
    ASSERT_TRUE(simulacao.waitForFinished(kEspera));
    const std::string saida = simulacao.readAll().toStdString();
    EXPECT_EQ(simulacao.exitCode(), 0) << saida;
    EXPECT_NE(saida.find("etiqueta para /tmp/etiqueta_demo.zpl:\n^XA"), std::string::npos) << saida;
    EXPECT_NE(saida.find("Simulação desfeita: nada foi gravado"), std::string::npos) << saida;

#ifndef PA_SANITIZED  // a sanitizer's checks carry their source locations by design
    QProcess grep;
    grep.start("grep", {"-rlF", "-e", PA_BUILD_DIR, "-e", PA_SOURCE_DIR, prefixo});
    ASSERT_TRUE(grep.waitForFinished(kEspera));
    EXPECT_EQ(grep.exitCode(), 1) << grep.readAll().toStdString();  // 1: nothing found
#endif
}

TEST(DemonstracaoComTela, TheWindowStaysOpenWithTheStationRunningUntilTheSignal) {
    Hospedeiro demo({"--demo", "--boxes", "4", "--intervalo", "0"}, {.comTela = true});
    // The summary comes after the last box; the window stays open, the station running.
    ASSERT_TRUE(demo.AguardarSaida("etiquetas impressas: ")) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Rodando());
    EXPECT_TRUE(demo.Saida().contains("status: Aguardando a pesagem..."));
    EXPECT_FALSE(demo.Saida().contains("status: Parado"));
    // Ctrl+C: the station stops, the window closes and the host unloads the library.
    demo.Sinal(SIGINT);
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Saida().contains("status: Parado"));
    EXPECT_FALSE(demo.Saida().contains("monitor: "));
    ConferirResumo(demo, 4);
}

TEST(DemonstracaoSemTela, ASignalMidLineEndsWithWhatWasAlreadyRecorded) {
    Hospedeiro demo({"--demo", "--boxes", "20", "--intervalo", "1000"}, {});
    // The second box is being weighed: the first one's exchange has ended.
    ASSERT_TRUE(demo.AguardarSaida("status: Lendo Peso...", 2)) << demo.Saida().toStdString();
    demo.Sinal(SIGTERM);
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Saida().contains("status: Parado"));
    const int enviadas = demo.Numero("caixas enviadas");
    EXPECT_GE(enviadas, 1);
    EXPECT_LT(enviadas, 20);
    EXPECT_GE(demo.Numero("lotes de entrada gravados"), 1);
}

// An unattended station on line 1 of a fresh demo ERP: pre-labels waiting, labels to a printer
// simulator, the controller's port free; the host started as a plant's service would start it.
class EstacaoSemTela : public pa::test::ErpTest {
  protected:
    static constexpr long kPrimeira = 4100000;
    static constexpr const char* kIniciada = "status: Aguardando a pesagem...";

    void SetUp() override {
        ErpTest::SetUp();
        pa::test::CaixasEsperando(kPrimeira, 10);
        Executar("update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
                 std::to_string(impressora_.port()) + "'");
        // Error labels would go to the machine's default print queue.
        Executar("update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0");
        porta_ = pa::sim::FreeLoopbackPort();
    }

    static void Executar(const std::string& sql) {
        pa::db::Query(pa::db::kDataBase, sql).execSQL();
    }

    // station_host on line 1, started, unattended; the database on the command line, or none
    // there when `extras` leaves it to the settings.
    std::unique_ptr<Hospedeiro> Iniciar(const QStringList& extras = {},
                                        std::map<QString, QString> variaveis = {},
                                        bool bancoNaLinha = true) {
        QStringList args{"--linha", "1", "--iniciar", "--headless"};
        if (bancoNaLinha)
            args << (erp_->kind() == pa::db::BackendKind::Sqlite ? "--sqlite" : "--postgres")
                 << QString::fromStdString(erp_->location());
        variaveis.emplace("PA_CONVEYOR_TORFRESMA_PORT", QString::number(porta_));
        variaveis.emplace("ClientName", "ESTACAO01");
        return std::make_unique<Hospedeiro>(
            args + extras, Hospedeiro::Ambiente{.variaveis = variaveis, .canaisJuntos = false});
    }

    // Sends the boxes of these pre-labels (4 pieces, 18.93 kg) and waits for every exchange.
    std::vector<pa::sim::TorfresmaExchange> Enviar(std::initializer_list<long> preEtiquetas) {
        pa::sim::TorfresmaConfig config;
        config.port = porta_;
        pa::sim::TorfresmaSimulator controlador(config);
        std::vector<std::string> registros;
        for (long p : preEtiquetas)
            registros.push_back(pa::sim::TorfresmaRecord({123456, p, 4, 18930}));
        controlador.send(registros);
        EXPECT_TRUE(controlador.waitUntilIdle(std::chrono::milliseconds(kEspera)));
        return controlador.exchanges();
    }

    QTemporaryDir etiquetas_;
    pa::sim::PrinterSimulator impressora_{etiquetas_.path().toStdString(), 0};
    int porta_ = 0;
};

TEST_P(EstacaoSemTela, StartsOnTheLineLogsEachBoxAndRunsUntilTheSignal) {
    QTemporaryDir pasta;
    const QString log = pasta.filePath("estacao.log");
    auto h = Iniciar({"--log", log});
    const auto trocas = Enviar({kPrimeira, kPrimeira + 1, 999999, kPrimeira + 2});
    ASSERT_EQ(trocas.size(), 4u);
    for (size_t i : {0, 1, 3})
        EXPECT_EQ(trocas[i].replyText().rfind("200: ", 0), 0u) << trocas[i].replyText();
    EXPECT_EQ(trocas[2].replyText().rfind("400: ERROR_", 0), 0u) << trocas[2].replyText();
    // Unattended: it keeps running after the boxes, until told to stop.
    EXPECT_TRUE(h->Rodando()) << h->Erros().toStdString();
    h->Sinal(SIGTERM);
    EXPECT_EQ(h->AguardarFim(), 0) << h->Erros().toStdString();
    QFile arquivo(log);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(arquivo.readAll());
    for (long p : {kPrimeira, kPrimeira + 1, kPrimeira + 2})
        EXPECT_TRUE(texto.contains(
            QRegularExpression(QString("(?m)^caixa: Serial %1, .*: Gerado Lote Entrada$").arg(p))))
            << p << texto.toStdString();
    EXPECT_EQ(texto.count(QRegularExpression("(?m)^caixa: .*: ERROR_\\d{4}")), 1)
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(kIniciada));
    EXPECT_TRUE(texto.contains("monitor: "));
    EXPECT_TRUE(texto.contains("status: Parado"));
    // The log went to its file, not to stderr.
    EXPECT_FALSE(h->Erros().contains("caixa: ")) << h->Erros().toStdString();
}

// Run as a service is run: no database on the command line, the settings name it (here through
// the environment, which stands over the settings files).
TEST_P(EstacaoSemTela, TakesItsDatabaseFromTheSettingsWhenTheCommandLineNamesNone) {
    std::map<QString, QString> banco;
    if (erp_->kind() == pa::db::BackendKind::Sqlite) {
        banco = {{"PA_DATABASE_BACKEND", "sqlite"},
                 {"PA_DATABASE_FOLDER", QString::fromStdString(erp_->location())}};
    } else {
        banco = {{"PA_DATABASE_BACKEND", "postgresql"}};
        for (const QString& par : QString::fromStdString(erp_->location()).split(' ')) {
            const QString chave = par.section('=', 0, 0);
            const QString valor = par.section('=', 1).remove('\'');
            if (!chave.isEmpty())
                banco.emplace("PA_DATABASE_" + chave.toUpper(), valor);
        }
    }
    auto h = Iniciar({}, banco, false);
    const auto trocas = Enviar({kPrimeira});
    ASSERT_EQ(trocas.size(), 1u);
    EXPECT_EQ(trocas[0].replyText().rfind("200: ", 0), 0u) << h->Erros().toStdString();
    h->Sinal(SIGTERM);
    EXPECT_EQ(h->AguardarFim(), 0) << h->Erros().toStdString();
}

TEST_P(EstacaoSemTela, AConfigurationErrorGoesToStderrWithoutAHiddenDialog) {
    auto h = Iniciar({}, {{"PA_CONVEYOR_TORFRESMA_PORT", "porta-x"}});
    EXPECT_EQ(h->AguardarFim(), 1) << h->Erros().toStdString();
    // Named with where it comes from, in Portuguese, once by each of the start's steps that meet
    // it: the check before the start, the start that fails, the dialog and its log.
    const QString erro =
        "configuração inválida na variável PA_CONVEYOR_TORFRESMA_PORT: "
        "conveyor/torfresma_port=porta-x (esperado: um número inteiro de 0 a 65535)";
    EXPECT_TRUE(h->Erros().contains("diálogo: Mensagem: " + erro + " [resposta: "))
        << h->Erros().toStdString();
    EXPECT_TRUE(h->Erros().contains("FALHA configurações: " + erro)) << h->Erros().toStdString();
    EXPECT_EQ(h->Erros().count(erro), 4) << h->Erros().toStdString();
    EXPECT_FALSE(h->Erros().contains("invalid")) << h->Erros().toStdString();
    EXPECT_TRUE(h->Erros().contains("a estação não iniciou"));
}

TEST_P(EstacaoSemTela, SighupRestartsTheReadingAsTheWindowsTimerDoes) {
    auto h = Iniciar();
    ASSERT_TRUE(h->AguardarSaida(kIniciada)) << h->Erros().toStdString();
    auto antes = Enviar({kPrimeira, kPrimeira + 1});
    h->Sinal(SIGHUP);
    ASSERT_TRUE(h->AguardarSaida(kIniciada, 2)) << h->Erros().toStdString();
    auto depois = Enviar({kPrimeira + 2, kPrimeira + 3});
    for (const auto& t : {antes[0], antes[1], depois[0], depois[1]})
        EXPECT_EQ(t.replyText().rfind("200: ", 0), 0u) << t.record << ": " << t.replyText() << "\n"
                                                       << h->Erros().toStdString();
    EXPECT_TRUE(h->Rodando()) << h->Erros().toStdString();
    h->Sinal(SIGTERM);
    EXPECT_EQ(h->AguardarFim(), 0) << h->Erros().toStdString();
    // The station's log has each command with its cause, one line each, naming the workstation
    // and the line.
    QFile log(h->Arquivo(".local/state/producao_automatizada/station.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList comandos;
    for (const QString& l : QString::fromUtf8(log.readAll()).split('\n'))
        if (l.contains(" pa.cycle: ") && l.contains(" na estação "))
            comandos << l.section(" pa.cycle: ", 1);
    const QString e = "[estação ESTACAO01, linha 1] ";
    EXPECT_EQ(comandos, (QStringList{e + "início (--iniciar) na estação ESTACAO01",
                                     e + "parada (SIGHUP) na estação ESTACAO01",
                                     e + "início (SIGHUP) na estação ESTACAO01",
                                     e + "parada (SIGTERM) na estação ESTACAO01"}))
        << comandos.join('\n').toStdString();
}

TEST_P(EstacaoSemTela, AFailureThatStopsTheStationEndsTheProgramWithAnError) {
    auto h = Iniciar();
    ASSERT_TRUE(h->AguardarSaida(kIniciada)) << h->Erros().toStdString();
    // The table of order items is gone: the box cannot be checked and the cycle ends.
    Executar("alter table ornix_pcp.item_tabela_pcp rename to item_tabela_pcp_fora");
    Enviar({kPrimeira});
    EXPECT_EQ(h->AguardarFim(), 1) << h->Erros().toStdString();
    EXPECT_TRUE(h->Erros().contains("a estação parou sem que fosse pedido"))
        << h->Erros().toStdString();
}

// Another program holds the controller's port: after its retries the unattended station ends with
// an error, so that systemd shows it failed and starts it again, and its log names the port.
TEST_P(EstacaoSemTela, APortItCannotListenOnEndsTheProgramWithAnErrorNamingThePort) {
    QTcpServer outro;
    ASSERT_TRUE(outro.listen(QHostAddress::Any, static_cast<quint16>(porta_)));
    auto h =
        Iniciar({}, {{"PA_CONVEYOR_LISTEN_RETRIES", "1"}, {"PA_CONVEYOR_LISTEN_RETRY_MS", "10"}});
    EXPECT_EQ(h->AguardarFim(), 1) << h->Erros().toStdString();
    EXPECT_TRUE(h->Erros().contains(
        QRegularExpression(QString("pa.link: O servidor do controlador não pode escutar na "
                                   "porta %1 .*desistindo")
                               .arg(porta_))))
        << h->Erros().toStdString();
}

// The unattended start runs the preflight check first and logs what it finds wrong; the station
// starts all the same, as its own messages are the ones that stop it.
TEST_P(EstacaoSemTela, TheStartLogsWhatThePreflightCheckFindsWrong) {
    const int semImpressora = pa::sim::FreeLoopbackPort();
    Executar("update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
             std::to_string(semImpressora) + "'");
    auto h = Iniciar();
    ASSERT_TRUE(h->AguardarSaida(kIniciada)) << h->Erros().toStdString();
    h->Sinal(SIGTERM);
    EXPECT_EQ(h->AguardarFim(), 0) << h->Erros().toStdString();
    const auto falhas = QRegularExpression("(?m)^verificação antes do início: FALHA (.*)$");
    QStringList achadas;
    for (auto it = falhas.globalMatch(h->Erros()); it.hasNext();)
        achadas << it.next().captured(1);
    ASSERT_EQ(achadas.size(), 1) << h->Erros().toStdString();
    EXPECT_TRUE(achadas[0].startsWith("impressora: "));
    EXPECT_TRUE(achadas[0].contains(QString("127.0.0.1:%1").arg(semImpressora)))
        << achadas[0].toStdString();
    EXPECT_FALSE(h->Erros().contains("verificação antes do início: OK"));
}

// The day's figures of a line, read back from the database by a second program once a station
// has recorded its boxes: on stdout, as text and as JSON, for the server's day and another day.
TEST_P(EstacaoSemTela, TheDaysFiguresOfTheLineAreReportedOnStdout) {
    auto h = Iniciar();
    ASSERT_EQ(Enviar({kPrimeira, kPrimeira + 1, 999999, kPrimeira + 2}).size(), 4u);
    h->Sinal(SIGTERM);
    ASSERT_EQ(h->AguardarFim(), 0) << h->Erros().toStdString();
    pa::db::Query soma(pa::db::kDataBase,
                       "select sum(peso) quilos from ornix_pcp.lote_entrada where id_lote_entrada "
                       "in (select id_lote_entrada from ornix_pcp.producao_automatica)");
    soma.open();
    const QString quilos =
        QString::fromStdString(pa::FormatFloat(",0.000", soma.fieldByName("quilos").asFloat()));
    ASSERT_NE(quilos, "0,000");

    const auto resumo = [&](const QStringList& extras) {
        auto r = std::make_unique<Hospedeiro>(
            QStringList{"--resumo", "--linha", "1",
                        erp_->kind() == pa::db::BackendKind::Sqlite ? "--sqlite" : "--postgres",
                        QString::fromStdString(erp_->location())} +
                extras,
            Hospedeiro::Ambiente{.canaisJuntos = false});
        EXPECT_EQ(r->AguardarFim(), 0) << r->Erros().toStdString();
        return r;
    };
    const auto texto = resumo({});
    EXPECT_TRUE(texto->Saida().startsWith("Linha 1, produção de ")) << texto->Saida().toStdString();
    EXPECT_EQ(texto->Numero("caixas gravadas"), 3) << texto->Saida().toStdString();
    EXPECT_TRUE(texto->Saida().contains("quilos: " + quilos + "\n")) << quilos.toStdString();
    EXPECT_EQ(texto->Numero("caixas recusadas"), 1);
    EXPECT_TRUE(texto->Saida().contains(QRegularExpression("(?m)^  ERROR_\\d{4}: 1$")));
    EXPECT_TRUE(texto->Saida().contains(
        QRegularExpression("(?m)^última caixa: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")));
    EXPECT_FALSE(texto->Saida().contains("status: ")) << "the station did not open";

    const auto json = resumo({"--json"});
    const QJsonObject o = QJsonDocument::fromJson(json->Saida().toUtf8()).object();
    EXPECT_EQ(o["caixas_gravadas"].toInt(), 3) << json->Saida().toStdString();
    EXPECT_EQ(o["caixas_recusadas"].toInt(), 1);
    EXPECT_EQ(o["recusas_por_codigo"].toArray().size(), 1);
    // The recording station has just stopped: its boxes are inside the rate's window.
    EXPECT_GT(o["caixas_por_minuto"].toDouble(), 0);

    const auto outroDia = resumo({"--json", "--data", "01/02/2020"});
    const QJsonObject vazio = QJsonDocument::fromJson(outroDia->Saida().toUtf8()).object();
    EXPECT_EQ(vazio["data"].toString(), "2020-02-01") << outroDia->Saida().toStdString();
    EXPECT_EQ(vazio["caixas_gravadas"].toInt(), 0);
    EXPECT_TRUE(vazio["ultima_caixa"].isNull());
}

PA_BOTH_BACKENDS(EstacaoSemTela);

// --verificar on the demo ERP's line 1 (Torfresma) for its workstation ESTACAO01: one line per
// check, the station never started.
class VerificacaoDaEstacao : public pa::test::ErpTest {
  protected:
    void SetUp() override {
        ErpTest::SetUp();
        ApontarImpressora(impressora_.port());
        // Error labels go to the machine's default print queue, which is not the test's.
        Executar("update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0");
        porta_ = pa::sim::FreeLoopbackPort();
    }

    static void Executar(const std::string& sql) {
        pa::db::Query(pa::db::kDataBase, sql).execSQL();
    }
    static void ApontarImpressora(int porta) {
        Executar("update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
                 std::to_string(porta) + "'");
    }

    // The check's exit code; its output in `saida`.
    int Verificar(QString& saida, std::map<QString, QString> variaveis = {}) {
        variaveis.emplace("PA_CONVEYOR_TORFRESMA_PORT", QString::number(porta_));
        variaveis.emplace("ClientName", "ESTACAO01");
        Hospedeiro h({"--verificar", "--linha", "1",
                      erp_->kind() == pa::db::BackendKind::Sqlite ? "--sqlite" : "--postgres",
                      QString::fromStdString(erp_->location())},
                     {.variaveis = variaveis, .canaisJuntos = false});
        const int codigo = h.AguardarFim();
        saida = h.Saida() + h.Erros();
        return codigo;
    }

    // The result of each check, by its name: "OK" or "FALHA".
    static std::map<QString, QString> Resultados(const QString& saida) {
        std::map<QString, QString> r;
        auto it = QRegularExpression("(?m)^(OK|FALHA) +([^:]+): ").globalMatch(saida);
        while (it.hasNext()) {
            const auto m = it.next();
            r[m.captured(2)] = m.captured(1);
        }
        return r;
    }

    QTemporaryDir etiquetas_;
    pa::sim::PrinterSimulator impressora_{etiquetas_.path().toStdString(), 0};
    int porta_ = 0;
};

TEST_P(VerificacaoDaEstacao, EveryCheckPassesWithThePrinterListeningAndThePortFree) {
    QString saida;
    EXPECT_EQ(Verificar(saida), 0) << saida.toStdString();
    const std::map<QString, QString> todos = {{"banco", "OK"},
                                              {"linha", "OK"},
                                              {"empresa do login", "OK"},
                                              {"linhas do login", "OK"},
                                              {"periféricos", "OK"},
                                              {"layouts", "OK"},
                                              {"etiqueta de erro", "OK"},
                                              {"impressora", "OK"},
                                              {"controlador", "OK"}};
    EXPECT_EQ(Resultados(saida), todos) << saida.toStdString();
    EXPECT_TRUE(
        saida.contains(erp_->kind() == pa::db::BackendKind::Sqlite ? "SQLite 3." : "PostgreSQL "))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains("layouts ativos: 1")) << saida.toStdString();
    // Reached, not printed on: one connection, and nothing sent on it.
    ASSERT_TRUE(impressora_.waitForLabels(1, std::chrono::milliseconds(kEspera)));
    ASSERT_EQ(impressora_.labels().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(impressora_.labels().front()), 0u);
}

struct CasoFalha {
    const char* nome;
    const char* verificacao;  // the check that fails
    // Breaks what the check looks at; returns the text its FALHA line must hold.
    std::function<QString(int portaControlador, QTcpServer& outro)> estragar;
    int falhas = 1;  // the checks that fail with it
    std::map<QString, QString> variaveis = {};
};

TEST_P(VerificacaoDaEstacao, EachFaultFailsItsOwnCheckNamingWhatToFix) {
    const int semControlador = pa::sim::FreeLoopbackPort();
    const std::vector<CasoFalha> casos = {
        {"impressora desligada", "impressora",
         [](int, QTcpServer&) {
             const int porta = pa::sim::FreeLoopbackPort();
             ApontarImpressora(porta);
             return QString("127.0.0.1:%1").arg(porta);
         }},
        {"porta do controlador ocupada", "controlador",
         [](int porta, QTcpServer& outro) {
             EXPECT_TRUE(outro.listen(QHostAddress::Any, static_cast<quint16>(porta)));
             return QString("porta %1").arg(porta);
         }},
        {"controlador Aplipack desligado",
         "controlador",
         [semControlador](int, QTcpServer&) {
             Executar(
                 "update ornix_pcp.linha_producao set fornecedor_esteira_automat = "
                 "'Aplipack' where id_linha_producao = 1");
             return QString("127.0.0.1:%1").arg(semControlador);
         },
         1,
         {{"PA_CONVEYOR_APLIPACK_PORT", QString::number(semControlador)}}},
        {"linha que o login não abre", "linhas do login",
         [](int, QTcpServer&) {
             Executar("delete from ornix_pcp.usuario_linha_producao where id_linha_producao = 1");
             return QString("erp_create --estacao ESTACAO01");
         }},
        {"empresa que o login não tem", "empresa do login",
         [](int, QTcpServer&) {
             Executar("delete from ornix.usuario_empresa");
             return QString("ornix.usuario_empresa");
         },
         2},  // without the company the station offers the login no line either
        {"layout inativo", "layouts",
         [](int, QTcpServer&) {
             Executar("update ornix_ven.layout_exp set ativo = 0 where id_layout_exp = 1");
             return QString("o layout 1 está inativo");
         }},
        {"etiqueta de erro sem fila nem layout ativo",
         "etiqueta de erro",
         [](int, QTcpServer&) {
             Executar("update ornix_pcp.linha_producao set imprime_etiqueta_erro = 1");
             Executar("update ornix_ven.layout_exp set ativo = 0 where id_layout_exp = 2");
             return QString("o layout 2 está inativo; o CUPS não tem impressora padrão");
         },
         1,
         // A print server that is not there: no default queue.
         {{"CUPS_SERVER", "/nao/existe/cups.sock"}, {"PRINTER", ""}, {"LPDEST", ""}}},
        {"estação sem periféricos", "periféricos",
         [](int, QTcpServer&) {
             Executar("update ornix_pcp.parametro_balanca set estacao = 'OUTRA'");
             return QString("station/name");
         }},
    };
    for (const CasoFalha& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case on a demo ERP of its own.
        TearDown();
        SetUp();
        QTcpServer outro;
        const QString esperado = c.estragar(porta_, outro);
        QString saida;
        EXPECT_EQ(Verificar(saida, c.variaveis), 1) << saida.toStdString();
        const auto resultados = Resultados(saida);
        EXPECT_EQ(resultados.at("banco"), "OK") << saida.toStdString();
        ASSERT_TRUE(resultados.count(QString::fromUtf8(c.verificacao))) << saida.toStdString();
        EXPECT_EQ(resultados.at(QString::fromUtf8(c.verificacao)), "FALHA") << saida.toStdString();
        const auto linha =
            QRegularExpression("(?m)^FALHA +" +
                               QRegularExpression::escape(QString::fromUtf8(c.verificacao)) +
                               ": (.*)$")
                .match(saida);
        EXPECT_TRUE(linha.captured(1).contains(esperado)) << saida.toStdString();
        // The fault fails its own check alone.
        EXPECT_EQ(saida.count(QRegularExpression("(?m)^FALHA ")), c.falhas) << saida.toStdString();
    }
}

PA_BOTH_BACKENDS(VerificacaoDaEstacao);

TEST(VerificacaoSemBanco, ADatabaseThatDoesNotOpenIsOneFailure) {
    Hospedeiro h({"--verificar", "--linha", "1", "--sqlite", "/nao/existe"}, {});
    EXPECT_EQ(h.AguardarFim(), 1) << h.Saida().toStdString();
    EXPECT_TRUE(h.Saida().contains(QRegularExpression("(?m)^FALHA banco: .*/nao/existe")))
        << h.Saida().toStdString();
}

// A PostgreSQL database without an ERP in it: the host names it and says how to create the ERP,
// before the server's own text.
TEST(EstacaoSemErp, AnEmptyPostgresDatabaseIsNamedWithHowToCreateTheErp) {
    const char* servidor = std::getenv("PA_TEST_PG");
    ASSERT_NE(servidor, nullptr) << "PA_TEST_PG names the test's PostgreSQL server";
    const std::string banco = "pa_vazio_" + std::to_string(getpid());
    const auto executar = [&](const std::string& sql) {
        PGconn* c = PQconnectdb(servidor);
        PGresult* r = PQexec(c, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    };
    executar("CREATE DATABASE " + banco);
    const QString conninfo =
        QString::fromUtf8(servidor) + " dbname=" + QString::fromStdString(banco);
    Hospedeiro h({"--postgres", conninfo, "--linha", "1", "--headless"}, {.canaisJuntos = false});
    EXPECT_EQ(h.AguardarFim(), 1) << h.Erros().toStdString();
    const QString erros = h.Erros();
    const auto m =
        QRegularExpression("station_host: nenhum ERP no banco PostgreSQL " +
                           QString::fromStdString(banco) +
                           " de \\S+ \\(crie um com: erp_create --postgres \"[^\"]*dbname=" +
                           QString::fromStdString(banco) +
                           "\", e --demo para os dados de demonstração\\): ERROR: .*"
                           "ornix\\.ornix_session")
            .match(erros);
    EXPECT_TRUE(m.hasMatch()) << erros.toStdString();
    executar("DROP DATABASE " + banco + " WITH (FORCE)");
}

// The README's section on a station on the plant's PostgreSQL, run as plant IT runs it: its
// commands as they stand (the server, and the login made this test's own), its settings file,
// the service unit's command line, and a box from the line's controller.
class PlantaDoReadme : public ::testing::Test {
  protected:
    // The indented blocks of the section, each a text with its indentation removed.
    static std::vector<std::string> Blocos() {
        QFile arquivo(PA_SOURCE_DIR "/README.md");
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QString readme = QString::fromUtf8(arquivo.readAll());
        const qsizetype inicio = readme.indexOf("## A station on the plant's PostgreSQL");
        const QString secao = readme.mid(inicio, readme.indexOf("\n## ", inicio + 1) - inicio);
        std::vector<std::string> blocos;
        std::string bloco;
        for (const QString& linha : secao.split('\n')) {
            if (linha.startsWith("       ")) {
                bloco += linha.mid(7).toStdString() + "\n";
            } else if (!linha.trimmed().isEmpty() && !bloco.empty()) {
                blocos.push_back(bloco);
                bloco.clear();
            }
        }
        return blocos;
    }

    // The unit's command line for line `linha`, its program from this build.
    static QStringList ComandoDaUnidade(const QString& linha) {
        QFile unidade(PA_SOURCE_DIR "/config/producao-automatizada@.service.in");
        EXPECT_TRUE(unidade.open(QIODevice::ReadOnly));
        const auto m = QRegularExpression("(?m)^ExecStart=\\S+/station_host (.*)$")
                           .match(QString::fromUtf8(unidade.readAll()));
        EXPECT_TRUE(m.hasMatch());
        return m.captured(1).replace("%i", linha).split(' ', Qt::SkipEmptyParts);
    }

    // Runs a block of the README with bash, this build's programs first on the PATH.
    static std::string Executar(const std::string& bloco) {
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", PA_BUILD_DIR "/bin:" + env.value("PATH"));
        bash.setProcessEnvironment(env);
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start("bash", {"-euc", QString::fromStdString(bloco)});
        EXPECT_TRUE(bash.waitForFinished(kEspera));
        const std::string saida = bash.readAll().toStdString();
        EXPECT_EQ(bash.exitCode(), 0) << bloco << saida;
        return saida;
    }

    static std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
        for (size_t p = 0; (p = texto.find(de, p)) != std::string::npos; p += para.size())
            texto.replace(p, de.size(), para);
        return texto;
    }

    void TearDown() override {
        const char* servidor = std::getenv("PA_TEST_PG");
        if (!servidor)
            return;
        PGconn* c = PQconnectdb(servidor);
        PQclear(PQexec(c, ("DROP ROLE IF EXISTS " + login_).c_str()));
        PQfinish(c);
    }

    std::string login_ = "estacao02_" + std::to_string(getpid());  // roles are the server's
};

TEST_F(PlantaDoReadme, ANewLoginAndWorkstationRecordABox) {
    auto erp = std::make_unique<pa::test::FreshErp>(pa::db::BackendKind::Postgres);
    pa::db::Session::instance().attach(pa::db::kDataBase, erp->connection());
    const std::vector<std::string> blocos = Blocos();
    ASSERT_EQ(blocos.size(), 3u);
    const std::string servidor = "\"" + erp->location() + "\"";
    const auto doTeste = [&](const std::string& texto) {
        return Trocar(Trocar(texto, "\"host=erp.fabrica dbname=erp\"", servidor), "estacao02",
                      login_);
    };
    Executar(doTeste(blocos[0]));  // the login
    const std::string passos = Executar(doTeste(blocos[1]));
    EXPECT_NE(passos.find("linha 1 do usuário " +
                          QString::fromStdString(login_).toUpper().toStdString() + ": incluído"),
              std::string::npos)
        << passos;

    // The settings file of the heredoc, pointed at the test's server.
    const std::string& tee = blocos[2];
    const size_t de = tee.find("<<'INI'\n") + 8;
    std::string ini = doTeste(tee.substr(de, tee.find("INI\n", de) - de));
    std::map<std::string, std::string> conexao;
    for (const QString& par : QString::fromStdString(erp->location()).split(' '))
        conexao[par.section('=', 0, 0).toStdString()] =
            par.section('=', 1).remove('\'').toStdString();
    ini = Trocar(
        Trocar(ini, "host=erp.fabrica", "host=" + conexao["host"] + "\nport=" + conexao["port"]),
        "dbname=erp", "dbname=" + conexao["dbname"]);

    // What plant IT checks after the copy: the workstation's printer is the line's.
    QTemporaryDir etiquetas;
    pa::sim::PrinterSimulator impressora(etiquetas.path().toStdString(), 0);
    pa::db::Query(pa::db::kDataBase,
                  "update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
                      std::to_string(impressora.port()) + "' where estacao = 'ESTACAO02'")
        .execSQL();
    pa::db::Query(pa::db::kDataBase,
                  "update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0")
        .execSQL();
    constexpr long kPreEtiqueta = 4200000;
    pa::test::CaixasEsperando(kPreEtiqueta, 1);

    const int porta = pa::sim::FreeLoopbackPort();
    Hospedeiro h(ComandoDaUnidade("1"),
                 {.variaveis = {{"PA_CONVEYOR_TORFRESMA_PORT", QString::number(porta)}},
                  .canaisJuntos = false,
                  .configuracao = ini});
    ASSERT_TRUE(h.AguardarSaida("status: Aguardando a pesagem..."))
        << h.Saida().toStdString() << h.Erros().toStdString();
    pa::sim::TorfresmaConfig config;
    config.port = porta;
    pa::sim::TorfresmaSimulator controlador(config);
    controlador.send({pa::sim::TorfresmaRecord({123456, kPreEtiqueta, 4, 18930})});
    ASSERT_TRUE(controlador.waitUntilIdle(std::chrono::milliseconds(kEspera)));
    const auto trocas = controlador.exchanges();
    ASSERT_EQ(trocas.size(), 1u);
    EXPECT_EQ(trocas[0].replyText(), "200: Transação OK") << h.Erros().toStdString();
    // Recorded by the new login, and its label printed on the workstation's printer.
    pa::db::Query lote(pa::db::kDataBase,
                       "select usuario_criacao from ornix_pcp.producao_automatica "
                       "where id_pre_etiqueta = " +
                           std::to_string(kPreEtiqueta));
    lote.open();
    ASSERT_FALSE(lote.isEmpty());
    EXPECT_EQ(lote.fieldByName("usuario_criacao").asString(),
              QString::fromStdString(login_).toUpper().toStdString());
    // The label itself: the start's check connects to the printer too, sending nothing.
    const auto impressas = impressora.labels();
    EXPECT_TRUE(std::any_of(impressas.begin(), impressas.end(), [](const auto& arquivo) {
        return std::filesystem::file_size(arquivo) > 0;
    }));
    h.Sinal(SIGTERM);
    EXPECT_EQ(h.AguardarFim(), 0) << h.Erros().toStdString();
    pa::db::Session::instance().clear();
}

}  // namespace
