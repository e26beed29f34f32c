// The Aplipack controller against a minimal station: a loopback client on the test's thread.
#include "tools/sim/aplipack_simulator.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "tests/platform/qt_app.h"
#include "tools/sim/reading_record.h"

namespace pa::sim {
namespace {

// The station's side of the link: connects to the controller and keeps every read.
class Estacao {
  public:
    // Connects without waiting; each readyRead appends what arrived, so a single entry in lidas
    // may hold several messages or only part of one.
    explicit Estacao(int porta) {
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(porta));
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            const QByteArray b = socket_.readAll();
            // The explicit length keeps embedded NUL bytes that a C-string copy would cut off.
            lidas.emplace_back(b.constData(), static_cast<size_t>(b.size()));
        });
    }
    // Waits for `bytes` bytes in all; reads may join messages that came close together.
    bool esperarBytes(size_t bytes) {
        // qWaitFor keeps processing events, which is what lets readyRead fire while the test
        // waits, giving up after ten seconds.
        return QTest::qWaitFor([&] { return tudo().size() >= bytes; }, 10000);
    }
    std::string tudo() const {
        std::string t;
        for (const std::string& l : lidas)
            t += l;
        return t;
    }
    QTcpSocket& socket() { return socket_; }
    std::vector<std::string> lidas;

  private:
    QTcpSocket socket_;
};

class Aplipack : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        // Port 0 lets the system pick a free port, which sim.port() then reports.
        config_.port = 0;
        config_.intervalMs = 50;
    }
    AplipackConfig config_;
};

TEST_F(Aplipack, MessagesWaitForTheStationAndLeaveOneByOne) {
    // The third message holds raw bytes including a NUL, hence the constructor with an explicit
    // length of 5.
    const std::vector<std::string> mensagens = {
        AplipackMessage({123456, 1234567, 2, 12340}),
        "xx1234567x123456R02x12.34",  // the same again: the station must take it once
        std::string("\xC3\xA7\xFF\x00\x80", 5),
        "curta",
    };
    AplipackSimulator sim(config_);
    EXPECT_NE(sim.port(), 0);
    sim.send(mensagens);
    // With no station connected the messages stay queued: nothing counts as sent until a client
    // arrives.
    EXPECT_FALSE(sim.waitUntilSent(1, std::chrono::milliseconds(100)));  // nobody listens yet
    EXPECT_EQ(sim.sentCount(), 0u);

    Estacao estacao(sim.port());
    std::string todas;
    for (const std::string& m : mensagens)
        todas += m;
    // The check compares the concatenation because the station's reads may merge messages.
    ASSERT_TRUE(estacao.esperarBytes(todas.size()));
    EXPECT_EQ(estacao.tudo(), todas);
    EXPECT_EQ(sim.sentCount(), mensagens.size());
    EXPECT_EQ(sim.connections(), 1);
    EXPECT_TRUE(sim.stationConnected());
}

TEST_F(Aplipack, AStationThatDropsGetsTheRestWhenItComesBack) {
    AplipackSimulator sim(config_);
    auto estacao = std::make_unique<Estacao>(sim.port());
    sim.send({"primeira"});
    ASSERT_TRUE(estacao->esperarBytes(8));
    estacao->socket().disconnectFromHost();
    // The test waits until the simulator itself notices the drop, so "segunda" is queued while no
    // station is connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.stationConnected(); }, 5000));

    sim.send({"segunda"});
    EXPECT_FALSE(sim.waitUntilSent(2, std::chrono::milliseconds(100)));
    // The new station receives only "segunda", since "primeira" was already delivered to the first
    // one.
    estacao = std::make_unique<Estacao>(sim.port());
    ASSERT_TRUE(estacao->esperarBytes(7));
    EXPECT_EQ(estacao->tudo(), "segunda");
    EXPECT_EQ(sim.connections(), 2);
}

TEST_F(Aplipack, AControllerThatDropsTheConnection) {
    AplipackSimulator sim(config_);
    Estacao estacao(sim.port());
    bool caiu = false;
    QObject::connect(&estacao.socket(), &QTcpSocket::disconnected, [&] { caiu = true; });
    sim.send({"antes"});
    // After the drop, "depois" is kept for the next station; the first one saw only "antes".
    sim.dropConnection();
    sim.send({"depois"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return caiu; }, 5000));
    EXPECT_EQ(estacao.tudo(), "antes");

    Estacao outra(sim.port());
    ASSERT_TRUE(outra.esperarBytes(6));
    EXPECT_EQ(outra.tudo(), "depois");
    EXPECT_EQ(sim.connections(), 2);
}

TEST_F(Aplipack, ABusyPortDoesNotOpen) {
    QTcpServer ocupante;
    ASSERT_TRUE(ocupante.listen(QHostAddress::LocalHost));
    config_.port = ocupante.serverPort();
    // With the port taken, constructing the simulator throws instead of listening elsewhere.
    EXPECT_THROW(AplipackSimulator{config_}, std::runtime_error);
}

}  // namespace
}  // namespace pa::sim
