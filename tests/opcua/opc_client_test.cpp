// libwtclient against the Asuan controller simulator: connection, items, a box's handshake read as
// the station reads it, the cache's coherence after a write, waiting for a change, a bridge that
// dies, and the order of the station's stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "opc_client.h"
#include "opcua/client/client.h"
#include "opcua/client/node_script.h"
#include "support/fresh_erp.h"
#include "tests/opcua/bridge_process.h"
#include "tests/opcua/linha_opc.h"
#include "tools/sim/asuan_simulator.h"
#include "tools/sim/free_port.h"

namespace pa::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pa::test::Linha;

const AsuanConfig kPadrao = [] {
    AsuanConfig c;
    c.port = 0;
    return c;
}();

// Why these tests cannot run here, or nothing.
std::optional<std::string> SemNodeOpcua() {
    if (std::system("node --version >/dev/null 2>&1") != 0)
        return "node is not installed (./dev setup installs it)";
    try {
        opcua::NodeScript("client_bridge.js");
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

#define SKIP_SEM_NODE_OPCUA()                   \
    do {                                        \
        if (const auto motivo = SemNodeOpcua()) \
            GTEST_SKIP() << *motivo;            \
    } while (false)

class OpcCliente : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!SemNodeOpcua())
            sim_ = std::make_unique<AsuanSimulator>(kPadrao);
    }
    static void TearDownTestSuite() { sim_.reset(); }
    void SetUp() override { SKIP_SEM_NODE_OPCUA(); }

    static std::unique_ptr<AsuanSimulator> sim_;
};
std::unique_ptr<AsuanSimulator> OpcCliente::sim_;

// A text value longer than an item's value holds is cut, never inside a character: the value
// stays the UTF-8 the server sent, up to the last character that fits.
TEST(OpcClienteValor, ATextTooLongIsCutAtACharacter) {
    const std::string longo = std::string(OPC_TEXT_SIZE - 2, 'a') + "\xc3\xa9\xc3\xa9";
    const auto amostra = opcua::Client::ToSample(
        QJsonObject{{"k", "t"}, {"v", QString::fromStdString(longo)}, {"good", true}});
    EXPECT_EQ(amostra.value.kind, OPC_VALUE_TEXT);
    EXPECT_EQ(std::string(amostra.value.text), std::string(OPC_TEXT_SIZE - 2, 'a'));
    const auto curto = opcua::Client::ToSample(QJsonObject{{"k", "t"}, {"v", "A\u00e9"}});
    EXPECT_EQ(std::string(curto.value.text), "A\xc3\xa9");
}

TEST_F(OpcCliente, ConnectsOrAnswersMinusOneWithoutHanging) {
    {
        Linha linha(*sim_);
        EXPECT_GT(linha.conexao, 0);
        EXPECT_GT(linha.grupo, 0);
    }
    AsuanConfig recusa = kPadrao;
    recusa.rejectSessions = true;
    AsuanSimulator semSessoes(recusa);
    const std::string semServidor =
        "opc.tcp://127.0.0.1:" + std::to_string(sim::FreeLoopbackPort());
    for (const std::string& endpoint :
         {semServidor, semSessoes.endpoint(), std::string("opc.tcp://127.0.0.1:notaport")}) {
        const auto inicio = Clock::now();
        EXPECT_EQ(ConnectOPC("", endpoint.c_str(), -1), -1) << endpoint;
        // Only a hang is caught here: the library gives up within a few seconds.
        EXPECT_LT(Clock::now() - inicio, 60s) << endpoint;
    }
}

TEST_F(OpcCliente, KnowsTheServersItemsAndRefusesOthers) {
    Linha linha(*sim_);
    ASSERT_GT(linha.conexao, 0);
    EXPECT_GT(linha.ack, 0);
    EXPECT_GT(linha.ident, 0);
    for (int32_t item : linha.dados)
        EXPECT_GT(item, 0);
    EXPECT_EQ(AddOPCItem(linha.conexao, linha.grupo, "ns=1;s=Asuan.NaoExiste"), -1);
    EXPECT_EQ(AddOPCItem(linha.conexao, linha.grupo, "ns=0;i=85"), -1);  // the Objects folder
    EXPECT_EQ(AddOPCItem(linha.conexao, linha.grupo + 1000, sim_->config().ackItem.c_str()), -1);

    ASSERT_EQ(NumberOfOPCItems(linha.conexao), 34);
    std::set<std::string> nomes;
    char nome[101];
    for (int32_t i = 0; i < 34; ++i) {
        ASSERT_EQ(GetOPCItemName(linha.conexao, i, nome, sizeof nome), 0);
        nomes.insert(nome);
    }
    EXPECT_TRUE(nomes.count(sim_->config().identItem));
    EXPECT_TRUE(nomes.count(sim_->config().ackItem));
    EXPECT_TRUE(nomes.count(sim_->config().dataItem + "[31]"));
    EXPECT_NE(GetOPCItemName(linha.conexao, 34, nome, sizeof nome), 0);
}

