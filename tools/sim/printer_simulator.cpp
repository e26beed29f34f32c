/*
 * Accepts print jobs on a TCP listener and stores each one as a numbered file. The constructor
 * binds and listens before it starts the thread, so port() is known as soon as construction ends.
 * run() then serves one connection at a time on that thread, and receive() reads a job to its end
 * before the next connection is accepted. The eventfd stop_ is polled alongside every socket, so
 * the destructor can wake the thread from any wait and join it.
 */
#include "tools/sim/printer_simulator.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace pa::sim {

PrinterSimulator::PrinterSimulator(std::filesystem::path folder, uint16_t port, const char* address)
    : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &addr.sin_addr);
    socklen_t size = sizeof addr;
    // Failures of socket, eventfd, bind, listen or getsockname all end here; errno is read before
    // close can change it.
    if (listener_ < 0 || stop_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        const std::string error = std::strerror(errno);
        if (listener_ >= 0)
            ::close(listener_);
        if (stop_ >= 0)
            ::close(stop_);
        throw std::runtime_error(fmt::format("printer simulator: port {}: {}", port, error));
    }
    // With port 0 the kernel chooses the port, and getsockname reads it back.
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

PrinterSimulator::~PrinterSimulator() {
    const uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stop_);
}

std::vector<std::filesystem::path> PrinterSimulator::labels() const {
    std::lock_guard lock(mutex_);
    return labels_;
}

bool PrinterSimulator::waitForLabels(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return labels_.size() >= count; });
}

void PrinterSimulator::run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // An interrupted poll goes round again; any other poll error ends the thread.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        // A failed accept is skipped, and the loop polls again.
        if (fds[0].revents & POLLIN) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                receive(connection);
                ::close(connection);
            }
        }
    }
}

// One job: everything until the sender closes (or the simulator stops).
void PrinterSimulator::receive(int connection) {
    std::string job;
    char buffer[8192];
    for (;;) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        // Zero means the sender closed; a read error also ends the job, and whatever arrived so
        // far is still saved.
        if (n <= 0)
            break;
        job.append(buffer, static_cast<size_t>(n));
    }
    std::lock_guard lock(mutex_);
    // Files are numbered from 1 with six digits in order of arrival, e.g. the third job is
    // label_000003.zpl. The name is made and the path pushed under one lock. A job cut short by
    // the stop, or one with no bytes, still gets a file.
    const auto file = folder_ / fmt::format("label_{:06}.zpl", labels_.size() + 1);
    std::ofstream(file, std::ios::binary) << job;
    labels_.push_back(file);
    arrived_.notify_all();
}

}  // namespace pa::sim
