// An Asuan line end to end: the station reads its boxes over OPC from the controller simulator,
// through the OPC client library, and answers on the acknowledge item.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include "estacao_e2e.h"
#include "production/mensagens_erro.h"
#include "tests/e2e/opc_memoria.h"
#include "tools/sim/asuan_simulator.h"
#include "tools/sim/pre_label_boxes.h"

namespace pa::test {
namespace {

class AsuanE2E : public EstacaoE2E {
  protected:
    void TearDown() override {
        Parar();
        janela_.reset();
        controlador_.reset();
        EstacaoE2E::TearDown();
    }
    // The OPC client library the station loads (setting opc/client_library).
    void Biblioteca(const std::string& arquivo) {
        std::ofstream(isolada_.pasta() + "/station.ini", std::ios::app)
            << "[opc]\nclient_library=" << arquivo << "\n";
        ReloadSettings();
    }
    // The controller simulator, and the workstation's server item pointing at it.
    void Controlador(sim::AsuanConfig config = {}) {
        config.port = 0;
        try {
            controlador_ = std::make_unique<sim::AsuanSimulator>(std::move(config));
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no OPC UA controller simulator here: " << e.what();
        }
        Executar("UPDATE ornix_pcp.parametro_balanca SET plc_tag_server = '" +
                 controlador_->endpoint() + "'");
    }
    // The line's pending boxes as the controller publishes them.
    static std::vector<std::string> RegistrosAsuan() {
        std::vector<std::string> registros;
        for (const sim::BoxReading& caixa : sim::BoxesFromPreLabels({.line = 3}))
            registros.push_back(sim::AsuanRecord(caixa));
        return registros;
    }
    // The preparation failed: the station stays stopped with these records.
    void NaoIniciou(const std::vector<std::string>& esperados) {
        EXPECT_FALSE(janela_->Executando());
        EXPECT_EQ(Registros(), esperados);
        EXPECT_EQ(controlador_ ? controlador_->sessions() : 0, 0);
    }
    // The production records' lines, in order.
    static std::vector<std::string> LinhasRegistros() {
        return Coluna(
            "select id_linha_producao from ornix_pcp.producao_automatica"
            " order by id_producao_automatica");
    }