TEST_F(OpcCliente, ReadsEachBoxAsTheStationDoesBufferedOrNot) {
    const std::vector<std::string> registros = {
        "0000010010001234501R1R04%18000g",    // 31 characters: the last data item empty
        "001",                                // codes 48 48 49, then 29 empty items skipped
        "00000100100012345\xE7\xE3R1R04%9g",  // Latin-1 characters
    };
    for (bool buffer : {true, false}) {
        Linha linha(*sim_, buffer);
        ASSERT_GT(linha.conexao, 0);
        const size_t antes = sim_->exchanges().size();
        sim_->send(registros);
        for (const std::string& esperado : registros) {
            const auto lida = linha.proximaCaixa();
            EXPECT_EQ(lida.erro, "") << buffer;
            EXPECT_EQ(lida.registro, esperado) << buffer;
            // Taken at the "0": the identifier is "0" at once, for a buffered reader too.
            EXPECT_EQ(linha.ler(linha.ident), "0");
            EXPECT_EQ(linha.lerCaixa().registro, "");
        }
        ASSERT_TRUE(sim_->waitUntilIdle(20s));
        const auto trocas = sim_->exchanges();
        ASSERT_EQ(trocas.size(), antes + registros.size());
        for (size_t i = 0; i < registros.size(); ++i)
            EXPECT_EQ(trocas[antes + i].record, registros[i]);
    }
}

TEST_F(OpcCliente, ValuesComeWithQualityAndTime) {
    Linha linha(*sim_);
    ASSERT_GT(linha.conexao, 0);
    ASSERT_TRUE(linha.escrever(linha.ack, "0"));
    OpcValue v{};
    OpcFileTime hora = 0;
    int32_t qualidade = 0;
    ASSERT_EQ(ReadOPCItem(linha.conexao, linha.grupo, linha.ack, &v, &hora, &qualidade), 0);
    EXPECT_EQ(v.kind, OPC_VALUE_TEXT);
    EXPECT_STREQ(v.text, "0");
    EXPECT_EQ(qualidade, OPC_QUALITY_GOOD);
    double data = 0;
    ASSERT_EQ(ConvertFileTimeToVBDate(&hora, &data), 0);
    // The write's own time: today as days since 1899-12-30.
    const double hoje = std::chrono::duration<double, std::ratio<86400>>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count() +
                        25569.0;
    EXPECT_NEAR(data, hoje, 1.0 / 24);

    const OpcFileTime referencias[] = {0, 94353120000000000ULL,
                                       94353120000000000ULL + 432000000000ULL};
    const double esperadas[] = {-109205.0, 0.0, 0.5};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(ConvertFileTimeToVBDate(&referencias[i], &data), 0);
        EXPECT_DOUBLE_EQ(data, esperadas[i]);
    }
}

TEST_F(OpcCliente, NoBoxIsReadTwiceAcrossQuickBoxes) {
    Linha linha(*sim_);
    ASSERT_GT(linha.conexao, 0);
    std::vector<std::string> registros;
    for (int i = 0; i < 50; ++i)
        registros.push_back(AsuanRecord({100100, 1000 + i, 4, 18000 + i}));
    sim_->send(registros);
    std::vector<std::string> lidos;
    for (size_t i = 0; i < registros.size(); ++i) {
        const auto lida = linha.proximaCaixa();
        ASSERT_EQ(lida.erro, "") << i;
        lidos.push_back(lida.registro);
    }
    EXPECT_EQ(lidos, registros);
    ASSERT_TRUE(sim_->waitUntilIdle(20s));
    ASSERT_TRUE(linha.escrever(linha.ack, "1"));
    // Nothing more offered: the 51st turn finds the identifier "0".
    EXPECT_EQ(linha.ler(linha.ident), "0");
    EXPECT_TRUE(linha.escrever(linha.ack, "0"));
}

