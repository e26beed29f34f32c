// An Asuan conveyor controller: an OPC UA server (node-opcua, run as a child process) publishing
// the identifier item, the 32 data items and the acknowledge item, and playing the controller's
// side of the handshake for each box:
//   - a box is offered (each data item the code of one character of its record, as a decimal
//     integer, empty past the record's end; then the identifier "1") only while the acknowledge
//     item is "1";
//   - the station's "0" on the acknowledge item takes the box away (identifier "0") inside the
//     write, before the server confirms it;
//   - the next box is offered at the next "1", pauseMs later.
// The latency of a box runs from its offer to the station's "0".
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim/reading_record.h"

namespace pa::opcua {
class ChildProcess;
}

namespace pa::sim {

struct AsuanConfig {
    int port = 4840;  // 0: any free port (endpoint() tells which)
    std::string identItem = "ns=1;s=Asuan.Ident";
    std::string dataItem = "ns=1;s=Asuan.Dados";  // data item i is dataItem + "[i]"
    std::string ackItem = "ns=1;s=Asuan.Ack";
    int pauseMs = 0;  // after a box is taken, before the next is offered
    // Misbehaviour on request.
    std::string missingItem;      // this node id is not published (a data item or the identifier)
    int badDataItem = -1;         // this data item holds "4A" instead of a character's code
    bool rejectSessions = false;  // the server listens but takes no session
    // Called on the simulator's thread each time the station takes a box.
    std::function<void(const struct AsuanExchange&)> onExchange;
};

// A box the station took.
struct AsuanExchange {
    std::string record;
    std::chrono::nanoseconds latency{};  // from its offer to the station's "0"
};

class AsuanSimulator {
  public:
    // Starts the server and waits until it listens. Throws std::runtime_error (node or its
    // modules missing, the port taken...).
    explicit AsuanSimulator(AsuanConfig config);
    ~AsuanSimulator();
    AsuanSimulator(const AsuanSimulator&) = delete;
    AsuanSimulator& operator=(const AsuanSimulator&) = delete;

    std::string endpoint() const;  // "opc.tcp://127.0.0.1:PORT"
    const AsuanConfig& config() const { return config_; }

    // Queues records (Latin-1 bytes, at most 32), offered in order after those queued before.
    void send(const std::vector<std::string>& records);
    // Blocks until every record sent has been taken, or the timeout; true when all were.
    bool waitUntilIdle(std::chrono::milliseconds timeout) const;
    std::vector<AsuanExchange> exchanges() const;
    int boxesTaken() const;

    // Called on the simulator's thread when the station, every record sent taken, writes "1"
    // again: its last box is recorded and answered.
    void setOnIdle(std::function<void()> onIdle);
    // What the station did, in order: "ack 1" / "ack 0" for each change of the acknowledge item,
    // "sessions N" for each session opened or closed.
    std::vector<std::string> history() const;

    int sessions() const;  // sessions the server holds now
    bool waitForSessions(int count, std::chrono::milliseconds timeout) const;

  private:
    void onLine(std::string_view line);
    void onEnd();

    AsuanConfig config_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int port_ = 0;        // the port it listens on, once it does
    bool ended_ = false;  // the server process has gone
    size_t sent_ = 0;
    std::vector<AsuanExchange> exchanges_;
    std::vector<std::string> history_;
    std::function<void()> onIdle_;
    int sessions_ = 0;
    std::unique_ptr<opcua::ChildProcess> server_;  // last: its thread ends before the rest
};

// The latency below which `fraction` (0.5: p50, 0.99: p99) of the boxes taken lie (nearest rank);
// nullopt when none was taken.
std::optional<std::chrono::nanoseconds> LatencyPercentile(
    const std::vector<AsuanExchange>& exchanges, double fraction);

}  // namespace pa::sim