    std::unique_ptr<sim::AsuanSimulator> controlador_;
};

// Without its library the line cannot start: one ERROR_9994 row on the line, the connection
// fails silently (no library to refuse it), and each of the 34 items leaves an ERROR_9996 row
// with no line yet.
TEST_P(AsuanE2E, AMissingLibraryLeavesOneTagRowAndOneRowPerItemAndTheStationStopped) {
    Biblioteca("libnao_existe.so");
    Iniciar(kLinhaAsuan);
    EXPECT_FALSE(janela_->Executando());
    std::vector<std::string> esperados(35, production::kErro9996);
    esperados[0] = production::kErro9994;
    EXPECT_EQ(Registros(), esperados);
    std::vector<std::string> linhas(35, "0");
    linhas[0] = "3";
    EXPECT_EQ(LinhasRegistros(), linhas);
    EXPECT_TRUE(isolada_.mensagens.list().empty());
    EXPECT_EQ(ciclosCriados_, 1);
}

// A dozen boxes leave the rows, the entry lots and the labels they leave on a Torfresma line;
// while no box is offered (identifier "0") the station records nothing.
TEST_P(AsuanE2E, ADozenBoxesLeaveTheirRecordsAndLabels) {
    Controlador();
    Biblioteca(PA_OPC_CLIENT_LIBRARY);
    Iniciar(kLinhaAsuan);
    ASSERT_TRUE(janela_->Executando());
    ASSERT_TRUE(controlador_->waitForSessions(1, std::chrono::seconds(30)));
    EXPECT_TRUE(Registros().empty());

    const std::vector<std::string> registros = RegistrosAsuan();
    ASSERT_EQ(registros.size(), 12u);
    controlador_->send(registros);
    ASSERT_TRUE(controlador_->waitUntilIdle(std::chrono::seconds(120)));
    ASSERT_TRUE(Ate([&] { return Registros().size() >= registros.size(); }));
    EXPECT_EQ(Registros(), std::vector<std::string>(12, "Gerado Lote Entrada"));
    EXPECT_EQ(LotesEntrada(), 12u);
    std::vector<std::string> tomados;
    for (const sim::AsuanExchange& e : controlador_->exchanges())
        tomados.push_back(e.record);
    EXPECT_EQ(tomados, registros);  // each box once, in order
    EXPECT_EQ(Coluna("select string_plc from ornix_pcp.producao_automatica"
                     " order by id_producao_automatica"),
              registros);
    EXPECT_TRUE(impressora_->waitForLabels(12, std::chrono::seconds(30)));
    EXPECT_TRUE(janela_->Executando());
}

// The controller's character codes are its 8-bit text, as a Torfresma controller's bytes: 233 is
// "é", and a code 0, which no database text holds, is "?" in a record kept whole; the box is
// recorded.
TEST_P(AsuanE2E, CharacterCodesAreLatin1AndANulBecomesAQuestionMark) {
    Controlador();
    Biblioteca(PA_OPC_CLIENT_LIBRARY);
    Iniciar(kLinhaAsuan);
    ASSERT_TRUE(janela_->Executando());
    std::string registro = RegistrosAsuan().at(0);
    ASSERT_EQ(registro.substr(21, 1), "R");  // character 22, not read
    ASSERT_EQ(registro.substr(24, 1), "%");  // character 25, the separator
    std::string esperado = registro;
    registro[21] = '\xe9';
    registro[24] = '\0';
    esperado.replace(24, 1, "?");
    esperado.replace(21, 1, "\xc3\xa9");
    controlador_->send({registro});
    ASSERT_TRUE(Ate([&] { return !Registros().empty(); }));
    EXPECT_EQ(Registros(), std::vector<std::string>{"Gerado Lote Entrada"});
    EXPECT_EQ(Coluna("select string_plc from ornix_pcp.producao_automatica"),
              std::vector<std::string>{esperado});
    EXPECT_EQ(LotesEntrada(), 1u);
    EXPECT_TRUE(janela_->Executando());
}

// The acknowledge item: "1" while the station waits, and "0" on the stop before the station
// closes its session.
TEST_P(AsuanE2E, StoppingWritesTheAcknowledgeZeroBeforeTheConnectionCloses) {
    Controlador();
    Biblioteca(PA_OPC_CLIENT_LIBRARY);
    Iniciar(kLinhaAsuan);
    ASSERT_TRUE(janela_->Executando());
    const auto contem = [&](const std::string& evento) {
        const auto h = controlador_->history();
        return std::find(h.begin(), h.end(), evento) != h.end();
    };
    ASSERT_TRUE(Ate([&] { return contem("ack 1"); }));
    Parar();
    ASSERT_TRUE(Ate([&] { return contem("sessions 0"); }));
    const auto h = controlador_->history();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[h.size() - 2], "ack 0");
    EXPECT_EQ(h.back(), "sessions 0");
}

// A data item that holds no character code: the box's ERROR_9997 row, and the line runs on.
TEST_P(AsuanE2E, ADataItemThatIsNoCharacterCodeLeavesAnError9997Row) {
    sim::AsuanConfig config;
    config.badDataItem = 5;
    Controlador(config);
    Biblioteca(PA_OPC_CLIENT_LIBRARY);
    Iniciar(kLinhaAsuan);
    ASSERT_TRUE(janela_->Executando());
    controlador_->send({RegistrosAsuan().at(0)});
    ASSERT_TRUE(Ate([&] { return Registros().size() >= 2; }));
    for (const std::string& r : Registros())
        EXPECT_EQ(r, production::kErro9997);
    EXPECT_EQ(LotesEntrada(), 0u);
    EXPECT_TRUE(janela_->Executando());
}

// No server to talk to: the ERROR_9995 warning, one ERROR_9996 row per item, no start.
TEST_P(AsuanE2E, WithoutAServerTheStationWarnsAndStaysStopped) {
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
    };
    const std::vector<Caso> casos = {
        {"no tag parameters for the workstation",
         [] {
             Executar(
                 "UPDATE ornix_pcp.parametro_balanca SET plc_tag_server = NULL, "
                 "plc_tag_identificador = NULL, plc_tag_read_item1 = NULL, "
                 "plc_tag_write_item1 = NULL");
         }},
        {"a server that takes no session",
         [this] {
             sim::AsuanConfig config;
             config.rejectSessions = true;
             Controlador(config);
         }},
    };
    Biblioteca(PA_OPC_CLIENT_LIBRARY);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Executar("DELETE FROM ornix_pcp.producao_automatica");
        isolada_.mensagens.clear();
        caso.preparar();
        if (IsSkipped())
            return;
        Iniciar(kLinhaAsuan);
        NaoIniciou(std::vector<std::string>(34, production::kErro9996));
        const auto mensagens = isolada_.mensagens.list();
        ASSERT_EQ(mensagens.size(), 1u);
        EXPECT_EQ(mensagens[0].kind, platform::MessageKind::Warning);
        EXPECT_EQ(mensagens[0].caption, ".:: Advertência ::.");
        EXPECT_EQ(mensagens[0].text, production::kErro9995);
        janela_.reset();
        controlador_.reset();
    }
}

