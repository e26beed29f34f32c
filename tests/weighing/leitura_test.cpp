// Reading a weight: the generic reader, and scales simulated on a serial line and over TCP.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>

#include "platform/packet_splitter.h"
#include "tests/platform/pty_pair.h"
#include "tests/weighing/portas_fixture.h"
#include "tools/sim/scale_simulator.h"
#include "weighing/leitura_generica.h"
#include "weighing/portas.h"

namespace pa::weighing {
namespace {

using FixedLayout = sim::FixedFrameLayout;

// The parser set up for the simulator's fixed frames; `semInicio`: the frame arrives without its
// start character.
void ConfigurarParaQuadroFixo(TBalanca& b, bool semInicio) {
    // With the start character missing every field sits one place earlier, so both positions move
    // left by one; the length, decimals and stable character stay as the simulator's frame sets
    // them.
    const int16_t desvio = semInicio ? 1 : 0;
    b.Opcoes().PosicaoCaracterEstabilizacao = FixedLayout::stabilityPosition - desvio;
    b.Opcoes().CaracterPesoEstavel = FixedLayout::stableCharacter;
    b.Opcoes().PosicaoInicioPeso = FixedLayout::weightPosition - desvio;
    b.Opcoes().TamanhoPeso = FixedLayout::weightLength;
    b.Opcoes().CasasDecimaisPeso = FixedLayout::decimals;
    b.Opcoes().UtilizaEstabilizacaoBalanca = 1;
}

// Each test reads frames from the simulator's fixed layout, fed straight in as text, with no port
// involved.
class LeituraGenerica : public ::testing::Test {
  protected:
    void SetUp() override {
        // The comma separator is set for the whole process and decides how the weight reads as
        // text ("1,25"), so the saved settings are put back in TearDown and other tests don't
        // inherit it.
        salvo_ = formatSettings();
        formatSettings().decimalSeparator = ',';
        ConfigurarParaQuadroFixo(leitor_.objBalanca, false);
        // Without an active weighing LeituraGenerica gives nothing, as the first test shows, so
        // every other test needs this.
        leitor_.pesagemAtiva = true;
    }
    void TearDown() override { formatSettings() = salvo_; }

