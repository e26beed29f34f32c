// Configuring, checking and closing the scale's and the reader's ports on real pseudo-terminals.
#include "weighing/portas.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <fstream>
#include <functional>

#include "common/ini_file.h"
#include "platform/operator_messages.h"
#include "tests/platform/pty_pair.h"
#include "tests/weighing/portas_fixture.h"
#include "tools/sim/scale_simulator.h"
#include "weighing/rotinas.h"

namespace pa::weighing {
namespace {

using platform::FlowControl;
using platform::MessageKind;
using platform::Parity;
using platform::SerialPort;
using platform::StopBits;
using platform::TcpClient;

// The warning for COM9, which the fixture maps to a path with no device.
const std::string kAvisoCom9 =
    "Porta de Comunicação parametrizada \"COM9\" não existe ou está indisponível.";
const std::string kAvisoDispositivo =
    "Dispositivo desconhecido.\rEntre em contato com o suporte técnico!";

class Portas : public ::testing::Test {
  protected:
    void SetUp() override {
        // COM5 and COM6 are the two ends of one pseudo-terminal pair, so bytes written on one
        // arrive on the other.
        estacao_.mapear("COM5", pty_.a());
        estacao_.mapear("COM6", pty_.b());
        estacao_.mapear("COM9", estacao_.inexistente());
    }
    static TParametrizacaoPeriferico Balanca(const std::string& porta) {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = porta;
        return p;
    }
    // Requires exactly one recorded message, a warning with the fixed caption and the given text.
    void esperarAviso(const std::string& texto) {
        const auto lista = estacao_.mensagens.list();
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(lista[0].kind, MessageKind::Warning);
        EXPECT_EQ(lista[0].caption, ".:: Advertência ::.");
        EXPECT_EQ(lista[0].text, texto);
    }

    test::EstacaoIsolada estacao_;
    pa::test::PtyPair pty_;
};

struct CasoSerial {
    int32_t baud;
    int32_t bits;
    double parada;
    TParidadePeriferico paridade;
    TControleFluxo fluxo;
    int baudEsperado;
    int bitsEsperados;
    StopBits paradaEsperada;
    Parity paridadeEsperada;
    FlowControl fluxoEsperado;
};

TEST_F(Portas, TheScalesSettingsFromTheTable) {
    using enum TParidadePeriferico;
    using enum TControleFluxo;
    // Baud 4000 falls back to 9600, 9 and 0 data bits fall back to 8; stop bits 1.0 and 1.5 map
    // directly, while 2.0, 0 and 1.2 all give two; the other values pass through.
    const CasoSerial casos[] = {
        {19200, 7, 1.0, ppNenhum, cfNenhum, 19200, 7, StopBits::One, Parity::None,
         FlowControl::None},
        {4000, 9, 1.5, ppPar, cfHardware, 9600, 8, StopBits::OneAndHalf, Parity::Even,
         FlowControl::Hardware},
        {110, 5, 2.0, ppImpar, cfSoftware, 110, 5, StopBits::Two, Parity::Odd,
         FlowControl::Software},
        {256000, 6, 0, ppMarca, cfNenhum, 256000, 6, StopBits::Two, Parity::Mark,
         FlowControl::None},
        {57600, 0, 1.2, ppEspaco, cfNenhum, 57600, 8, StopBits::Two, Parity::Space,
         FlowControl::None},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.baud);
        SerialPort porta;
        auto p = Balanca("COM5");
        p.serialBalanca.BitsSegundos = c.baud;
        p.serialBalanca.BitsDados = c.bits;
        p.serialBalanca.BitsParada = c.parada;
        p.serialBalanca.Paridade = c.paridade;
        p.serialBalanca.ControleFluxo = c.fluxo;
        EXPECT_TRUE(ConfigurarPortaBalanca(&porta, p));
        EXPECT_TRUE(porta.isOpen());
        EXPECT_EQ(porta.portName(), "COM5");
        EXPECT_EQ(porta.baudRate(), c.baudEsperado);
        EXPECT_EQ(porta.dataBits(), c.bitsEsperados);
        EXPECT_EQ(porta.stopBits(), c.paradaEsperada);
        EXPECT_EQ(porta.parity(), c.paridadeEsperada);
        EXPECT_EQ(porta.flowControl(), c.fluxoEsperado);
        FecharPorta(&porta);
    }
    // A successful configuration raises no warning at all.
    EXPECT_TRUE(estacao_.mensagens.list().empty());
}

TEST_F(Portas, TheReaderTakesOnly2400To38400) {
    // Reader rates outside 2400 to 38400 fall back to 9600; both ends of the range are kept.
    for (const auto& [baud, esperado] : std::vector<std::pair<int, int>>{
             {57600, 9600}, {38400, 38400}, {2400, 2400}, {1200, 9600}}) {
        SCOPED_TRACE(baud);
        SerialPort porta;
        platform::PacketSplitter pacote;
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacaoLeitor = "COM5";
        p.serialLeitor.BitsSegundos = baud;
        EXPECT_TRUE(ConfigurarPortaLeitor(&porta, pacote, p));
        EXPECT_EQ(porta.baudRate(), esperado);
        FecharPorta(&porta);
    }
}

// A scale or reader port that does not open: one warning, and the station goes on without it.
TEST_F(Portas, APortThatDoesNotOpenWarnsAndTheStationGoesOnWithoutTheDevice) {
    // Opening the device COM5 points to makes the port busy; it is closed after each case and the
    // messages cleared, so each case is checked on its own single warning.
    SerialPort dona;  // holds COM5 for the busy case
    dona.setPortName(pty_.a());
    const struct {
        const char* nome;
        bool ocupada;
        std::function<bool(SerialPort&)> configurar;
        std::string aviso;
    } casos[] = {
        {"balança inexistente", false,
         [](SerialPort& porta) { return ConfigurarPortaBalanca(&porta, Balanca("COM9")); },
         kAvisoCom9},
        {"balança ocupada", true,
         [](SerialPort& porta) { return ConfigurarPortaBalanca(&porta, Balanca("COM5")); },
         "Porta de Comunicação parametrizada \"COM5\" não existe ou está indisponível."},
        {"leitor inexistente", false,
         [](SerialPort& porta) {
             platform::PacketSplitter pacote;
             TParametrizacaoPeriferico p;
             p.Parametrizado = true;
             p.PortaComunicacaoLeitor = "COM9";
             return ConfigurarPortaLeitor(&porta, pacote, p);
         },
         kAvisoCom9},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ocupada)
            dona.open();
        SerialPort porta;
        // A failed open returns false and leaves the port closed rather than throwing.
        EXPECT_FALSE(c.configurar(porta));
        EXPECT_FALSE(porta.isOpen());
        esperarAviso(c.aviso);
        dona.close();
        estacao_.mensagens.clear();
    }
}

