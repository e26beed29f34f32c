/*
 * Binds a nonblocking datagram socket at a file in the temporary folder and publishes that path
 * through NOTIFY_SOCKET, plus WATCHDOG_USEC when the interval is positive, so the code under test
 * can send to it. Received drains every datagram that is queued into received_ before it answers,
 * so Count and Last see all that has arrived by then. The destructor unsets both variables and
 * closes the socket.
 */
#include "tests/platform/notify_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pa::test {

NotifySocket::NotifySocket(std::chrono::microseconds watchdog) {
    const std::string path = folder_.filePath("notify").toStdString();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path exactly as long as sun_path is
    // refused.
    if (path.size() >= sizeof(address.sun_path))
        throw std::runtime_error("notify socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        throw std::runtime_error("notify socket not bound: " + std::string(std::strerror(errno)));
    qputenv("NOTIFY_SOCKET", QByteArray::fromStdString(path));
    if (watchdog.count() > 0)
        qputenv("WATCHDOG_USEC", QByteArray::number(static_cast<qlonglong>(watchdog.count())));
}

NotifySocket::~NotifySocket() {
    qunsetenv("NOTIFY_SOCKET");
    qunsetenv("WATCHDOG_USEC");
    ::close(fd_);
}

const std::vector<std::string>& NotifySocket::Received() {
    char buffer[4096];
    for (;;) {
        // With SOCK_NONBLOCK, recv fails instead of waiting once the queue is empty, and that
        // failure ends the drain; a datagram longer than the 4096-byte buffer is cut to fit.
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
        if (n < 0)
            break;
        received_.emplace_back(buffer, static_cast<size_t>(n));
    }
    return received_;
}

int NotifySocket::Count(const std::string& message) {
    const auto& r = Received();
    return static_cast<int>(std::count(r.begin(), r.end(), message));
}

std::optional<std::string> NotifySocket::Last(const std::string& prefix) {
    const auto& r = Received();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (it->rfind(prefix, 0) == 0)
            return *it;
    return std::nullopt;
}

}  // namespace pa::test
