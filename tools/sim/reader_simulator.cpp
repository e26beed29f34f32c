/*
 * Writes reader codes through a Worker that owns either a serial port or a local TCP server and
 * lives on a WorkerThread. The simulator keeps the start and stop strings itself and hands every
 * write to the worker through call, taking back the peer count the worker fills in. The client
 * count is an atomic shared by reference: the worker's connection handlers raise and lower it, and
 * clients() reads it directly.
 */
#include "tools/sim/reader_simulator.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pa::sim {

// Lives on the simulator's thread: the port, the server and its clients are touched only there.
class ReaderSimulator::Worker : public QObject {
  public:
    Worker(ReaderConfig config, std::atomic<int>& clients)
        : config_(std::move(config)), clients_(clients) {}

    // Returns an error text, empty on success.
    std::string start() {
        // A serial device takes precedence even when tcpPort is also set.
        if (!config_.serialDevice.empty()) {
            serial_ = std::make_unique<QSerialPort>(QString::fromStdString(config_.serialDevice));
            if (!serial_->open(QIODevice::ReadWrite))
                return "cannot open " + config_.serialDevice + ": " +
                       serial_->errorString().toStdString();
            return {};
        }
        if (config_.tcpPort < 0)
            return "no serial device and no TCP port given";
        server_ = std::make_unique<QTcpServer>();
        if (!server_->listen(QHostAddress::LocalHost, static_cast<quint16>(config_.tcpPort)))
            return "cannot listen on port " + std::to_string(config_.tcpPort) + ": " +
                   server_->errorString().toStdString();
        // Takes every pending connection in one go, since a single newConnection signal can stand
        // for several. Each socket's disconnected handler lowers the count and deletes the socket
        // later.
        connect(server_.get(), &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* c = server_->nextPendingConnection()) {
                ++clients_;
                connect(c, &QTcpSocket::disconnected, this, [this, c] {
                    --clients_;
                    c->deleteLater();
                });
            }
        });
        return {};
    }

    int port() const { return server_ ? server_->serverPort() : -1; }

    void stop() {
        serial_.reset();
        // The sockets' handlers are detached first, so their disconnected handlers do not run
        // while the server and its child sockets are destroyed.
        if (server_)
            for (QTcpSocket* c : server_->findChildren<QTcpSocket*>())
                c->disconnect(this);
        server_.reset();  // its connections are its children
    }

    // Returns how many peers took every byte: 1 or 0 for the serial device, and for TCP the
    // connected clients whose write accepted the whole buffer, 0 when there are none.
    int write(const std::string& bytes) {
        const auto size = static_cast<qint64>(bytes.size());
        if (serial_) {
            const bool ok = serial_->write(bytes.data(), size) == size;
            serial_->flush();
            return ok ? 1 : 0;
        }
        int peers = 0;
        for (QTcpSocket* c : server_->findChildren<QTcpSocket*>()) {
            if (c->state() != QAbstractSocket::ConnectedState)
                continue;
            if (c->write(bytes.data(), size) == size)
                ++peers;
            c->flush();
        }
        return peers;
    }

  private:
    ReaderConfig config_;
    std::atomic<int>& clients_;
    std::unique_ptr<QSerialPort> serial_;
    std::unique_ptr<QTcpServer> server_;
};

ReaderSimulator::ReaderSimulator(ReaderConfig config)
    : start_(config.start), stop_(config.stop), worker_(new Worker(std::move(config), clients_)) {
    // The port is read on the worker's thread after start, so with tcpPort 0 tcpPort() reports the
    // port the server got, and -1 when a serial device is used.
    worker_.start();
    worker_.call([this](Worker& w) { tcpPort_ = w.port(); });
}

ReaderSimulator::~ReaderSimulator() = default;

int ReaderSimulator::send(const std::string& code) {
    return writeRaw(start_ + code + stop_);
}

int ReaderSimulator::writeRaw(const std::string& bytes) {
    int peers = 0;
    worker_.call([&](Worker& w) { peers = w.write(bytes); });
    return peers;
}

}  // namespace pa::sim
