// A listening TCP socket on the event loop that hands each accepted connection over as a
// QTcpSocket, and that lives through running out of file descriptors: QTcpServer then stops
// accepting for good, or is woken again and again for the connection it cannot accept (the event
// loop at full CPU). This one keeps a spare descriptor to take such a connection and close it at
// once, and rests a moment before it accepts again.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class QSocketNotifier;
class QTcpSocket;

namespace pa::platform {

class TcpListener : public QObject {
    Q_OBJECT
  public:
    // How long accepting rests after it found no descriptor.
    static constexpr std::chrono::milliseconds kPausaSemDescritor{1000};

    explicit TcpListener(QObject* parent = nullptr);
    ~TcpListener() override;

    // Listens on `address` (QHostAddress::Any: IPv4 and IPv6) and `port` (0: any free one).
    bool listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const { return fd_ >= 0; }
    quint16 serverPort() const { return port_; }
    QString errorString() const { return error_; }

  signals:
    // A connection accepted: `socket` is connected, unparented, and the receiver's to delete.
    void newConnection(QTcpSocket* socket);
    // A connection could not be accepted (`message` says why); accepting goes on by itself.
    void acceptError(const QString& message);

  private:
    // `any`: every IPv6 and IPv4 address.
    bool Listen(const QHostAddress& address, quint16 port, bool any);
    void Accept();

    int fd_ = -1;
    int spare_ = -1;  // /dev/null, given up to take a connection when no descriptor is left
    quint16 port_ = 0;
    QString error_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer resume_;
};

}  // namespace pa::platform
