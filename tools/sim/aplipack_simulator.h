// An Aplipack conveyor controller: listens for the station on a TCP port and sends it one message
// per box, `intervalMs` apart, on a thread of its own. Messages queued while no station is
// connected wait for one; a newer connection replaces the older.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include "tools/sim/worker_thread.h"

namespace pa::sim {

struct AplipackConfig {
    int port = 2000;  // on the loopback interface; 0 picks a free one
    int intervalMs = 200;
    // Ends each message, as a controller that ends its lines does; none by default.
    std::string terminator;
};

class AplipackSimulator {
  public:
    // Starts listening. Throws std::runtime_error when the port cannot be listened on.
    explicit AplipackSimulator(AplipackConfig config);
    ~AplipackSimulator();
    AplipackSimulator(const AplipackSimulator&) = delete;
    AplipackSimulator& operator=(const AplipackSimulator&) = delete;

    int port() const { return port_; }

    // Queues messages (bytes, sent as they are, each followed by the configured terminator).
    void send(std::vector<std::string> messages);
    // Closes the station's connection once the messages queued before have gone.
    void dropConnection();

    size_t sentCount() const;  // messages written to a station so far
    int connections() const;   // stations accepted so far
    bool stationConnected() const;
    // Blocks the caller until `count` messages have gone, or the timeout; true when they have.
    bool waitUntilSent(size_t count, std::chrono::milliseconds timeout) const;

  private:
    class Worker;
    struct Shared {
        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        size_t sent = 0;
        int connections = 0;
        bool connected = false;
    };

    Shared shared_;
    int port_ = -1;
    WorkerThread<Worker> worker_;
};

}  // namespace pa::sim
