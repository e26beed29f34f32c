/*
 * Drives a conveyor controller against the station. The public methods run on the caller's thread
 * and only post actions to a Worker on a thread of its own, counting each action in
 * Shared::queued. The Worker takes its actions one at a time: it connects when needed, writes the
 * record whole or in two parts, then gathers reply bytes until a quiet gap or a timeout closes the
 * window. Each finished action is published into Shared under its mutex and wakes waitUntilIdle.
 * Timer and socket signals drive every step, and state_ tells which step a signal belongs to.
 */
#include "tools/sim/torfresma_simulator.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>

#include "common/text_encoding.h"
#include "tools/sim/percentile.h"

namespace pa::sim {

using Clock = std::chrono::steady_clock;

std::string TorfresmaExchange::replyText() const {
    return pa::Latin1ToUtf8(reply);
}

// Lives on the simulator's thread: the socket, the timers and the queue are touched only there.
class TorfresmaSimulator::Worker : public QObject {
  public:
    // One queued step; a Drop closes the connection, a Record goes out under the rules of
    // awaitReply and splitAt.
    struct Action {
        enum class Kind { Record, Drop } kind = Kind::Record;
        std::string record;
        bool awaitReply = true;
        size_t splitAt = 0;  // > 0: the record goes in two segments, split there
    };

    Worker(TorfresmaConfig config, Shared& shared) : config_(std::move(config)), shared_(shared) {}

    // The socket is created here, on the worker's thread, so it belongs to that thread; every
    // timer is single-shot and is restarted by the step that needs it.
    void start() {
        socket_ = std::make_unique<QTcpSocket>();
        connect(socket_.get(), &QTcpSocket::connected, this, [this] { onConnected(); });
        connect(socket_.get(), &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket_.get(), &QTcpSocket::disconnected, this, [this] { onDisconnected(); });
        connect(socket_.get(), &QTcpSocket::errorOccurred, this, [this] { onError(); });
        for (QTimer* t : {&quiet_, &replyTimeout_, &retry_, &connectTimeout_, &pause_, &split_})
            t->setSingleShot(true);
        connect(&split_, &QTimer::timeout, this, [this] { writeRest(); });
        connect(&quiet_, &QTimer::timeout, this, [this] { endExchangeAndAdvance(); });
        connect(&replyTimeout_, &QTimer::timeout, this, [this] { endExchangeAndAdvance(); });
        connect(&retry_, &QTimer::timeout, this, [this] { connectNow(); });
        connect(&pause_, &QTimer::timeout, this, [this] {
            state_ = State::Idle;
            advance();
        });
        // Ignored once the socket has connected; otherwise the box is given up, and its exchange
        // is published with sent still false.
        connect(&connectTimeout_, &QTimer::timeout, this, [this] {
            if (state_ != State::Connecting)
                return;
            retry_.stop();
            socket_->abort();
            endExchangeAndAdvance();
        });
    }

    void stop() {
        for (QTimer* t : {&quiet_, &replyTimeout_, &retry_, &connectTimeout_, &pause_, &split_})
            t->stop();
        if (socket_) {
            // Signals are cut first, so the abort below cannot reach onDisconnected and publish an
            // exchange during teardown.
            socket_->disconnect(this);
            socket_->abort();
        }
        socket_.reset();
    }

    void enqueue(Action action) {
        pending_.push_back(std::move(action));
        advance();
    }

  private:
    enum class State { Idle, Connecting, Splitting, AwaitingReply, Pausing };

    // Runs only while Idle; a drop or a record that does not await a reply leaves the state Idle,
    // so the loop goes on, and it stops at the first record that waits for a connection or a
    // reply.
    void advance() {
        while (state_ == State::Idle && !pending_.empty()) {
            Action action = std::move(pending_.front());
            pending_.pop_front();
            if (action.kind == Action::Kind::Drop) {
                // Counted as done at once; the later disconnected signal finds the state Idle and
                // is ignored.
                socket_->disconnectFromHost();
                actionDone(nullptr);
                continue;
            }
            current_ = TorfresmaExchange{};
            current_.record = std::move(action.record);
            current_.awaited = action.awaitReply;
            // A split point past the end is clamped: splitAt 10 on a 4-byte record gives 4, so the
            // first segment is the whole record and the second is empty.
            splitAt_ = std::min(action.splitAt, current_.record.size());
            if (socket_->state() == QAbstractSocket::ConnectedState) {
                write();
            } else {
                state_ = State::Connecting;
                connectTimeout_.start(config_.connectTimeoutMs);
                connectNow();
            }
        }
    }

