/*
 * Builds weighing frames from the configured weight list and sends one every intervalMs through a
 * Worker. The Worker owns the serial port or the loopback TCP server, the server's client sockets
 * and the timer. The constructor rejects an empty weight list before any Worker exists, then
 * starts it and reads back the port it listens on. The timer that drives send() is created last in
 * start(), so a start that fails sends nothing; stop() tears things down so that no tick reaches a
 * freed socket.
 */
#include "tools/sim/scale_simulator.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace pa::sim {

// Lives on the simulator's thread: everything it owns is created and destroyed there.
class ScaleSimulator::Worker : public QObject {
  public:
    explicit Worker(ScaleConfig config) : config_(std::move(config)) {}

    // Returns an error text, empty on success.
    std::string start() {
        // A serial device wins over a TCP port when both are given, so only one of the two is ever
        // opened.
        if (!config_.serialDevice.empty()) {
            serial_ = std::make_unique<QSerialPort>(QString::fromStdString(config_.serialDevice));
            if (!serial_->open(QIODevice::ReadWrite))
                return "cannot open " + config_.serialDevice + ": " +
                       serial_->errorString().toStdString();
        } else if (config_.tcpPort >= 0) {
            server_ = std::make_unique<QTcpServer>();
            // Listens on the loopback interface only; with port 0 the system picks a port, which
            // port() then reports.
            if (!server_->listen(QHostAddress::LocalHost, static_cast<quint16>(config_.tcpPort)))
                return "cannot listen on port " + std::to_string(config_.tcpPort) + ": " +
                       server_->errorString().toStdString();
            // Drains every pending connection on each signal, because several may queue before the
            // handler runs. Clients are only ever added; send() skips those no longer connected.
            QObject::connect(server_.get(), &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket* c = server_->nextPendingConnection())
                    clients_.push_back(c);
            });
        } else {
            return "no serial device and no TCP port given";
        }
        // Reached only when the device or server is ready, so a failed start leaves no timer
        // running.
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { send(); });
        timer_->start(config_.intervalMs);
        return {};
    }

    // -1 when the frames go to a serial device.
    int port() const { return server_ ? server_->serverPort() : -1; }

    void stop() {
        // The timer goes first so no tick runs send() over sockets being freed. The client
        // pointers are dropped before the server, which owns and deletes them.
        timer_.reset();
        clients_.clear();
        server_.reset();  // its connections are its children
        serial_.reset();
    }

  private:
    std::string nextFrame() {
        // A count below 1 is treated as 1. With framesPerWeight 2 and weights {1.0, 2.0}: sent_ 0
        // and 1 give 1.0 as weighing 1, sent_ 2 and 3 give 2.0 as weighing 2, and sent_ 4 gives
        // 1.0 again as weighing 3. The weighing number keeps rising while the weights cycle.
        const size_t per = static_cast<size_t>(std::max(1, config_.framesPerWeight));
        const size_t index = (sent_ / per) % config_.weightsKg.size();
        const double kg = config_.weightsKg[index];
        const int weighing = static_cast<int>(sent_ / per) + 1;
        ++sent_;
        switch (config_.layout) {
            case ScaleLayout::Sequence:
                return SequenceFrame(weighing, kg);
            case ScaleLayout::Bracketed:
                return BracketedFrame(kg, config_.stable);
            case ScaleLayout::Fixed:
                // Fixed, and any value not named above, falls through to the fixed frame after the
                // switch.
                break;
        }
        return FixedFrame(kg, config_.stable);
    }

    // sent_ advances on every tick even with no client connected, so a late client joins in the
    // middle of the sequence.
    void send() {
        const std::string frame = nextFrame();
        if (serial_)
            serial_->write(frame.data(), static_cast<qint64>(frame.size()));
        for (QTcpSocket* c : clients_)
            if (c->state() == QAbstractSocket::ConnectedState)
                c->write(frame.data(), static_cast<qint64>(frame.size()));
    }

    ScaleConfig config_;
    size_t sent_ = 0;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QSerialPort> serial_;
    std::unique_ptr<QTcpServer> server_;
    std::vector<QTcpSocket*> clients_;
};

// The ternary throws before any Worker is built, which keeps the modulo in nextFrame() off an
// empty list.
ScaleSimulator::ScaleSimulator(ScaleConfig config)
    : worker_(config.weightsKg.empty()
                  ? throw std::runtime_error("the simulated scale needs a weight")
                  : new Worker(std::move(config))) {
    worker_.start();
    worker_.call([this](Worker& w) { tcpPort_ = w.port(); });
}

ScaleSimulator::~ScaleSimulator() = default;

}  // namespace pa::sim
