// The barcode reader on a socat pseudo-terminal pair and over TCP.
#include "tools/sim/reader_simulator.h"

#include <gtest/gtest.h>

#include <QSerialPort>
#include <QTcpSocket>
#include <QTest>
#include <stdexcept>

#include "tests/platform/pty_pair.h"
#include "tests/platform/qt_app.h"

namespace pa::sim {
namespace {

// Codes a reader may send: the right length, one short and one long, bytes that are not text, and
// nothing at all.
const std::vector<std::string> kCodigos = {
    "0001234560001234501R1R04%",
    "0001234560001234501R1R04",
    "0001234560001234501R1R04%9",
    std::string("\xC3\xA7\xFF\x00\x80", 5),
    "",
};

// The serial reader frames each send with the start and stop bytes from its config, and writeRaw
// sends its text with no frame. The station end of the pty pair sees one byte stream, so the test
// compares it with the codes joined in order. Each call returns 1 here, its one serial
// destination.
TEST(LeitorSerial, EachCodeBetweenStartAndStop) {
    test::EnsureQtApp();
    test::PtyPair pty;
    // In this config, -1 as the TCP port leaves TCP off. "\x02" goes before each code and "\r\n"
    // after it.
    ReaderSimulator leitor({pty.a(), -1, "\x02", "\r\n"});
    QSerialPort estacao(QString::fromStdString(pty.b()));
    ASSERT_TRUE(estacao.open(QIODevice::ReadOnly));
    QByteArray lido;
    std::string esperado;
    for (const std::string& c : kCodigos) {
        EXPECT_EQ(leitor.send(c), 1);
        // The empty code still goes out as a frame alone, "\x02\r\n", and the non-text bytes pass
        // unchanged.
        esperado += "\x02" + c + "\r\n";
    }
    EXPECT_EQ(leitor.writeRaw("sem moldura"), 1);
    esperado += "sem moldura";
    // The bytes may come in several reads, so the wait keeps appending until the expected length
    // is in, for up to 10 s.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            lido += estacao.readAll();
            return lido.size() >= static_cast<qsizetype>(esperado.size());
        },
        10000));
    EXPECT_EQ(std::string(lido.constData(), static_cast<size_t>(lido.size())), esperado);
}

TEST(LeitorSerial, AMissingDeviceOrNoDestination) {
    test::EnsureQtApp();
    // The constructor throws both for a device that cannot be opened and for a config with neither
    // a device nor a TCP port.
    EXPECT_THROW(ReaderSimulator({"/dev/nao-existe-leitor", -1, "", "\r"}), std::runtime_error);
    EXPECT_THROW(ReaderSimulator({"", -1, "", "\r"}), std::runtime_error);
}

TEST(LeitorTcp, CodesToEveryConnectedClient) {
    test::EnsureQtApp();
    // Port 0 lets any free port be bound, and tcpPort reports that port.
    ReaderSimulator leitor({"", 0, "", "\r"});
    ASSERT_GT(leitor.tcpPort(), 0);
    EXPECT_EQ(leitor.send("ninguem ouve"), 0);

    QTcpSocket estacao;
    estacao.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(leitor.tcpPort()));
    // A client is counted only once the reader has accepted it, so codes sent before that would
    // reach no one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leitor.clients() == 1; }, 5000));
    std::string esperado;
    for (const std::string& c : kCodigos) {
        EXPECT_EQ(leitor.send(c), 1);
        esperado += c + "\r";
    }
    QByteArray lido;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            lido += estacao.readAll();
            return lido.size() >= static_cast<qsizetype>(esperado.size());
        },
        10000));
    EXPECT_EQ(std::string(lido.constData(), static_cast<size_t>(lido.size())), esperado);

    estacao.disconnectFromHost();
    // After the station disconnects, the count falls back to 0 and send again reaches no
    // destination.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leitor.clients() == 0; }, 5000));
    EXPECT_EQ(leitor.send("de novo sem ninguem"), 0);
}

}  // namespace
}  // namespace pa::sim
