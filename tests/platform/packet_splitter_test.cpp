// Cutting a reader's byte stream into packets.
#include "platform/packet_splitter.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "tests/platform/pty_pair.h"
#include "tests/platform/qt_app.h"

namespace pa::platform {
namespace {

// One table row: a name that becomes the test's suffix, the start and stop delimiters, the chunks
// fed in order, and the packets expected without their delimiters.
struct CasoPacote {
    const char* nome;
    std::string inicio;
    std::string fim;
    std::vector<std::string> pedacos;
    std::vector<std::string> pacotes;
};

class Pacotes : public ::testing::TestWithParam<CasoPacote> {};

// Each chunk is fed in its own call, so a delimiter or a body can be split across calls; every
// packet signal is collected in order and compared with the whole expected list.
TEST_P(Pacotes, OneEventPerPacketWithoutItsDelimiters) {
    const CasoPacote& c = GetParam();
    PacketSplitter s;
    s.setStartString(c.inicio);
    s.setStopString(c.fim);
    std::vector<std::string> recebidos;
    QObject::connect(&s, &PacketSplitter::packet,
                     [&](const std::string& p) { recebidos.push_back(p); });
    for (const auto& pedaco : c.pedacos)
        s.feed(pedaco);
    EXPECT_EQ(recebidos, c.pacotes);
}

// LixoAntesDescartado: bytes before the first start, a stray stop among them, give nothing.
// DoisNumaChegada: the unfinished third packet gives no event. DelimitadoresDeVariosCaracteres:
// the "a" and "d" outside packets are dropped, a lone '>' inside a body is kept, and a start split
// over two chunks still counts. SoFim, SoInicio and Nenhum: with no start the stop alone cuts the
// stream, with no stop each new start ends the packet before it, and with neither each chunk is
// one packet.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Pacotes,
    ::testing::Values(CasoPacote{"InicioEFim",
                                 "\x02",
                                 "\r",
                                 {"\x02"
                                  "789123\r"},
                                 {"789123"}},
                      CasoPacote{"EmPedacos",
                                 "\x02",
                                 "\r",
                                 {"\x02"
                                  "78",
                                  "91", "23", "\r"},
                                 {"789123"}},
                      CasoPacote{"LixoAntesDescartado",
                                 "\x02",
                                 "\r",
                                 {"xx\r\x02"
                                  "12\r"},
                                 {"12"}},
                      CasoPacote{"DoisNumaChegada",
                                 "\x02",
                                 "\r",
                                 {"\x02"
                                  "1\r\x02"
                                  "2\r\x02"
                                  "3"},
                                 {"1", "2"}},
                      CasoPacote{"DelimitadoresDeVariosCaracteres",
                                 "<<",
                                 ">>",
                                 {"a<", "<b>", "c>", ">d<<e>>"},
                                 {"b>c", "e"}},
                      CasoPacote{"PacoteVazio", "[", "]", {"[]"}, {""}},
                      CasoPacote{"SoFim", "", "\r\n", {"123\r", "\n456\r\n"}, {"123", "456"}},
                      CasoPacote{"SoInicio", "#", "", {"#12#34", "#"}, {"12", "34"}},
                      CasoPacote{"Nenhum", "", "", {"ab", "cd"}, {"ab", "cd"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// After a start, kMaxPacket bytes arrive with no stop, so that packet is dropped. The '>' that
// follows has no start and gives nothing, and the next whole packet still comes through.
TEST(PacketSplitter, APacketWithoutItsEndBeyondTheLimitIsDropped) {
    PacketSplitter s;
    s.setStartString("<");
    s.setStopString(">");
    std::vector<std::string> recebidos;
    QObject::connect(&s, &PacketSplitter::packet,
                     [&](const std::string& p) { recebidos.push_back(p); });
    s.feed("<" + std::string(PacketSplitter::kMaxPacket, 'x'));
    s.feed(">");
    s.feed("<ok>");
    EXPECT_EQ(recebidos, std::vector<std::string>{"ok"});
}

// The splitter reads from leitor once setPort is called. The packet is written in two parts, split
// inside the body, and must still come out as one event.
TEST(PacketSplitter, AReaderPacketArrivesThroughTheSerialPortAsOneEvent) {
    test::EnsureQtApp();
    test::PtyPair pty;
    SerialPort leitor, dispositivo;
    leitor.setPortName(pty.a());
    dispositivo.setPortName(pty.b());
    PacketSplitter s;
    s.setPort(&leitor);
    s.setStartString("\x02");
    s.setStopString("\r\n");
    leitor.open();
    dispositivo.open();
    QSignalSpy spy(&s, &PacketSplitter::packet);
    dispositivo.write(
        "\x02"
        "7891234567");
    dispositivo.write("895\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, 5000));
    // Exactly one event is wanted, so the two writes must not produce two packets.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<std::string>(), "7891234567895");
}

}  // namespace
}  // namespace pa::platform
