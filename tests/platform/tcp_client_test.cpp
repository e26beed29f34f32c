// The TCP client against a loopback listener.
#include "platform/tcp_client.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "tests/platform/qt_app.h"

namespace pa::platform {
namespace {

class ClienteTcp : public ::testing::Test {
  protected:
    // Before each test, a loopback QTcpServer is listening on a free port and the client is
    // pointed at it.
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(servidor_.listen(QHostAddress::LocalHost));
        cliente_.setHost("127.0.0.1");
        cliente_.setPort(servidor_.serverPort());
    }
    QTcpServer servidor_;
    TcpClient cliente_;
};

TEST_F(ClienteTcp, ConnectsReceivesAndCloses) {
    EXPECT_FALSE(cliente_.isActive());
    cliente_.open();
    ASSERT_TRUE(cliente_.waitUntilConnected(5000));
    // waitUntilConnected covers only the client's side, so the server's pending connection is
    // awaited separately before it is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor_.hasPendingConnections(); }, 5000));
    QTcpSocket* outraPonta = servidor_.nextPendingConnection();
    QSignalSpy dados(&cliente_, &TcpClient::dataReceived);
    outraPonta->write(
        "\x02"
        "E 00001.250 kg\r\n");
    // The frame written in one call must arrive in the first dataReceived with its STX and CRLF
    // intact.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dados.count() > 0; }, 5000));
    EXPECT_EQ(dados.at(0).at(0).value<std::string>(),
              "\x02"
              "E 00001.250 kg\r\n");
    cliente_.close();
    EXPECT_FALSE(cliente_.isActive());
    // Once the client closes, the server's socket reaches UnconnectedState only as the event loop
    // runs, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return outraPonta->state() == QAbstractSocket::UnconnectedState; }, 5000));
}

// Closing the listener frees the port, so the connection is refused: exactly one errorOccurred and
// the client never becomes active.
TEST_F(ClienteTcp, AClosedPortGivesAnErrorAndNoConnection) {
    const quint16 porta = servidor_.serverPort();
    servidor_.close();
    cliente_.setPort(porta);
    QSignalSpy erros(&cliente_, &TcpClient::errorOccurred);
    cliente_.open();
    EXPECT_FALSE(cliente_.waitUntilConnected(5000));
    EXPECT_EQ(erros.count(), 1);
    EXPECT_FALSE(cliente_.isActive());
}

TEST_F(ClienteTcp, AnInvalidHostOrPortIsNotEvenTried) {
    // 0, a negative value and 65536 are outside the port range and throw before any attempt. An
    // empty host throws too, and waitUntilConnected then returns false after its short wait.
    for (int porta : {0, -25536, 65536}) {
        cliente_.setPort(porta);
        EXPECT_THROW(cliente_.open(), TcpClientError) << porta;
    }
    cliente_.setPort(servidor_.serverPort());
    cliente_.setHost("");
    EXPECT_THROW(cliente_.open(), TcpClientError);
    EXPECT_FALSE(cliente_.waitUntilConnected(100));
}

}  // namespace
}  // namespace pa::platform
