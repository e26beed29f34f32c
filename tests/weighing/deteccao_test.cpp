// Finding the scale among the workstation's serial ports and recording it, on both backends.
#include "weighing/deteccao_porta.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/query.h"
#include "support/fresh_erp.h"
#include "tests/platform/pty_pair.h"
#include "tests/weighing/portas_fixture.h"
#include "tools/sim/scale_simulator.h"
#include "weighing/portas.h"

namespace pa::weighing {
namespace {

// COM1 to COM6 are silent pseudo-terminals, COM7 has the simulated scale, COM8 to COM20 lead to
// no device; the scale item 9101 says COM3.
class Deteccao : public pa::test::ErpTest {
  protected:
    void SetUp() override {
        ErpTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int n = 1; n <= 7; ++n) {
            ptys_.push_back(std::make_unique<pa::test::PtyPair>());
            estacao_.mapear("COM" + std::to_string(n), ptys_.back()->a());
        }
        for (int n = 8; n <= 20; ++n)
            estacao_.mapear("COM" + std::to_string(n), estacao_.inexistente());
        Executar(
            "INSERT INTO ORNIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, "
            "ESTACAO) VALUES (9001, 77, 'ESTACAO-TESTE')");
        Executar(
            "INSERT INTO ORNIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, "
            "ID_PARAMETRO_BALANCA, PADRAO, PORTA, DETECTAR_PORTA_SERIAL) VALUES (9101, 9001, 1, "
            "'COM3', 1)");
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
    std::vector<std::string> avisos() const {
        std::vector<std::string> textos;
        for (const auto& m : estacao_.mensagens.list())
            textos.push_back(m.text);
        return textos;
    }

    test::EstacaoIsolada estacao_;
    std::vector<std::unique_ptr<pa::test::PtyPair>> ptys_;
    std::unique_ptr<sim::ScaleSimulator> simulador_;
    TParametrizacaoPeriferico parametro_;
};

TEST_P(Deteccao, AScaleOnCom7IsStoredInTheDatabase) {
    balancaEm(7);
    platform::SerialPort porta;
    porta.setPortName("COM3");
    DetectarPortaSerialBalanca(parametro_, porta);
    EXPECT_EQ(porta.portName(), "COM7");
    EXPECT_TRUE(porta.isOpen());
    EXPECT_EQ(PortaGravada(), "COM7");
    EXPECT_TRUE(avisos().empty());
}

TEST_P(Deteccao, AScaleOnTheConfiguredPortStoresNothing) {
    Executar(
        "UPDATE ORNIX_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = 'com3' "
        "WHERE ID_PARAMETRO_BALANCA_ITEM = 9101");
    balancaEm(3);
    platform::SerialPort porta;
    porta.setPortName("COM3");
    DetectarPortaSerialBalanca(parametro_, porta);
    EXPECT_EQ(porta.portName(), "COM3");
    EXPECT_EQ(PortaGravada(), "com3");
}

TEST_P(Deteccao, TheCurrentPortOutsideTheListThatAnswers) {
    balancaEm(5);
    platform::SerialPort porta;
    porta.setPortName(ptys_[4]->a());
    DetectarPortaSerialBalanca(parametro_, porta);
    EXPECT_EQ(PortaGravada(), "COM3");
}

TEST_P(Deteccao, WithoutAScaleWarnsOnceAndStoresNothing) {
    platform::SerialPort porta;
    porta.setPortName("COM3");
    DetectarPortaSerialBalanca(parametro_, porta);
    EXPECT_EQ(avisos(),
              std::vector<std::string>{"Atenção! Balança não localizada! Verifique se a Balança "
                                       "está ligada e conectada na Estação de Trabalho!!"});
    EXPECT_EQ(estacao_.mensagens.list().at(0).kind, platform::MessageKind::Warning);
    EXPECT_EQ(porta.portName(), "COM20");
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(PortaGravada(), "COM3");
}

TEST_P(Deteccao, WithoutADetectionRequestNothingIsTested) {
    balancaEm(7);
    parametro_.detectar_porta_serial = 0;
    platform::SerialPort porta;
    porta.setPortName("COM3");
    DetectarPortaSerialBalanca(parametro_, porta);
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(PortaGravada(), "COM3");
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