    // Any half-open attempt is aborted so that connectToHost always starts from UnconnectedState.
    void connectNow() {
        if (socket_->state() != QAbstractSocket::UnconnectedState)
            socket_->abort();
        socket_->connectToHost(QString::fromStdString(config_.host),
                               static_cast<quint16>(config_.port));
    }

    void write() {
        sentAt_ = Clock::now();
        written_ = 0;
        if (splitAt_ > 0) {
            writeBytes(splitAt_);
            state_ = State::Splitting;
            split_.start(config_.splitPauseMs);
            return;
        }
        writeRest();
    }

    // Sends the bytes from written_ up to end, so a split record goes out as [0, splitAt), then
    // [splitAt, size).
    void writeBytes(size_t end) {
        socket_->write(current_.record.data() + written_, static_cast<qint64>(end - written_));
        socket_->flush();
        written_ = end;
    }

    void writeRest() {
        writeBytes(current_.record.size());
        current_.sent = true;
        if (current_.awaited) {
            state_ = State::AwaitingReply;
            replyTimeout_.start(config_.replyTimeoutMs);
        } else {
            state_ = State::Idle;
            actionDone(&current_);
        }
    }

    // Every established connection is counted, even one that arrives after its box was given up;
    // only a box still Connecting is written, and advance then starts the records behind it while
    // the state stays Idle.
    void onConnected() {
        {
            std::lock_guard lock(shared_.mutex);
            ++shared_.connections;
        }
        if (state_ != State::Connecting)
            return;
        connectTimeout_.stop();
        write();
        advance();
    }

    void onError() {
        // A refused or failed attempt while a box waits to go out: try again shortly.
        if (state_ == State::Connecting && connectTimeout_.isActive() && !retry_.isActive() &&
            socket_->state() != QAbstractSocket::ConnectedState)
            retry_.start(config_.retryMs);
    }