TEST_F(OpcCliente, WaitReportsTheIdentifiersChangeOrItsTimeout) {
    Linha linha(*sim_);
    ASSERT_GT(linha.conexao, 0);
    ASSERT_TRUE(linha.escrever(linha.ack, "1"));
    ASSERT_EQ(linha.ler(linha.ident), "0");
    EXPECT_EQ(WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 300), 0);
    sim_->send({"001"});
    EXPECT_EQ(WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 20000), 1);
    EXPECT_EQ(linha.lerCaixa().registro, "001");
    ASSERT_TRUE(linha.escrever(linha.ack, "0"));
    EXPECT_EQ(WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident + 1000, 10), -1);
}

pid_t Ponte() {
    return pa::test::BridgeOf();
}

// Waits until the process `pid` (not a child of ours) has ended.
bool Terminou(pid_t pid, std::chrono::milliseconds limite) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd espera{fd, POLLIN, 0};
    const bool terminou = poll(&espera, 1, static_cast<int>(limite.count())) == 1;
    close(fd);
    return terminou;
}

TEST_F(OpcCliente, ABridgeThatDiesFailsEveryCallWithoutHanging) {
    auto linha = std::make_unique<Linha>(*sim_);
    ASSERT_GT(linha->conexao, 0);
    const pid_t ponte = Ponte();
    ASSERT_GT(ponte, 0);
    ASSERT_EQ(linha->ler(linha->ident), "0");
    ASSERT_EQ(kill(ponte, SIGKILL), 0);
    EXPECT_EQ(WaitOPCItemChange(linha->conexao, linha->grupo, linha->ident, 20000), -1);
    EXPECT_EQ(linha->ler(linha->ident), std::nullopt);
    EXPECT_FALSE(linha->escrever(linha->ack, "1"));
    EXPECT_EQ(AddOPCItem(linha->conexao, linha->grupo, sim_->config().ackItem.c_str()), -1);
    EXPECT_EQ(NumberOfOPCItems(linha->conexao), 0);
    EXPECT_NE(RemoveOPCItem(linha->conexao, linha->grupo, linha->ack), 0);
    EXPECT_NE(RemoveOPCGroup(linha->conexao, linha->grupo), 0);
    EXPECT_NE(DisconnectOPC(linha->conexao), 0);
    linha->conexao = -1;
    // The next connection starts a bridge of its own.
    Linha outra(*sim_);
    EXPECT_GT(outra.conexao, 0);
    EXPECT_NE(Ponte(), ponte);
}

TEST_F(OpcCliente, TheStationsStopLeavesTheServerWithoutSessionAndBridge) {
    const int antes = sim_->sessions();
    auto linha = std::make_unique<Linha>(*sim_);
    ASSERT_GT(linha->conexao, 0);
    ASSERT_TRUE(sim_->waitForSessions(antes + 1, 20s));
    // The stop: acknowledge "0", every item removed, the group, then the connection.
    EXPECT_TRUE(linha->escrever(linha->ack, "0"));
    for (int32_t item : linha->dados)
        EXPECT_EQ(RemoveOPCItem(linha->conexao, linha->grupo, item), 0);
    EXPECT_EQ(RemoveOPCItem(linha->conexao, linha->grupo, linha->ack), 0);
    EXPECT_EQ(RemoveOPCItem(linha->conexao, linha->grupo, linha->ident), 0);
    EXPECT_NE(RemoveOPCItem(linha->conexao, linha->grupo, linha->ident), 0);  // already removed
    EXPECT_EQ(RemoveOPCGroup(linha->conexao, linha->grupo), 0);
    EXPECT_EQ(DisconnectOPC(linha->conexao), 0);
    linha->conexao = -1;
    EXPECT_TRUE(sim_->waitForSessions(antes, 20s));
    EXPECT_EQ(Ponte(), -1);  // the last connection closed, the bridge has ended and been reaped
}

