// A service manager's notification socket for tests: a real AF_UNIX datagram socket in a temporary
// folder, named by NOTIFY_SOCKET (and the watchdog's interval by WATCHDOG_USEC) while it lives.
#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pa::test {

class NotifySocket {
  public:
    // `watchdog`: the interval the service asks for; zero leaves WATCHDOG_USEC unset.
    explicit NotifySocket(std::chrono::microseconds watchdog = std::chrono::microseconds(0));
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    // Every datagram received so far, in order (what has come is read without waiting).
    const std::vector<std::string>& Received();
    // How many of them are exactly `message`; the last that starts with `prefix`.
    int Count(const std::string& message);
    std::optional<std::string> Last(const std::string& prefix);
    void Clear() {
        Received();
        received_.clear();
    }

  private:
    QTemporaryDir folder_;
    int fd_ = -1;
    std::vector<std::string> received_;
};

}  // namespace pa::test
