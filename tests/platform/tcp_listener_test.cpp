// The TCP listener against loopback clients: connections handed over, and the process out of
// file descriptors with a connection waiting.
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/platform/qt_app.h"

namespace pa::platform {
namespace {

// A blocking loopback connection to `porta`, its descriptor.
int Conectar(quint16 porta) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(porta);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int MaiorDescritor() {
    int maior = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        maior = std::max(maior, std::stoi(e.path().filename().string()));
    return maior;
}

double SegundosDeCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(TcpListener, HandsOverEachConnectionAsAConnectedSocket) {
    test::EnsureQtApp();
    TcpListener ouvinte;
    ASSERT_TRUE(ouvinte.listen(QHostAddress::Any, 0)) << ouvinte.errorString().toStdString();
    ASSERT_NE(ouvinte.serverPort(), 0);
    std::vector<std::unique_ptr<QTcpSocket>> aceitas;
    QObject::connect(&ouvinte, &TcpListener::newConnection,
                     [&](QTcpSocket* s) { aceitas.emplace_back(s); });
    const int cliente = Conectar(ouvinte.serverPort());
    ASSERT_GE(cliente, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aceitas.empty(); }, 5000));
    EXPECT_EQ(aceitas[0]->state(), QAbstractSocket::ConnectedState);
    ASSERT_EQ(::write(cliente, "12g", 3), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aceitas[0]->bytesAvailable() == 3; }, 5000));
    EXPECT_EQ(aceitas[0]->readAll(), "12g");
    ::close(cliente);
    ouvinte.close();
    EXPECT_FALSE(ouvinte.isListening());
    EXPECT_LT(Conectar(ouvinte.serverPort()), 0);
}

// Out of descriptors with a connection in the backlog: the listener takes it with its spare
// descriptor and closes it, says why, and rests instead of being woken for it again and again;
// once descriptors are free it accepts again (QTcpServer stops accepting for good).
TEST(TcpListener, OutOfDescriptorsItClosesTheWaitingConnectionRestsAndGoesOn) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // At the descriptor limit the sanitizers' own checks fail (UndefinedBehaviorSanitizer probes
    // memory through a pipe and then reports every virtual call as one on an invalid object).
    GTEST_SKIP() << "the sanitizers need file descriptors of their own";
#endif
#endif
    test::EnsureQtApp();
    TcpListener ouvinte;
    ASSERT_TRUE(ouvinte.listen(QHostAddress::LocalHost, 0));
    QSignalSpy falhas(&ouvinte, &TcpListener::acceptError);
    int aceitas = 0;
    QObject::connect(&ouvinte, &TcpListener::newConnection, [&](QTcpSocket* s) {
        ++aceitas;
        delete s;
    });
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit baixo = original;
    baixo.rlim_cur = static_cast<rlim_t>(MaiorDescritor() + 8);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &baixo), 0);
    std::vector<int> ocupados;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        ocupados.push_back(fd);
    ASSERT_FALSE(ocupados.empty());
    ::close(ocupados.back());
    ocupados.pop_back();
    // The client's end takes the last descriptor: none is left for the accept.
    const int cliente = Conectar(ouvinte.serverPort());
    ASSERT_GE(cliente, 0) << std::strerror(errno);
    const double antes = SegundosDeCpu();
    QTest::qWait(500);
    const double cpu = SegundosDeCpu() - antes;
    char byte = 0;
    const ssize_t lido = ::recv(cliente, &byte, 1, MSG_DONTWAIT);
    ::close(cliente);
    for (const int fd : ocupados)
        ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
    EXPECT_LT(cpu, 0.25);  // a loop woken without end would use the whole span
    EXPECT_EQ(lido, 0);    // closed by the listener: its peer knows
    EXPECT_GE(falhas.count(), 1);
    EXPECT_EQ(aceitas, 0);
    // Descriptors free again: accepting goes on once the pause is over.
    const int outro = Conectar(ouvinte.serverPort());
    ASSERT_GE(outro, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return aceitas == 1; }, 5000));
    ::close(outro);
}

}  // namespace
}  // namespace pa::platform