// The simulator misbehaving: a data item missing, another holding "4A".
TEST(OpcClienteControladorDefeituoso, AMissingItemIsRefusedAndANonIntegerReadAsText) {
    SKIP_SEM_NODE_OPCUA();
    AsuanConfig config = kPadrao;
    config.missingItem = config.dataItem + "[31]";
    config.badDataItem = 2;
    AsuanSimulator sim(config);
    Linha linha(sim);
    ASSERT_GT(linha.conexao, 0);
    EXPECT_EQ(linha.dados[31], -1);
    EXPECT_GT(linha.dados[30], 0);
    linha.dados.pop_back();
    sim.send({"0012"});
    const auto lida = linha.proximaCaixa();
    EXPECT_EQ(lida.registro, "00");
    EXPECT_EQ(lida.erro, "não inteiro: 4A");
    OpcValue v{};
    ASSERT_EQ(ReadOPCItem(linha.conexao, linha.grupo, linha.dados[2], &v, nullptr, nullptr), 0);
    EXPECT_EQ(v.kind, OPC_VALUE_TEXT);
    EXPECT_STREQ(v.text, "4A");

    AsuanConfig semIdent = kPadrao;
    semIdent.missingItem = semIdent.identItem;
    AsuanSimulator semIdentificador(semIdent);
    Linha outra(semIdentificador);
    ASSERT_GT(outra.conexao, 0);
    EXPECT_EQ(outra.ident, -1);
}

// The controller gone mid-session: the cached values are not the server's any more.
TEST(OpcClienteControladorDefeituoso, AServerThatGoesAwayFailsTheReads) {
    SKIP_SEM_NODE_OPCUA();
    auto sim = std::make_unique<AsuanSimulator>(kPadrao);
    Linha linha(*sim);
    ASSERT_GT(linha.conexao, 0);
    ASSERT_EQ(linha.ler(linha.ident), "0");
    sim.reset();
    EXPECT_EQ(WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 60000), -1);
    EXPECT_EQ(linha.ler(linha.ident), std::nullopt);
    EXPECT_FALSE(linha.escrever(linha.ack, "1"));
}

TEST(SimuladorAsuan, ThePauseHoldsTheNextBoxAfterTheAcknowledge) {
    SKIP_SEM_NODE_OPCUA();
    AsuanConfig config = kPadrao;
    config.pauseMs = 400;
    AsuanSimulator sim(config);
    Linha linha(sim);
    ASSERT_GT(linha.conexao, 0);
    sim.send({"001", "002"});
    EXPECT_EQ(linha.proximaCaixa().registro, "001");
    ASSERT_TRUE(linha.escrever(linha.ack, "1"));
    // The "1" is confirmed and the group read back: the next box is not there yet.
    EXPECT_EQ(linha.ler(linha.ident), "0");
    EXPECT_EQ(WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 20000), 1);
    EXPECT_EQ(linha.lerCaixa().registro, "002");
    ASSERT_TRUE(linha.escrever(linha.ack, "0"));
    ASSERT_TRUE(sim.waitUntilIdle(20s));
    EXPECT_EQ(sim.boxesTaken(), 2);
    for (const AsuanExchange& troca : sim.exchanges())
        EXPECT_GT(troca.latency.count(), 0);
}

// Runs sim_asuan on a free port with `opcoes`, takes `registros` from it as the station does, and
// gives its output once it has ended; `codigo` its exit code (-1: it could not be run).
std::string RodarSimAsuan(const std::string& opcoes, const std::vector<std::string>& registros,
                          int& codigo) {
    const int porta = sim::FreeLoopbackPort();
    const std::string endpoint = "opc.tcp://127.0.0.1:" + std::to_string(porta);
    const std::string comando =
        std::string(PA_SIM_ASUAN) + " --port " + std::to_string(porta) + " " + opcoes;
    codigo = -1;
    FILE* programa = popen(comando.c_str(), "r");
    if (!programa)
        return "";
    std::string saida;
    char texto[512];
    // Its first line says where it listens; then the station takes the boxes.
    if (fgets(texto, sizeof texto, programa))
        saida += texto;
    EXPECT_NE(saida.find("listening on " + endpoint), std::string::npos) << saida;
    {
        Linha linha(endpoint, kPadrao);
        for (const std::string& registro : registros)
            EXPECT_EQ(linha.proximaCaixa().registro, registro) << saida;
    }
    while (fgets(texto, sizeof texto, programa))
        saida += texto;
    codigo = pclose(programa);
    return saida;
}