    // Every byte goes to received, but only an awaited window collects bytes into current_.reply;
    // the first counted chunk fixes the latency and stops the reply timeout.
    void onReadyRead() {
        const QByteArray bytes = socket_->readAll();
        if (bytes.isEmpty())
            return;
        {
            std::lock_guard lock(shared_.mutex);
            shared_.received.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
        if (state_ != State::AwaitingReply)
            return;
        current_.reply.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        // Counting replies, the window waits for the box's own reply, past the late end of the
        // previous box's.
        if (config_.countReplies && !ownReplyCame())
            return;
        if (!current_.latency) {
            current_.latency = Clock::now() - sentAt_;
            replyTimeout_.stop();
        }
        // Restarted by each chunk, so the window closes quietMs after the last byte.
        quiet_.start(config_.quietMs);
    }

    // The window holds a reply that is not the failed label of the box before ("400:
    // ERROR_9992" after a "200" that ended the previous window), nor the start of one.
    bool ownReplyCame() const {
        static const std::string kEtiqueta = "400: ERROR_9992";
        const std::vector<std::string> replies = SplitReplies(current_.reply);
        // With lastWas200_ true, "400: ERR" is still a late label and the window keeps waiting;
        // "400: ERROR_9992200: OK" splits in two, and "200: OK" follows a 400, so it counts as the
        // box's own.
        for (size_t i = 0; i < replies.size(); ++i) {
            const std::string& r = replies[i];
            const bool after200 = i > 0 ? replies[i - 1].rfind("200: ", 0) == 0 : lastWas200_;
            // Only the shorter length is compared, so a partial label ("400: ERR") matches, and so
            // does a reply that starts with the whole label.
            const bool label = r.compare(0, std::min(r.size(), kEtiqueta.size()), kEtiqueta, 0,
                                         std::min(r.size(), kEtiqueta.size())) == 0;
            if (!(after200 && label))
                return true;
        }
        return false;
    }

    // A record cut off by the station's close, whole or between its two segments, had no reply.
    void onDisconnected() {
        // Bytes that arrived together with the close are taken in first.
        onReadyRead();
        if (state_ != State::AwaitingReply && state_ != State::Splitting)
            return;
        current_.connectionLost = true;
        endExchangeAndAdvance();
    }

    void endExchangeAndAdvance() {
        const std::vector<std::string> replies = SplitReplies(current_.reply);
        // Taken from the last reply of this window; the next window's first reply is judged by it.
        lastWas200_ = !replies.empty() && replies.back().rfind("200: ", 0) == 0;
        quiet_.stop();
        replyTimeout_.stop();
        connectTimeout_.stop();
        retry_.stop();
        split_.stop();
        state_ = config_.pauseMs > 0 ? State::Pausing : State::Idle;
        // Published before any pause starts, so the pause delays only the next record.
        actionDone(&current_);
        if (state_ == State::Pausing)
            pause_.start(config_.pauseMs);
        else
            advance();
    }

    // Publishes the exchange of a finished record (none for a dropped connection).
    void actionDone(const TorfresmaExchange* exchange) {
        {
            std::lock_guard lock(shared_.mutex);
            if (exchange)
                shared_.exchanges.push_back(*exchange);
            // Each action, drop included, lowers the count once, matching the raise in post.
            --shared_.queued;
        }
        // The waiters are woken after the lock is released; the callback also runs without the
        // lock.
        shared_.changed.notify_all();
        if (exchange && config_.onExchange)
            config_.onExchange(*exchange);
    }

    TorfresmaConfig config_;
    Shared& shared_;
    std::unique_ptr<QTcpSocket> socket_;
    // Parented to the worker, so they move with it to its thread.
    QTimer quiet_{this}, replyTimeout_{this}, retry_{this}, connectTimeout_{this}, pause_{this},
        split_{this};
    size_t splitAt_ = 0, written_ = 0;
    bool lastWas200_ = false;  // the last window ended with a "200" reply
    std::deque<Action> pending_;
    State state_ = State::Idle;
    TorfresmaExchange current_;
    Clock::time_point sentAt_;
};

// shared_ is declared before worker_, so it exists when the Worker takes the reference, and it
// outlives worker_ at destruction.
TorfresmaSimulator::TorfresmaSimulator(TorfresmaConfig config)
    : worker_(new Worker(std::move(config), shared_)) {
    worker_.start();
}

// Destroying worker_ runs Worker::stop on its thread and deletes the Worker before shared_ goes.
TorfresmaSimulator::~TorfresmaSimulator() = default;

// The count is raised before posting, so idle() cannot report zero while an action is still on its
// way to the worker.
void TorfresmaSimulator::post(std::function<void(Worker&)> action) {
    {
        std::lock_guard lock(shared_.mutex);
        ++shared_.queued;
    }
    worker_.post(std::move(action));
}

void TorfresmaSimulator::send(std::vector<std::string> records) {
    for (std::string& r : records)
        post([r = std::move(r)](Worker& w) mutable {
            // One action per record, so each has its own exchange and its own count.
            w.enqueue({Worker::Action::Kind::Record, std::move(r), true});
        });
}

void TorfresmaSimulator::sendWithoutWaiting(std::string record) {
    post([r = std::move(record)](Worker& w) mutable {
        w.enqueue({Worker::Action::Kind::Record, std::move(r), false});
    });
}

void TorfresmaSimulator::sendSplit(std::string record, size_t at) {
    post([r = std::move(record), at](Worker& w) mutable {
        w.enqueue({Worker::Action::Kind::Record, std::move(r), true, at});
    });
}

void TorfresmaSimulator::dropConnection() {
    post([](Worker& w) { w.enqueue({Worker::Action::Kind::Drop, {}, true}); });
}

bool TorfresmaSimulator::idle() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.queued == 0;
}

// The predicate is checked before waiting, so the call returns true at once when nothing is
// queued.
bool TorfresmaSimulator::waitUntilIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_.mutex);
    return shared_.changed.wait_for(lock, timeout, [this] { return shared_.queued == 0; });
}

std::vector<TorfresmaExchange> TorfresmaSimulator::exchanges() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.exchanges;
}

std::string TorfresmaSimulator::received() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.received;
}

int TorfresmaSimulator::connections() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.connections;
}

// The search starts at 1, so a marker at 0 opens no empty piece, and bytes before the first marker
// form a reply of their own: "xx200: a400: b" gives "xx", "200: a", "400: b"; empty input gives
// none.
std::vector<std::string> SplitReplies(const std::string& bytes) {
    std::vector<std::string> replies;
    size_t start = 0;
    for (size_t i = 1; i + 5 <= bytes.size(); ++i) {
        if (bytes.compare(i, 5, "200: ") == 0 || bytes.compare(i, 5, "400: ") == 0) {
            replies.push_back(bytes.substr(start, i - start));
            start = i;
        }
    }
    if (start < bytes.size())
        replies.push_back(bytes.substr(start));
    return replies;
}

// Unanswered exchanges are skipped, so timeouts and lost connections do not weigh on the
// percentile.
std::optional<std::chrono::nanoseconds> LatencyPercentile(
    const std::vector<TorfresmaExchange>& exchanges, double fraction) {
    std::vector<std::chrono::nanoseconds> latencies;
    for (const TorfresmaExchange& e : exchanges)
        if (e.latency)
            latencies.push_back(*e.latency);
    return Percentile(std::move(latencies), fraction);
}

}  // namespace pa::sim
