// A non-blocking TCP client that a scale on the network is read through: host, port, open and
// close, and events for data and errors.
#pragma once

#include <QObject>
#include <QTcpSocket>
#include <stdexcept>
#include <string>

namespace pa::platform {

// The host or port cannot be connected to at all (empty host, port outside 1..65535).
struct TcpClientError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TcpClient : public QObject {
    Q_OBJECT
  public:
    explicit TcpClient(QObject* parent = nullptr);

    void setHost(std::string host) { host_ = std::move(host); }
    const std::string& host() const { return host_; }
    void setPort(int port) { port_ = port; }
    int port() const { return port_; }

    // Starts connecting and returns at once; connected() or errorOccurred() follows.
    void open();
    // Drops the connection, or the attempt in progress, at once.
    void close();
    bool isActive() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Runs the event loop until connected, failed, or `msecs` passed; true when connected.
    bool waitUntilConnected(int msecs);

  signals:
    void connected();
    void dataReceived(const std::string& data);
    void errorOccurred(const std::string& message);
    void disconnected();

  private:
    QString endpoint() const;  // "host:port", for the log

    std::string host_;
    int port_ = 0;
    QTcpSocket socket_;
};

}  // namespace pa::platform
