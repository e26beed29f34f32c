/*
 * Runs the Asuan OPC UA server as a node child process and mirrors its state from the JSON events
 * the process prints, one per line. The constructor passes the whole configuration as the script's
 * one argument and blocks until a "listening" event gives the port or the process ends. onLine and
 * onEnd are the child process's callbacks: they update the counters and history under mutex_ and
 * wake changed_, which the waiting members sleep on. send writes one JSON line per record to the
 * child and counts it in sent_, so the simulator is idle once exchanges_ has caught up with sent_.
 */
#include "tools/sim/asuan_simulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>
#include <system_error>

#include "common/text_encoding.h"
#include "opcua/client/child_process.h"
#include "opcua/client/node_script.h"
#include "tools/sim/percentile.h"

namespace pa::sim {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);  // node-opcua's first run makes its PKI

// Every setting the script reads travels as one compact JSON object, so it fits in a single
// argument; "items" is always the fixed data item count.
std::string Settings(const AsuanConfig& c) {
    const QJsonObject settings{{"port", c.port},
                               {"ident", QString::fromStdString(c.identItem)},
                               {"data", QString::fromStdString(c.dataItem)},
                               {"ack", QString::fromStdString(c.ackItem)},
                               {"items", static_cast<int>(kAsuanDataItems)},
                               {"pauseMs", c.pauseMs},
                               {"missing", QString::fromStdString(c.missingItem)},
                               {"badData", c.badDataItem},
                               {"rejectSessions", c.rejectSessions}};
    return QJsonDocument(settings).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

AsuanSimulator::AsuanSimulator(AsuanConfig config) : config_(std::move(config)) {
    try {
        server_ = std::make_unique<opcua::ChildProcess>(
            opcua::NodeScript("asuan_server.js", {Settings(config_)}),
            [this](std::string_view line) { onLine(line); }, [this] { onEnd(); });
    } catch (const std::system_error& e) {
        throw std::runtime_error(std::string("cannot run node: ") + e.what());
    }
    // The wait ends on the first of a reported port, the process's end or kStartTimeout; an ended
    // process counts as a failure even when it reported a port first.
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kStartTimeout, [this] { return port_ != 0 || ended_; }) ||
        ended_) {
        // onLine and onEnd lock mutex_ and may still run while the child process is being
        // destroyed, so the lock is released before server_ is reset.
        lock.unlock();
        server_.reset();
        throw std::runtime_error("the Asuan OPC UA server did not start (its reason is above)");
    }
}

AsuanSimulator::~AsuanSimulator() = default;

std::string AsuanSimulator::endpoint() const {
    std::lock_guard lock(mutex_);
    return "opc.tcp://127.0.0.1:" + std::to_string(port_);
}

// Each line is one JSON event whose "ev" field picks the case; a line that does not parse gives an
// empty object, an empty kind, and falls into the last branch, which ignores it.
void AsuanSimulator::onLine(std::string_view line) {
    const QJsonObject event =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())))
            .object();
    const QString kind = event.value("ev").toString();
    std::unique_lock lock(mutex_);
    if (kind == "listening") {
        port_ = event.value("port").toInt();
    } else if (kind == "sessions") {
        sessions_ = event.value("count").toInt();
        history_.push_back("sessions " + std::to_string(sessions_));
    } else if (kind == "ack") {
        const std::string value = event.value("value").toString().toStdString();
        history_.push_back("ack " + value);
        // Fires only on an "ack 1" after at least one record was sent and every sent record was
        // taken; e.g. with sent_ 3 and three exchanges, the station's next "1" calls it. It is
        // copied and run with the lock released, so it may call back into the simulator.
        if (value == "1" && sent_ > 0 && exchanges_.size() >= sent_ && onIdle_) {
            const auto onIdle = onIdle_;
            lock.unlock();
            changed_.notify_all();
            onIdle();
            return;
        }
    } else if (kind == "taken") {
        // The record arrives as UTF-8 JSON text and is turned back into the Latin-1 bytes send
        // started from; the latency comes as a decimal string of nanoseconds.
        AsuanExchange exchange{
            Utf8ToLatin1(event.value("record").toString().toStdString()),
            std::chrono::nanoseconds(event.value("latencyNs").toString().toLongLong())};
        exchanges_.push_back(exchange);
        // The lock is dropped before notifying and before onExchange, so the callback can call
        // exchanges() or any other locking member.
        lock.unlock();
        changed_.notify_all();
        if (config_.onExchange)
            config_.onExchange(exchange);
        return;
    } else {
        return;
    }
    lock.unlock();
    changed_.notify_all();
}

// ended_ lets the constructor and waitUntilIdle stop waiting as soon as the process exits instead
// of running out their timeout.
void AsuanSimulator::onEnd() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

// Records are checked one at a time, so a record that is too long throws after the ones before it
// were already written; sent_ is raised before the write, so it already counts a record when its
// "taken" event arrives.
void AsuanSimulator::send(const std::vector<std::string>& records) {
    for (const std::string& record : records) {
        if (record.size() > kAsuanDataItems)
            throw std::invalid_argument("a record longer than the data items: " + record);
        const QJsonObject box{{"box", QString::fromStdString(Latin1ToUtf8(record))}};
        {
            std::lock_guard lock(mutex_);
            ++sent_;
        }
        server_->writeLine(QJsonDocument(box).toJson(QJsonDocument::Compact).toStdString());
    }
}

// Returns false on timeout, and also when the server ended with records still untaken: ended_ only
// cuts the wait short.
bool AsuanSimulator::waitUntilIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return exchanges_.size() >= sent_ || ended_; });
    return exchanges_.size() >= sent_;
}

std::vector<AsuanExchange> AsuanSimulator::exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

int AsuanSimulator::boxesTaken() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(exchanges_.size());
}

void AsuanSimulator::setOnIdle(std::function<void()> onIdle) {
    std::lock_guard lock(mutex_);
    onIdle_ = std::move(onIdle);
}

std::vector<std::string> AsuanSimulator::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

int AsuanSimulator::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

// Waits for exactly `count` sessions, not at least, so it also waits for sessions to close down to
// a number; unlike waitUntilIdle it does not stop early when the server ends.
bool AsuanSimulator::waitForSessions(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sessions_ == count; });
}

// Keeps only the latencies and hands them to Percentile, which sorts its own copy.
std::optional<std::chrono::nanoseconds> LatencyPercentile(
    const std::vector<AsuanExchange>& exchanges, double fraction) {
    std::vector<std::chrono::nanoseconds> latencies;
    for (const AsuanExchange& e : exchanges)
        latencies.push_back(e.latency);
    return Percentile(std::move(latencies), fraction);
}

}  // namespace pa::sim
