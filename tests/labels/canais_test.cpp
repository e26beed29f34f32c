// Print channels for real: files, a raw TCP printer (the simulator) and a private CUPS queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "labels/canais_arquivo.h"
#include "labels/desvio_impressao.h"
#include "labels/impressao_exportacao.h"
#include "labels/parametros_etiqueta.h"
#include "labels/porta_impressora.h"
#include "tests/common/temp_dir.h"
#include "tests/labels/cups/cups_teste.h"
#include "tests/platform/recorded_messages.h"
#include "tools/sim/printer_simulator.h"

namespace pa::labels {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Members are built in declaration order and destroyed in reverse, so the working folder is saved
// before `pasta` exists and is restored last. Tests may change folder or fail an ASSERT and still
// leave the process where it started.
class Canais : public ::testing::Test {
  protected:
    // Tests that open relative names work inside the test folder, then leave it.
    struct PastaAtual {
        // This is captured when the fixture is constructed, before any test body can call
        // `current_path` with the test folder.
        std::filesystem::path anterior = std::filesystem::current_path();
        // This runs on every exit from a test, including an ASSERT that returns early, so a later
        // test never resolves relative port names such as `tsprn` or `prn` inside another test's
        // folder.
        ~PastaAtual() { std::filesystem::current_path(anterior); }
    } pastaAtual;
    test::TempDir pasta;
    test::RecordedMessages mensagens;
    // As a run that waits for its messages shows them.
    const AvisoOperador avisar = [](const std::string& texto, int fonte, bool som) {
        // The text, font size and sound flag are passed on unchanged, so the checks on `fontSize`
        // and `errorSound` see exactly what the channel chose.
        platform::operatorMessages().showLarge(texto, fonte, som);
    };
};

// The table shows that only a host with a port from 1 to 65535 counts as a network name. A path
// before the colon (`/tmp/a:9100`), a non-number, or a port out of range all make the name a file
// or device.
TEST(EnderecoDePorta, TellsNetworkNamesFromFileNames) {
    struct Caso {
        const char* nome;
        bool rede;
        const char* host;
        int porta;
    } casos[] = {
        {"127.0.0.1:9100", true, "127.0.0.1", 9100},
        {"tcp://zebra.local:6101", true, "zebra.local", 6101},
        {"/dev/usb/lp0", false, "", 0},
        {"LPT1", false, "", 0},
        {"C:\\etiqueta.txt", false, "", 0},
        {"/tmp/a:9100", false, "", 0},
        {"zebra:abc", false, "", 0},
        {"zebra:65535", true, "zebra", 65535},
        // No TCP port: neither an address nor a number a socket could take as another port.
        {"zebra:0", false, "", 0},
        {"zebra:-1", false, "", 0},
        {"zebra:70000", false, "", 0},
        {"tcp://zebra:65536", false, "", 0},
    };
    for (const auto& c : casos) {
        // A fresh address for each case keeps a host or port from an earlier case from passing a
        // later check.
        EnderecoRede e;
        EXPECT_EQ(LerEnderecoRede(c.nome, e), c.rede) << c.nome;
        // Host and port are only compared when the name was accepted, since nothing is expected of
        // `e` after a rejection.
        if (c.rede) {
            EXPECT_EQ(e.host, c.host);
            EXPECT_EQ(e.porta, c.porta);
        }
    }
}

// Runs of one box in one folder at once (lines of one PC, the two backends of a test): each gets
// a file of its own at once, the first the box's own name.
TEST(ArquivoEtiqueta, RunsSharingAFolderEachCreateAFileOfTheirOwn) {
    const test::TempDir pasta;
    const std::string prefixo = pasta.path().string() + "/";
    // That is 8 threads of 40 calls, so 320 names must come back, all different.
    constexpr int kThreads = 8, kPorThread = 40;
    std::vector<std::vector<std::string>> nomes(kThreads);
    std::vector<std::thread> threads;
    for (auto& meus : nomes)
        threads.emplace_back([&prefixo, &meus] {
            for (int i = 0; i < kPorThread; ++i)
                meus.push_back(CriarArquivoEtiqueta(prefixo, "000123"));
        });
    // All threads are joined before the vectors are read. Without this, the set would be built
    // from lists that are still growing.
    for (auto& t : threads)
        t.join();
    std::set<std::string> distintos;
    for (const auto& meus : nomes)
        distintos.insert(meus.begin(), meus.end());
    // Any two calls that returned the same name would shrink the set below 320.
    EXPECT_EQ(distintos.size(), size_t{kThreads * kPorThread});
    // Exactly one of the 320 calls gets the box's bare name; every other name only extends it.
    EXPECT_TRUE(distintos.count(prefixo + "etiqueta_000123"));
    for (const auto& nome : distintos) {
        EXPECT_TRUE(nome.starts_with(prefixo + "etiqueta_000123")) << nome;
        // A name alone is not enough: each one must already exist as a file, so no other run can
        // take it.
        EXPECT_TRUE(std::filesystem::is_regular_file(nome)) << nome;
    }
}

TEST_F(Canais, EnviarParaPortaWritesTheUtf8TextWithCrLfToAFile) {
    const auto arquivo = pasta.path() / "porta";
    EnviarParaPorta("^XA^FDAçúcar^FS^XZ", arquivo.string());
    EXPECT_EQ(ReadFile(arquivo), "^XA^FDAçúcar^FS^XZ\r\n");
    // The port file still holds the previous label afterwards, which proves the file was not even
    // opened for writing.
    EnviarParaPorta(" \r\n\t ", arquivo.string());  // blank: nothing opened, nothing truncated
    EXPECT_EQ(ReadFile(arquivo), "^XA^FDAçúcar^FS^XZ\r\n");
}

TEST_F(Canais, EnviarParaPortaTakesTheLabelToANetworkPrinter) {
    // The simulator is given port 0, and the real port is read back through `port()`, so parallel
    // test runs do not collide.
    sim::PrinterSimulator impressora(pasta.path() / "recebidas", 0);
    EnviarParaPorta("^XA^XZ", "127.0.0.1:" + std::to_string(impressora.port()));
    // Delivery over TCP is asynchronous. The wait is an ASSERT so that `at(0)` is never reached on
    // an empty list.
    ASSERT_TRUE(impressora.waitForLabels(1, 10s));
    EXPECT_EQ(ReadFile(impressora.labels().at(0)), "^XA^XZ\r\n");
}

TEST_F(Canais, EnviarParaPortaFailsWithThePortsMessage) {
    // The two destinations are a file in a folder that does not exist and a loopback TCP port. The
    // message must name each destination exactly as it was given.
    for (const std::string& porta :
         {(pasta.path() / "sem" / "pasta").string(), std::string("127.0.0.1:1")}) {
        try {
            EnviarParaPorta("^XA^XZ", porta);
            // This line is reached only if no exception was thrown.
            ADD_FAILURE() << porta;
        } catch (const ErroEtiqueta& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Problemas ao abrir conexão com a porta " + porta + " da impressora !");
        }
    }
}

TEST_F(Canais, TsprnGoesToTheDefaultPrinterAndLowerCaseTsprnIsAFile) {
    auto& cups = test::CupsTeste::instancia();
    // The CUPS output builds up across tests, because `instancia` returns one shared queue. Only
    // the bytes past `antes` belong to this test.
    const size_t antes = cups.Impresso().size();
    EnviarParaPorta("^XA^FDpadrao^FS^XZ", "TSPRN");
    EXPECT_THAT(cups.AguardarImpresso(antes + 1, 20s).substr(antes),
                HasSubstr("^XA^FDpadrao^FS^XZ\r\n"));
    const auto minusculo = pasta.path() / "tsprn";
    // The lower-case name is resolved against the working folder. The fixture's `PastaAtual` moves
    // it back after the test.
    std::filesystem::current_path(pasta.path());
    EnviarParaPorta("x", "tsprn");
    EXPECT_EQ(ReadFile(minusculo), "x\r\n");
}

// A label file sent to a port: its lines joined with their Latin-1 bytes kept, nothing for an
// empty file, a failure without a message for an absent one, and the operator told when the port
// does not open.
TEST_F(Canais, AFileSentToAPortArrivesWithItsLinesJoined) {
    // The destination lies inside the test folder, so the first case checks what a real port file
    // would receive.
    const std::string porta = (pasta.path() / "porta").string();
    const std::string semPorta = (pasta.path() / "sem" / "porta").string();
    const struct {
        const char* nome;
        std::optional<std::string> conteudo;  // no file when absent
        std::string porta;
        bool enviado;
        std::optional<std::string> recebido;  // the port file is not created when absent
        std::vector<std::string> avisos;
    } casos[] = {
        {"linhas",
         "^XA\r\n^FO10,10^FDCarne\xe9^FS\r\n^XZ\r\n",
         porta,
         true,
         "^XA^FO10,10^FDCarne\xe9^FS^XZ\r\n",
         {}},
        {"vazio", "", porta, true, std::nullopt, {}},
        {"ausente", std::nullopt, porta, false, std::nullopt, {}},
        {"porta que não abre",
         "^XA^XZ\r\n",
         semPorta,
         false,
         std::nullopt,
         {"Problemas ao abrir a porta " + semPorta + " da impressora !"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The port file is deleted before each case, so "not created" can be told apart from an
        // earlier case's output.
        std::filesystem::remove(porta);
        mensagens.clear();
        // The absent case points at a name that is never written.
        const std::string arquivo = c.conteudo ? pasta.write("etq", *c.conteudo).string()
                                               : (pasta.path() / "nao_existe").string();
        // The result is true for a sent or empty file. It is false, with no message, for a missing
        // file, and false with a large message when the port fails.
        EXPECT_EQ(EnviarArquivoPorta(arquivo, c.porta, avisar), c.enviado);
        if (c.recebido)
            EXPECT_EQ(ReadFile(porta), *c.recebido);
        else
            EXPECT_FALSE(std::filesystem::exists(porta));
        EXPECT_EQ(mensagens.largeTexts(), c.avisos);
        // Every operator message from this channel must use font 20 with the error sound.
        for (const auto& m : mensagens.large()) {
            EXPECT_EQ(m.fontSize, 20);
            EXPECT_TRUE(m.errorSound);
        }
    }
}

TEST_F(Canais, PrnPrintsOnTheDefaultAndLowerCasePrnIsAFile) {
    auto& cups = test::CupsTeste::instancia();
    const auto arquivo = pasta.write("etq", "L1\r\nL2\r\n");
    const size_t antes = cups.Impresso().size();
    EXPECT_TRUE(EnviarArquivoPorta(arquivo.string(), "PRN", avisar));
    // The wait asks for 6 new bytes, which is the length of `L1L2\r\n`: the two lines joined plus
    // one CRLF.
    EXPECT_THAT(cups.AguardarImpresso(antes + 6, 20s).substr(antes), HasSubstr("L1L2\r\n"));
    std::filesystem::current_path(pasta.path());
    EXPECT_TRUE(EnviarArquivoPorta(arquivo.string(), "prn", avisar));
    EXPECT_EQ(ReadFile(pasta.path() / "prn"), "L1L2\r\n");
}

TEST_F(Canais, TheSpoolerSendsTheBytesUnchanged) {
    auto& cups = test::CupsTeste::instancia();
    const std::string bytes = "^XA\r\n^FD\xe7\xe3o^FS\r\n^XZ\r\n";
    const auto arquivo = pasta.write("etq", bytes);
    const size_t antes = cups.Impresso().size();
    // An empty queue name prints on the default queue, and 0 means success. Unlike
    // `EnviarArquivoPorta`, the spooler keeps the inner CRLFs and the Latin-1 bytes as they are.
    EXPECT_EQ(EnviarArquivoSpool(arquivo.string(), "", avisar), 0);
    EXPECT_EQ(cups.AguardarImpresso(antes + bytes.size(), 20s).substr(antes), bytes);
    EXPECT_TRUE(mensagens.large().empty());
}

// While labels are diverted, every channel hands its bytes over, as its printer would have
// received them, and no port, printer or queue is used; afterwards they go to their ports again.
TEST_F(Canais, DivertedLabelsReachNoPrinterAndArriveWhole) {
    auto& cups = test::CupsTeste::instancia();
    sim::PrinterSimulator rede(pasta.path() / "recebidas", 0);
    const std::string porta = (pasta.path() / "porta").string();
    const std::string enderecoRede = "127.0.0.1:" + std::to_string(rede.port());
    const auto arquivo = pasta.write("etq", "^XA\r\n^FD\xe7\xe3o^FS\r\n^XZ\r\n");
    // The queue size is noted before diverting, so the check at the end can prove nothing reached
    // CUPS.
    const size_t naFila = cups.Impresso().size();
    std::vector<std::pair<std::string, std::string>> recebidas;
    {
        // The diversion lasts only for this block; once `desvio` is destroyed, channels use their
        // real destinations again.
        DesvioImpressao desvio([&](const std::string& impressora, std::string_view bytes) {
            recebidas.emplace_back(impressora, bytes);
        });
        // A second diversion while one is active throws `logic_error`, so only one receiver ever
        // gets the bytes.
        EXPECT_THROW(DesvioImpressao([](const std::string&, std::string_view) {}),
                     std::logic_error);
        EnviarParaPorta("^XA^FDa^FS^XZ", porta);
        EnviarParaPorta("^XA^FDb^FS^XZ", enderecoRede);
        EnviarParaPorta("^XA^FDc^FS^XZ", "TSPRN");
        EXPECT_TRUE(EnviarArquivoPorta(arquivo.string(), porta, avisar));
        // Even a queue that does not exist returns 0 while diverted, because no queue is looked
        // up.
        EXPECT_EQ(EnviarArquivoSpool(arquivo.string(), "fila_que_nao_existe", avisar), 0);
    }
    using Recebida = std::pair<std::string, std::string>;
    EXPECT_THAT(recebidas,
                ElementsAre(Recebida{porta, "^XA^FDa^FS^XZ\r\n"},
                            Recebida{enderecoRede, "^XA^FDb^FS^XZ\r\n"},
                            Recebida{"TSPRN", "^XA^FDc^FS^XZ\r\n"},
                            Recebida{porta, "^XA^FD\xe7\xe3o^FS^XZ\r\n"},
                            Recebida{"fila_que_nao_existe", "^XA\r\n^FD\xe7\xe3o^FS\r\n^XZ\r\n"}));
    EXPECT_TRUE(mensagens.large().empty());
    EXPECT_FALSE(std::filesystem::exists(porta));
    EXPECT_TRUE(rede.labels().empty());
    EXPECT_EQ(cups.Impresso().size(), naFila);
    // After the block ends, the same port is written for real again.
    EnviarParaPorta("^XA^XZ", porta);
    EXPECT_EQ(ReadFile(porta), "^XA^XZ\r\n");
}

TEST_F(Canais, SpoolerFailuresAreReportedToTheOperator) {
    // The call only makes sure the shared CUPS instance is up; its result is not needed.
    test::CupsTeste::instancia();
    const auto arquivo = pasta.write("etq", "x");
    // An unknown queue and a missing file each give a non-zero result and one message, in this
    // order.
    EXPECT_NE(EnviarArquivoSpool(arquivo.string(), "fila_que_nao_existe", avisar), 0);
    EXPECT_NE(EnviarArquivoSpool((pasta.path() / "ausente").string(), "", avisar), 0);
    const auto textos = mensagens.largeTexts();
    // This is an ASSERT so that indexing the two texts below cannot go out of range.
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_THAT(textos[0], ::testing::StartsWith("Impressora Padrão não localizada !\rCaso não "
                                                 "exista impressora Padrão Instale uma"));
    EXPECT_THAT(textos[0], ::testing::EndsWith("a porta \"LPT1\"!"));
    EXPECT_THAT(textos[1],
                ::testing::StartsWith("Problemas ao transferir dados da impressão para "
                                      "fila de Impressão!\r\rCódigo Técnico do Erro => "));
    // The transfer failure uses font 9, unlike the font 20 used for port failures.
    EXPECT_EQ(mensagens.large()[1].fontSize, 9);
}

}  // namespace
}  // namespace pa::labels
