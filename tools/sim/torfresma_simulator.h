// A Torfresma conveyor controller: connects to the station's TCP server, sends one reading record
// per box and waits for the station's reply before the next box, on a thread of its own.
//
// A reply carries no terminator, so it ends when no byte has come for `quietMs` after its last
// byte; a box whose reply has not started within `replyTimeoutMs` has none. The latency of a reply
// runs on a steady clock from the record's write to the reply's first byte. When the station drops
// the connection, the box in flight has no reply and the next box connects again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "tools/sim/worker_thread.h"

namespace pa::sim {

// What happened to one record.
struct TorfresmaExchange {
    std::string record;  // the bytes sent
    bool sent = false;   // false: no connection to the station could be made in time
    bool awaited = true;
    std::string reply;  // the Latin-1 bytes received for it, possibly several replies
    std::optional<std::chrono::nanoseconds> latency;  // to the reply's first byte
    bool connectionLost = false;  // the station closed the connection before the reply ended

    bool answered() const { return latency.has_value(); }
    std::string replyText() const;  // the reply as UTF-8
};

struct TorfresmaConfig {
    std::string host = "127.0.0.1";
    int port = 2000;
    int quietMs = 20;
    int replyTimeoutMs = 5000;
    int connectTimeoutMs = 10000;  // how long a box waits for the station to accept a connection
    int retryMs = 100;             // between two connection attempts
    int pauseMs = 0;               // after a record's exchange has ended, before the next record
    int splitPauseMs = 50;         // between the two parts of a record sent in two segments
    // A window ends only once the box's own reply has come: a "400: ERROR_9992" (its label
    // failed) right after a window that ended with "200" is the previous box's late second reply,
    // and the latency runs to the first byte of the box's own.
    bool countReplies = false;
    // Called on the simulator's thread after each record's exchange has ended.
    std::function<void(const TorfresmaExchange&)> onExchange;
};

class TorfresmaSimulator {
  public:
    explicit TorfresmaSimulator(TorfresmaConfig config);
    ~TorfresmaSimulator();
    TorfresmaSimulator(const TorfresmaSimulator&) = delete;
    TorfresmaSimulator& operator=(const TorfresmaSimulator&) = delete;

    // Queues records (bytes, sent as they are), sent in order after those queued before.
    void send(std::vector<std::string> records);
    // Queues one record that does not wait for its reply: the next record follows at once, and
    // whatever the station answers belongs to the next reply window.
    void sendWithoutWaiting(std::string record);
    // Queues one record sent in two TCP segments: its first `at` bytes, then after splitPauseMs
    // the rest; then its reply is awaited as for any record.
    void sendSplit(std::string record, size_t at);
    // Queues the closing of the connection, after the records queued before.
    void dropConnection();

    bool idle() const;  // everything queued has been done
    // Blocks the caller until idle or the timeout; true when idle. The station must not run on
    // the calling thread's event loop, or it cannot answer meanwhile.
    bool waitUntilIdle(std::chrono::milliseconds timeout) const;

    std::vector<TorfresmaExchange> exchanges() const;
    std::string received() const;  // every byte the station sent, in order, windows or not
    int connections() const;       // connections established so far

  private:
    class Worker;
    struct Shared {
        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        size_t queued = 0;  // actions queued and not yet done
        std::vector<TorfresmaExchange> exchanges;
        std::string received;
        int connections = 0;
    };
    void post(std::function<void(Worker&)> action);

    Shared shared_;
    WorkerThread<Worker> worker_;
};

// The replies in a stream of reply bytes: a reply starts at each "200: " or "400: ".
std::vector<std::string> SplitReplies(const std::string& bytes);

// The latency below which `fraction` (0.5: p50, 0.99: p99) of the answered exchanges lie
// (nearest rank); nullopt when none was answered.
std::optional<std::chrono::nanoseconds> LatencyPercentile(
    const std::vector<TorfresmaExchange>& exchanges, double fraction);

}  // namespace pa::sim
