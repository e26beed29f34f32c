/*
 * Finds a loopback port by binding it briefly and letting it go. When at least 1000 ports lie
 * between 10000 and the start of the kernel's ephemeral range, it tries random ports in that gap;
 * otherwise it takes the port the kernel picks for port 0.
 */
#include "tools/sim/free_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace pa::sim {
namespace {

// Binds 127.0.0.1:`port` (0: a port the kernel chooses) and lets it go; the port bound, 0 when
// it is taken.
int Probe(int port) {
    // A socket that cannot be created is reported as 0, the same as a taken port.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t size = sizeof address;
    int bound = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        bound = ntohs(address.sin_port);
    ::close(s);
    return bound;
}

int EphemeralRangeStart() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    // Only the first number of the range file is read; when the file is missing or unreadable,
    // 32768 is used.
    return range >> low ? low : 32768;
}

}  // namespace

int FreeLoopbackPort() {
    constexpr int kLowest = 10000;  // above the ports plant services are commonly given
    const int end = EphemeralRangeStart();
    // E.g. with a range start of 32768, picks run from 10000 to 32767; with a start of 10500 the
    // gap is only 500 ports, so the kernel chooses. It throws after 200 taken picks or a failed
    // port-0 probe.
    if (end - kLowest < 1000) {
        if (const int port = Probe(0))
            return port;
    } else {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pick(kLowest, end - 1);
        for (int attempt = 0; attempt < 200; ++attempt)
            if (const int port = Probe(pick(random)))
                return port;
    }
    throw std::runtime_error("no free loopback port");
}

}  // namespace pa::sim
