/*
 * Simulates an Aplipack controller for tests. A worker on its own thread listens on localhost,
 * keeps the latest station connection, and sends queued messages at most one per intervalMs, each
 * followed by the configured terminator. Public methods post work to that thread, and results come
 * back through Shared, whose mutex guards the counters and whose condition variable wakes waiters.
 * A queued empty optional closes the connection when its turn comes.
 */
#include "tools/sim/aplipack_simulator.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pa::sim {

// Lives on the simulator's thread: the server, the station's socket and the queue are touched
// only there.
class AplipackSimulator::Worker : public QObject {
  public:
    Worker(AplipackConfig config, Shared& shared) : config_(config), shared_(shared) {
        // Single-shot: each send restarts it, and its timeout sends the next queued message.
        pace_.setSingleShot(true);
        connect(&pace_, &QTimer::timeout, this, [this] { sendNext(); });
    }

    // Returns an error text, empty on success.
    std::string start() {
        server_ = std::make_unique<QTcpServer>();
        // Listens on the loopback address only; a port of 0 lets the system pick one, which port()
        // then reports.
        if (!server_->listen(QHostAddress::LocalHost, static_cast<quint16>(config_.port)))
            return "cannot listen on port " + std::to_string(config_.port) + ": " +
                   server_->errorString().toStdString();
        connect(server_.get(), &QTcpServer::newConnection, this, [this] { accept(); });
        return {};
    }

    int port() const { return server_->serverPort(); }

    void stop() {
        pace_.stop();
        // Disconnecting first keeps the socket's disconnected handler from running during
        // teardown.
        if (station_)
            station_->disconnect(this);
        server_.reset();  // the station's socket is its child
    }

    // An empty optional closes the connection.
    void enqueue(std::optional<std::string> message) {
        pending_.push_back(std::move(message));
        sendNext();
    }

  private:
    void accept() {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            // A new connection replaces the current one, which is aborted; connections counts
            // every accepted socket.
            if (station_)
                station_->abort();
            station_ = s;
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // Comparing against station_ ignores disconnects of a socket that was already
                // replaced.
                if (s == station_)
                    setConnected(false);
            });
            {
                std::lock_guard lock(shared_.mutex);
                ++shared_.connections;
                shared_.connected = true;
            }
            shared_.changed.notify_all();
        }
        // Messages queued while nobody was connected go out now.
        sendNext();
    }

    void setConnected(bool connected) {
        {
            std::lock_guard lock(shared_.mutex);
            shared_.connected = connected;
        }
        shared_.changed.notify_all();
    }

    bool connected() const {
        return station_ && station_->state() == QAbstractSocket::ConnectedState;
    }

    // Sends the next message, unless one went less than `intervalMs` ago or nobody listens.
    void sendNext() {
        if (pace_.isActive() || pending_.empty())
            return;
        // A close marker is handled even without a connection and starts no pace timer, so the
        // message behind it follows at once.
        if (!pending_.front()) {
            pending_.pop_front();
            if (station_)
                station_->disconnectFromHost();
            sendNext();
            return;
        }
        if (!connected())
            return;
        const std::string message = std::move(*pending_.front()) + config_.terminator;
        pending_.pop_front();
        station_->write(message.data(), static_cast<qint64>(message.size()));
        station_->flush();
        {
            std::lock_guard lock(shared_.mutex);
            ++shared_.sent;
        }
        shared_.changed.notify_all();
        // With intervalMs 100 and three messages queued together, they go out at about 0, 100 and
        // 200 ms.
        pace_.start(config_.intervalMs);
    }

    AplipackConfig config_;
    Shared& shared_;
    std::unique_ptr<QTcpServer> server_;
    // QPointer turns null when the socket is deleted, as when stop destroys the server.
    QPointer<QTcpSocket> station_;
    QTimer pace_{this};
    std::deque<std::optional<std::string>> pending_;
};

AplipackSimulator::AplipackSimulator(AplipackConfig config) : worker_(new Worker(config, shared_)) {
    worker_.start();
    worker_.call([this](Worker& w) { port_ = w.port(); });
}

AplipackSimulator::~AplipackSimulator() = default;

void AplipackSimulator::send(std::vector<std::string> messages) {
    for (std::string& m : messages)
        worker_.post([m = std::move(m)](Worker& w) mutable { w.enqueue(std::move(m)); });
}

void AplipackSimulator::dropConnection() {
    // The marker sits behind messages already enqueued on the worker, so those are sent before the
    // close.
    worker_.post([](Worker& w) { w.enqueue(std::nullopt); });
}

size_t AplipackSimulator::sentCount() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.sent;
}

int AplipackSimulator::connections() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.connections;
}

bool AplipackSimulator::stationConnected() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.connected;
}

// Returns false when the timeout passes first; a count already reached returns true at once.
bool AplipackSimulator::waitUntilSent(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_.mutex);
    return shared_.changed.wait_for(lock, timeout, [&] { return shared_.sent >= count; });
}

}  // namespace pa::sim