TEST_F(Portas, AnUnknownComponentWarns) {
    QObject outro;
    platform::PacketSplitter pacote;
    // A plain QObject is neither a serial port nor a TCP client; each call returns false and adds
    // its own warning, two in all.
    EXPECT_FALSE(ConfigurarPortaBalanca(&outro, Balanca("COM5")));
    EXPECT_FALSE(ConfigurarPortaLeitor(&outro, pacote, Balanca("COM5")));
    const auto lista = estacao_.mensagens.list();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].text, kAvisoDispositivo);
    EXPECT_EQ(lista[1].text, kAvisoDispositivo);
    EXPECT_EQ(lista[1].caption, ".:: Advertência ::.");
}

TEST_F(Portas, ClosingStoresPortIniAndWithoutParametersReopensWithIt) {
    {
        SerialPort balanca, leitor;
        // The object names become the section names in PORT.INI.
        balanca.setObjectName("ComPortBalanca");
        leitor.setObjectName("ComPortLeitor");
        auto p = Balanca("COM5");
        p.serialBalanca.BitsSegundos = 19200;
        p.serialBalanca.Paridade = TParidadePeriferico::ppPar;
        ASSERT_TRUE(ConfigurarPortaBalanca(&balanca, p));
        platform::PacketSplitter pacote;
        p.PortaComunicacaoLeitor = "COM6";
        p.serialLeitor.BitsSegundos = 4800;
        ASSERT_TRUE(ConfigurarPortaLeitor(&leitor, pacote, p));
        // Closing writes each port's settings to PORT.INI in the temporary folder, which the
        // fixture pointed at its own work folder.
        FecharPorta(&balanca);
        FecharPorta(&leitor);
        EXPECT_FALSE(balanca.isOpen());
    }
    const IniFile ini = IniFile::load(PastaTemporaria() + "PORT.INI");
    EXPECT_EQ(ini.value("ComPortBalanca", "Port", ""), "COM5");
    EXPECT_EQ(ini.value("ComPortBalanca", "BaudRate", ""), "19200");
    EXPECT_EQ(ini.value("ComPortBalanca", "Parity", ""), "Even");
    EXPECT_EQ(ini.value("ComPortLeitor", "Port", ""), "COM6");

    SerialPort balanca, leitor;
    balanca.setObjectName("ComPortBalanca");
    leitor.setObjectName("ComPortLeitor");
    const TParametrizacaoPeriferico semParametros;
    // Without parameters the scale port takes the saved name, baud and parity but stays closed and
    // returns false, while the reader reopens with its saved 4800 baud and returns true; neither
    // warns.
    EXPECT_FALSE(ConfigurarPortaBalanca(&balanca, semParametros));
    EXPECT_FALSE(balanca.isOpen());
    EXPECT_EQ(balanca.portName(), "COM5");
    EXPECT_EQ(balanca.baudRate(), 19200);
    EXPECT_EQ(balanca.parity(), Parity::Even);
    platform::PacketSplitter pacote;
    EXPECT_TRUE(ConfigurarPortaLeitor(&leitor, pacote, semParametros));
    EXPECT_TRUE(leitor.isOpen());
    EXPECT_EQ(leitor.baudRate(), 4800);
    EXPECT_TRUE(estacao_.mensagens.list().empty());
}