TEST(SimuladorAsuan, TheProgramServesItsRecordsAndEndsWhenAllAreTaken) {
    SKIP_SEM_NODE_OPCUA();
    int codigo = 0;
    const std::string saida = RodarSimAsuan("--record 001 --record 0012", {"001", "0012"}, codigo);
    EXPECT_EQ(codigo, 0) << saida;
    EXPECT_NE(saida.find("0012 taken"), std::string::npos) << saida;
    EXPECT_NE(saida.find("boxes 2, taken 2"), std::string::npos) << saida;
}

// A host that ends without disconnecting takes its bridge along: unloaded at its exit, or killed.
TEST_F(OpcCliente, TheBridgeEndsWithItsHost) {
    for (const char* modo : {"exit", "wait"}) {
        const std::string comando =
            std::string(PA_OPC_HOST) + " " + PA_WTCLIENT + " " + sim_->endpoint() + " " + modo;
        FILE* host = popen(comando.c_str(), "r");
        ASSERT_NE(host, nullptr);
        char texto[64] = "";
        ASSERT_NE(fgets(texto, sizeof texto, host), nullptr) << modo;
        const pid_t ponte = std::atoi(texto);
        ASSERT_GT(ponte, 0) << modo;
        if (std::string(modo) == "wait") {
            // The host is the shell's child, the bridge the host's.
            const pid_t pai = [&] {
                std::ifstream stat("/proc/" + std::to_string(ponte) + "/stat");
                std::string pid, nome, estado;
                pid_t ppid = 0;
                stat >> pid >> nome >> estado >> ppid;
                return ppid;
            }();
            ASSERT_GT(pai, 0);
            ASSERT_EQ(kill(pai, SIGKILL), 0);
            pclose(host);
            EXPECT_TRUE(Terminou(ponte, 20s)) << "the bridge outlived its killed host";
        } else {
            EXPECT_EQ(pclose(host), 0);
            // Reaped by the library as it was unloaded, before the host ended.
            EXPECT_NE(kill(ponte, 0), 0);
        }
    }
}

using ProgramaAsuanComErp = pa::test::ErpTest;

// sim_asuan offers the boxes of a line's pre-labels, read from the ERP on either backend.
TEST_P(ProgramaAsuanComErp, OffersTheLinesPreLabels) {
    SKIP_SEM_NODE_OPCUA();
    const std::string banco =
        (GetParam() == db::BackendKind::Sqlite ? "--sqlite '" : "--postgres '") + erp_->location() +
        "' --line 2 --tare-g 500";
    int codigo = 0;
    const std::string saida = RodarSimAsuan(
        banco, {"0003002000002234501R1R01%15500g", "0003002000002234502R1R01%15500g"}, codigo);
    EXPECT_EQ(codigo, 0) << saida;
    EXPECT_NE(saida.find("boxes 2, taken 2"), std::string::npos) << saida;
}

PA_BOTH_BACKENDS(ProgramaAsuanComErp);

// Without node-opcua's modules, or without node itself: -1 and one line that says which.
TEST(OpcClienteSemNode, ConnectAnswersMinusOneWithOneLineSayingWhatIsMissing) {
    const std::filesystem::path vazia =
        std::filesystem::temp_directory_path() / ("wtclient-vazia-" + std::to_string(getpid()));
    std::filesystem::create_directories(vazia);
    const std::string modulos = opcua::OpcuaFolder().string();
    const std::string caminho = getenv("PATH") ? getenv("PATH") : "";
    const struct {
        const char* pastaOpcua;
        const char* path;
        const char* falta;
    } casos[] = {
        {vazia.c_str(), caminho.c_str(), "node_modules"},
        {modulos.c_str(), vazia.c_str(), "node"},
    };
    for (const auto& caso : casos) {
        setenv("PA_OPCUA_DIR", caso.pastaOpcua, 1);
        setenv("PATH", caso.path, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ConnectOPC("", "opc.tcp://127.0.0.1:4840", -1), -1) << caso.falta;
        const std::string saida = testing::internal::GetCapturedStderr();
        EXPECT_NE(saida.find(caso.falta), std::string::npos) << saida;
        EXPECT_EQ(std::count(saida.begin(), saida.end(), '\n'), 1) << saida;
    }
    setenv("PATH", caminho.c_str(), 1);
    unsetenv("PA_OPCUA_DIR");
    std::filesystem::remove_all(vazia);
}

}  // namespace
}  // namespace pa::sim