// An item the server does not have: its ERROR_9996 row with no line, and no start.
TEST_P(AsuanE2E, AnItemTheServerLacksKeepsTheStationStopped) {
    sim::AsuanConfig config;
    config.missingItem = "ns=1;s=Asuan.Dados[7]";
    Controlador(config);
    Biblioteca(PA_OPC_CLIENT_LIBRARY);
    Iniciar(kLinhaAsuan);
    NaoIniciou({production::kErro9996});
    EXPECT_EQ(LinhasRegistros(), std::vector<std::string>{"0"});
    EXPECT_TRUE(isolada_.mensagens.list().empty());
}

// The controller offers a box (identifier "1") whose data items hold no character, and leaves it
// so: each turn waits for the items to change before it reads them again, so the identifier is
// never read twice without a wait between the two.
TEST_P(AsuanE2E, ABoxOfferedWithoutCharactersIsWaitedOnNotReadAgainAtOnce) {
    void* memoria = dlopen(PA_OPC_MEMORIA, RTLD_NOW);  // the one the station loads
    ASSERT_NE(memoria, nullptr) << dlerror();
    const auto definir =
        reinterpret_cast<decltype(&OpcMemoriaDefinir)>(dlsym(memoria, "OpcMemoriaDefinir"));
    const auto contagens =
        reinterpret_cast<decltype(&OpcMemoriaContagens)>(dlsym(memoria, "OpcMemoriaContagens"));
    ASSERT_TRUE(definir && contagens);
    Executar(
        "UPDATE ornix_pcp.parametro_balanca SET plc_tag_server = 'memoria', "
        "plc_tag_identificador = 'Ident', plc_tag_read_item1 = 'Dados', "
        "plc_tag_write_item1 = 'Ack'");
    definir("Ident", "1");
    Biblioteca(PA_OPC_MEMORIA);
    Iniciar(kLinhaAsuan);
    ASSERT_TRUE(janela_->Executando());
    int64_t leituras = 0, esperas = 0;
    ASSERT_TRUE(Ate([&] {
        contagens("Ident", &leituras, &esperas);
        return leituras >= 6;
    }));
    EXPECT_GE(esperas, leituras - 1);
    EXPECT_TRUE(Registros().empty());
    EXPECT_TRUE(janela_->Executando());
}

PA_BOTH_BACKENDS(AsuanE2E);

}  // namespace
}  // namespace pa::test
