// Finding the scale among the workstation's serial ports and recording it, on both backends.
#include "weighing/deteccao_porta.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/query.h"
#include "support/fresh_erp.h"
#include "tests/platform/pty_pair.h"
#include "tests/weighing/portas_fixture.h"
#include "tools/sim/scale_simulator.h"
#include "weighing/portas.h"

namespace pa::weighing {
namespace {

// COM1 to COM7 are pseudo-terminals, silent unless the simulated scale is on one, COM8 to COM20
// lead to no device; the scale item 9101 says COM3.
class Deteccao : public pa::test::ErpTest {
  protected:
    void SetUp() override {
        ErpTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int n = 8; n <= 20; ++n)
            estacao_.mapear("COM" + std::to_string(n), estacao_.inexistente());
        Executar(
            "INSERT INTO ORNIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, "
            "ESTACAO) VALUES (9001, 77, 'ESTACAO-TESTE')");
        Executar(
            "INSERT INTO ORNIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, "
            "ID_PARAMETRO_BALANCA, PADRAO, PORTA, DETECTAR_PORTA_SERIAL) VALUES (9101, 9001, 1, "
            "'COM3', 1)");
        Reiniciar();
    }
    // Fresh silent ports COM1 to COM7, no scale, the item's port COM3 and detection asked for.
    void Reiniciar() {
        simulador_.reset();
        ptys_.clear();
        for (int n = 1; n <= 7; ++n) {
            ptys_.push_back(std::make_unique<pa::test::PtyPair>());
            estacao_.mapear("COM" + std::to_string(n), ptys_.back()->a());
        }
        Executar(
            "UPDATE ORNIX_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = 'COM3' "
            "WHERE ID_PARAMETRO_BALANCA_ITEM = 9101");
        parametro_ = {};
        parametro_.Parametrizado = true;
        parametro_.PortaComunicacao = "COM3";
        parametro_.detectar_porta_serial = 1;
        parametro_.id_parametro_balanca_item = 9101;
    }
    void TearDown() override {
        simulador_.reset();
        ptys_.clear();
        ErpTest::TearDown();
    }
    static void Executar(const std::string& sql) {
        db::Query q(db::kDataBase, sql);
        q.execSQL();
    }
    static std::string PortaGravada() {
        db::Query q(db::kDataBase,
                    "SELECT PORTA FROM ORNIX_PCP.PARAMETRO_BALANCA_ITEM "
                    "WHERE ID_PARAMETRO_BALANCA_ITEM = 9101");
        q.open();
        return q.fieldByName("PORTA").asString();
    }
    void balancaEm(int com) {
        sim::ScaleConfig config;
        config.serialDevice = ptys_[com - 1]->b();
        config.intervalMs = 20;
        simulador_ = std::make_unique<sim::ScaleSimulator>(config);
    }

    test::EstacaoIsolada estacao_;
    std::vector<std::unique_ptr<pa::test::PtyPair>> ptys_;
    std::unique_ptr<sim::ScaleSimulator> simulador_;
    TParametrizacaoPeriferico parametro_;
};

// Where the scale answers, which port the search starts on and whether it is asked for: the port
// the scale ends on, and what the scale item keeps.
TEST_P(Deteccao, TheScalesPortIsFoundAndStored) {
    const std::string semBalanca =
        "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
        "Estação de Trabalho!!";
    struct Caso {
        const char* nome;
        const char* preparo;  // run first when not null
        int balanca;          // the COM the scale answers on; 0: no scale
        int inicioFora;  // the search starts on this pseudo-terminal, outside the list; 0: COM3
        bool detectar;
        std::optional<std::string> portaFinal;
        std::optional<bool> aberta;
        std::string gravada;
        std::optional<std::vector<std::string>> avisos;
    };
    const Caso casos[] = {
        {"balança no COM7", nullptr, 7, 0, true, "COM7", true, "COM7", std::vector<std::string>{}},
        {"balança na porta configurada",
         "UPDATE ORNIX_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = 'com3' "
         "WHERE ID_PARAMETRO_BALANCA_ITEM = 9101",
         3, 0, true, "COM3", std::nullopt, "com3", std::nullopt},
        {"porta atual fora da lista", nullptr, 5, 5, true, std::nullopt, std::nullopt, "COM3",
         std::nullopt},
        {"sem balança", nullptr, 0, 0, true, "COM20", false, "COM3",
         std::vector<std::string>{semBalanca}},
        {"sem pedido de detecção", nullptr, 7, 0, false, std::nullopt, false, "COM3", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Reiniciar();
        const size_t avisosAntes = estacao_.mensagens.list().size();
        if (c.preparo)
            Executar(c.preparo);
        if (c.balanca)
            balancaEm(c.balanca);
        parametro_.detectar_porta_serial = c.detectar ? 1 : 0;
        platform::SerialPort porta;
        porta.setPortName(c.inicioFora ? ptys_[c.inicioFora - 1]->a() : "COM3");
        DetectarPortaSerialBalanca(parametro_, porta);
        if (c.portaFinal)
            EXPECT_EQ(porta.portName(), *c.portaFinal);
        if (c.aberta)
            EXPECT_EQ(porta.isOpen(), *c.aberta);
        EXPECT_EQ(PortaGravada(), c.gravada);
        if (c.avisos) {
            const auto lista = estacao_.mensagens.list();
            std::vector<std::string> novos;
            for (size_t i = avisosAntes; i < lista.size(); ++i) {
                novos.push_back(lista[i].text);
                EXPECT_EQ(lista[i].kind, platform::MessageKind::Warning);
            }
            EXPECT_EQ(novos, *c.avisos);
        }
    }
}

TEST_P(Deteccao, StoringABlankPortStoresNothing) {
    GravarPortaSerialBalanca(parametro_, "   ");
    EXPECT_EQ(PortaGravada(), "COM3");
    GravarPortaSerialBalanca(parametro_, "com11");
    EXPECT_EQ(PortaGravada(), "COM11");
}

PA_BOTH_BACKENDS(Deteccao);

}  // namespace
}  // namespace pa::weighing