TEST_F(Portas, AReaderPacketArrivesAsOneEvent) {
    SerialPort leitor, dispositivo;
    platform::PacketSplitter pacote;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = "COM5";
    p.StringInicioLeitor = "\x02";
    p.StringFimLeitor = "\r";
    ASSERT_TRUE(ConfigurarPortaLeitor(&leitor, pacote, p));
    dispositivo.setPortName(pty_.b());
    dispositivo.open();
    QSignalSpy pacotes(&pacote, &platform::PacketSplitter::packet);
    // The literal is split so "\x02" is not followed by '0', which would otherwise extend the hex
    // escape.
    dispositivo.write(
        "ruído\x02"
        "00012345678");
    dispositivo.write("90\r\x02");
    // The noise before the start string is dropped and the two writes join into one packet without
    // start or end strings; the trailing start character opens a packet that never ends, so
    // exactly one arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() >= 1; }, 5000));
    ASSERT_EQ(pacotes.count(), 1);
    EXPECT_EQ(pacotes.at(0).at(0).value<std::string>(), "0001234567890");
}

TEST_F(Portas, OnlyAFreeCharacterDeviceIsAnExistingPort) {
    const std::string arquivo = estacao_.pasta() + "/comum";
    std::ofstream(arquivo) << "x";
    // COM12 leads to the other end of the pair, so a COM name is valid for either end.
    estacao_.mapear("COM12", pty_.b());
    EXPECT_TRUE(PortaSerialExiste("COM5"));
    EXPECT_TRUE(PortaSerialExiste("COM12"));
    EXPECT_TRUE(PortaSerialExiste(pty_.a()));
    EXPECT_FALSE(PortaSerialExiste("COM9"));
    EXPECT_FALSE(PortaSerialExiste(arquivo));
    // An existing plain file and an unmapped name both fail; only a character device counts.
    EXPECT_FALSE(PortaSerialExiste("LPT1"));
    SerialPort dona;
    dona.setPortName("COM5");
    dona.open();
    // Once another port holds the device, the same name reads as not existing.
    EXPECT_FALSE(PortaSerialExiste("COM5"));
}

TEST_F(Portas, TestarPortaSerialGivesTheFirstText) {
    SerialPort porta;
    // On a missing port the name is still set and the text is empty; on a silent one the port is
    // opened and the text is empty too.
    EXPECT_EQ(TestarPortaSerial(porta, "COM9"), "");
    EXPECT_EQ(porta.portName(), "COM9");
    EXPECT_FALSE(porta.isOpen());

    EXPECT_EQ(TestarPortaSerial(porta, "COM5"), "");
    EXPECT_TRUE(porta.isOpen());
    sim::ScaleConfig config;
    config.serialDevice = pty_.b();
    config.intervalMs = 20;
    sim::ScaleSimulator balanca(config);
    const std::string texto = TestarPortaSerial(porta, "COM5");
    EXPECT_FALSE(texto.empty());
    const std::string quadro = sim::FixedFrame(1.25, true);
    // The read may start mid-frame and run across a boundary, so the text is looked for in three
    // frames in a row rather than in one.
    EXPECT_NE((quadro + quadro + quadro).find(texto), std::string::npos) << texto;
}

TEST_F(Portas, AnUnreachableTcpScaleWarnsWithHostAndPort) {
    const int porta = test::EstacaoIsolada::portaTcpLivre();
    TcpClient cliente;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = "127.0.0.1";
    p.balancaIpPorta = static_cast<int16_t>(porta);
    // With nobody listening, configuring gives false without warning; the warning with host and
    // port comes from the connection check.
    EXPECT_FALSE(ConfigurarPortaBalanca(&cliente, p));
    EXPECT_TRUE(estacao_.mensagens.list().empty());
    EXPECT_FALSE(VerificarConexaoSocket(cliente));
    esperarAviso("Porta de Comunicação parametrizada \"127.0.0.1:" + std::to_string(porta) +
                 "\" não existe ou está indisponível.");
}

TEST_F(Portas, ATcpPortBeyond16BitsDoesNotOpen) {
    TcpClient cliente;
    TParametrizacaoPeriferico p;
    p.balancaIP = "127.0.0.1";
    // 40000 does not fit 16 bits and becomes −25536; the warning shows that negative number as the
    // port.
    p.balancaIpPorta = static_cast<int16_t>(40000);
    EXPECT_FALSE(ConfigurarPortaBalanca(&cliente, p));
    esperarAviso(
        "Não foi possível abrir a porta de comunicação \"127.0.0.1:-25536\rPorta inválida: "
        "-25536");
}

}  // namespace
}  // namespace pa::weighing