    LeitorPesoGenerico leitor_;
    FormatSettings salvo_;
};

TEST_F(LeituraGenerica, WithoutAWeighingInProgressGivesNothingAndLeavesTheWeight) {
    leitor_.pesagemAtiva = false;
    leitor_.Peso_Gravar = 7.5;
    // The frame is ignored: the text is empty, and neither the weight to record nor the parser's
    // weight changes.
    EXPECT_EQ(leitor_.LeituraGenerica(sim::FixedFrame(1.25, true)), "");
    EXPECT_EQ(leitor_.Peso_Gravar, 7.5);
    EXPECT_EQ(leitor_.objBalanca.Peso(), 0);
}

TEST_F(LeituraGenerica, WeightAsTextAndWeightToRecord) {
    EXPECT_EQ(leitor_.LeituraGenerica(sim::FixedFrame(1.25, true)), "1,25");
    EXPECT_EQ(leitor_.Peso_Gravar, 1.25);
    // An unstable frame still gives its weight as text; only the stability flag tells it apart.
    EXPECT_EQ(leitor_.LeituraGenerica(sim::FixedFrame(12.345, false)), "12,345");
    EXPECT_FALSE(leitor_.objBalanca.PesoEstavel());
}

TEST_F(LeituraGenerica, ARejectedFrameGivesThePreviousWeightNotEmpty) {
    // With the buffer size set to the frame length, the odd frame below is rejected.
    leitor_.objBalanca.Opcoes().TamanhoBuffer = FixedLayout::length;
    EXPECT_EQ(leitor_.LeituraGenerica(sim::FixedFrame(2.5, true)), "2,5");
    // The literal is split so the hex escape ends after "\x02"; written as one, "\x02E" would read
    // E as a third hex digit.
    EXPECT_EQ(leitor_.LeituraGenerica("\x02"
                                      "E 00009.999"),
              "2,5");
    EXPECT_FALSE(leitor_.objBalanca.StringProcessada());
    // After the rejection the previous text and the weight to record both stay at 2.5 rather than
    // clearing.
    EXPECT_EQ(leitor_.Peso_Gravar, 2.5);
}

TEST_F(LeituraGenerica, TheWaitBeforeEachFrame) {
    // TempoEspera is waited before the frame is parsed, so the call lasts at least 50 ms; the
    // steady clock keeps wall-clock changes out of the measure.
    leitor_.parametroPeriferico.TempoEspera = 50;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(leitor_.LeituraGenerica(sim::FixedFrame(1.25, true)), "1,25");
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(50));
}

class BalancaSimulada : public ::testing::Test {
  protected:
    test::EstacaoIsolada estacao_;
};

TEST_F(BalancaSimulada, ASerialScaleReadFromTheSimulator) {
    pa::test::PtyPair pty;
    estacao_.mapear("COM4", pty.a());
    sim::ScaleConfig config;
    config.serialDevice = pty.b();
    config.weightsKg = {3.75};
    config.intervalMs = 20;
    sim::ScaleSimulator simulador(config);

    platform::SerialPort porta;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = "COM4";
    p.serialBalanca.BitsSegundos = 9600;
    ASSERT_TRUE(ConfigurarPortaBalanca(&porta, p));
    // The serial frames end with CR LF: cut there, the start character stays in the frame.
    platform::PacketSplitter quadros;
    // The splitter cuts at CR LF and drops it, so the packet is the frame less its last two
    // characters, hence the buffer size set below.
    quadros.setPort(&porta);
    quadros.setStopString("\r\n");
    TBalanca balanca;
    ConfigurarParaQuadroFixo(balanca, false);
    balanca.Opcoes().TamanhoBuffer = FixedLayout::length - 2;
    QObject::connect(&quadros, &platform::PacketSplitter::packet,
                     [&](const std::string& q) { balanca.processarString(q); });
    // qWaitFor runs the event loop, which delivers the simulator's bytes to the splitter, for up
    // to 5 s until one frame is accepted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return balanca.StringProcessada(); }, 5000));
    EXPECT_EQ(balanca.Peso(), 3.75);
    EXPECT_TRUE(balanca.PesoEstavel());
    FecharPorta(&porta);
}

TEST_F(BalancaSimulada, ATcpScaleReadFromTheSimulator) {
    sim::ScaleConfig config;
    config.weightsKg = {1.25};
    config.intervalMs = 20;
    std::unique_ptr<sim::ScaleSimulator> simulador;
    // The port found free can be taken before the simulator binds it, and the constructor then
    // throws, so a new port is tried up to 20 times.
    for (int tentativa = 0; !simulador && tentativa < 20; ++tentativa) {
        config.tcpPort = test::EstacaoIsolada::portaTcpLivre();
        try {
            simulador = std::make_unique<sim::ScaleSimulator>(config);
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_TRUE(simulador);

    platform::TcpClient cliente;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = "127.0.0.1";
    p.balancaIpPorta = static_cast<int16_t>(simulador->tcpPort());
    // For a TCP client the call returns false even when the host answers; the connection is
    // confirmed by VerificarConexaoSocket, which must raise no warning.
    EXPECT_FALSE(ConfigurarPortaBalanca(&cliente, p));
    ASSERT_TRUE(VerificarConexaoSocket(cliente));
    EXPECT_TRUE(estacao_.mensagens.list().empty());

    TBalanca balanca;
    // geraStringLeitura leaves the start character out of the frame it builds, as the check on
    // substr(1) shows, so the positions are shifted and the buffer is one shorter.
    ConfigurarParaQuadroFixo(balanca, true);
    balanca.Opcoes().TamanhoBuffer = FixedLayout::length - 1;
    balanca.Opcoes().CaracterInicioString = sim::kStx;
    std::string quadro;
    QObject::connect(&cliente, &platform::TcpClient::dataReceived, [&](const std::string& pedaco) {
        // quadro is cleared for each chunk, so an empty result marks a chunk that completed no
        // frame and nothing is parsed.
        quadro.clear();
        balanca.geraStringLeitura(pedaco, quadro);
        if (!quadro.empty())
            balanca.processarString(quadro);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return balanca.StringProcessada(); }, 5000));
    EXPECT_EQ(quadro, sim::FixedFrame(1.25, true).substr(1));
    EXPECT_EQ(balanca.Peso(), 1.25);
    EXPECT_TRUE(balanca.PesoEstavel());
    FecharPorta(&cliente);
    EXPECT_FALSE(cliente.isActive());
}

}  // namespace
}  // namespace pa::weighing
