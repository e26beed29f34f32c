/*
 * Implements the listener on raw POSIX sockets. Listen creates, binds and listens on a
 * non-blocking socket, and a QSocketNotifier calls Accept whenever connections are waiting. Accept
 * drains the queue and wraps each descriptor in a QTcpSocket. When descriptors run out, it gives
 * up the spare /dev/null descriptor to take and drop one connection, disables the notifier and
 * starts resume_, whose timeout re-enables it.
 */
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>

namespace pa::platform {
namespace {

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

int OpenSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

TcpListener::TcpListener(QObject* parent) : QObject(parent) {
    resume_.setSingleShot(true);
    resume_.setInterval(kPausaSemDescritor);
    connect(&resume_, &QTimer::timeout, this, [this] {
        // close() resets notifier_, so the check keeps a timeout from reaching a listener that is
        // no longer there.
        if (notifier_)
            notifier_->setEnabled(true);
    });
}

TcpListener::~TcpListener() {
    close();
}

bool TcpListener::listen(const QHostAddress& address, quint16 port) {
    close();
    // Every address: IPv6 and IPv4 on one socket, or IPv4 alone on a machine without IPv6.
    if (address == QHostAddress(QHostAddress::Any))
        return Listen(address, port, true) ||
               Listen(QHostAddress(QHostAddress::AnyIPv4), port, false);
    return Listen(address, port, false);
}

bool TcpListener::Listen(const QHostAddress& address, quint16 port, bool any) {
    const bool v6 = any || address.protocol() == QAbstractSocket::IPv6Protocol;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(storage);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        // For `any` the address stays all zeros from the value-initialized storage, which is the
        // IPv6 wildcard address.
        if (!any) {
            const Q_IPV6ADDR ip = address.toIPv6Address();
            std::memcpy(&a.sin6_addr, &ip, sizeof ip);
        }
        length = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(storage);
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        // toIPv4Address gives host byte order, hence htonl.
        a.sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof a;
    }
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = SystemError();
        return false;
    }
    const int on = 1, off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (any)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 50) != 0) {
        error_ = SystemError();
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                     : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    fd_ = fd;
    // The spare is opened only once listening has succeeded; close() releases it along with the
    // socket.
    spare_ = OpenSpare();
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TcpListener::Accept);
    return true;
}

void TcpListener::close() {
    resume_.stop();
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    if (spare_ >= 0)
        ::close(spare_);
    fd_ = spare_ = -1;
    port_ = 0;
}

void TcpListener::Accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            auto socket = std::make_unique<QTcpSocket>();
            // On success the socket is released to the receiver; if QTcpSocket refuses the
            // descriptor, it is closed here.
            if (socket->setSocketDescriptor(fd))
                emit newConnection(socket.release());
            else
                ::close(fd);
            continue;
        }
        // An interrupted call or a connection that the peer dropped before it was accepted is
        // retried at once.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // errno is copied first because SystemError and the calls that follow may change it.
        const int error = errno;
        const QString message = SystemError();
        if (error == EMFILE || error == ENFILE) {
            // The connection would wake the loop again at once: taken with the spare descriptor
            // and closed, so that its peer knows.
            if (spare_ >= 0) {
                ::close(spare_);
                // Closing the spare frees one descriptor, so this accept can succeed; the taken
                // connection is closed at once, and the spare is reopened after.
                if (const int taken = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); taken >= 0)
                    ::close(taken);
                spare_ = OpenSpare();
            }
        }
        // Every other accept error also pauses accepting for kPausaSemDescritor before the
        // notifier is enabled again.
        notifier_->setEnabled(false);
        resume_.start();
        emit acceptError(message);
        return;
    }
}

}  // namespace pa::platform
