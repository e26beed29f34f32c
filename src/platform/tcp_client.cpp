/*
 * Wraps a QTcpSocket, logs connects, disconnects and errors under pa.devices, and re-emits them as
 * its own signals with std::string payloads. open() checks host and port, drops any earlier
 * connection and starts connecting. waitUntilConnected can then block the caller in a local event
 * loop until the outcome is known.
 */
#include "platform/tcp_client.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/station_log.h"

namespace pa::platform {

TcpClient::TcpClient(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        qCInfo(lcDevices).noquote() << "conectado a" << endpoint();
        emit connected();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        qCInfo(lcDevices).noquote() << "desconectado de" << endpoint();
        emit disconnected();
    });
    connect(&socket_, &QTcpSocket::readyRead, this,
            [this] { emit dataReceived(socket_.readAll().toStdString()); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        qCWarning(lcDevices).noquote() << endpoint() << socket_.errorString();
        emit errorOccurred(socket_.errorString().toStdString());
    });
}

void TcpClient::open() {
    if (host_.empty())
        throw TcpClientError("Endereço não informado");
    if (port_ < 1 || port_ > 65535)
        throw TcpClientError("Porta inválida: " + std::to_string(port_));
    // Aborting first means a repeated open() replaces any connection or attempt in progress.
    close();
    socket_.connectToHost(QString::fromStdString(host_), static_cast<quint16>(port_));
}

QString TcpClient::endpoint() const {
    return QString::fromStdString(host_) + ":" + QString::number(port_);
}

void TcpClient::close() {
    socket_.abort();
}

bool TcpClient::waitUntilConnected(int msecs) {
    if (isActive())
        return true;
    // With no attempt in progress, either because open() was never called or it already failed,
    // there is nothing to wait for.
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return false;
    QEventLoop loop;
    // The timeout, a connection or an error quits the loop, whichever comes first. Other events
    // are processed meanwhile, so slots may run before this returns.
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    connect(&socket_, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(&socket_, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    loop.exec();
    return isActive();
}

}  // namespace pa::platform
