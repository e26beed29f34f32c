#include "tests/platform/http_get.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <stdexcept>

namespace pa::test {

// Sends one HTTP/1.0 request and reads until the server closes the connection or 30 s pass with no
// data. It checks the status line and returns everything after the blank line that ends the
// headers.
std::string HttpGet(int port, const std::string& path) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!socket.waitForConnected(30000))
        throw std::runtime_error("no connection to port " + std::to_string(port));
    socket.write(QByteArray::fromStdString("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
    QByteArray answer;
    // HTTP/1.0: the server closes the connection after the body.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    // mid(9, 3) is the status code after "HTTP/1.x ": "HTTP/1.0 200 OK" gives "200".
    if (!answer.startsWith("HTTP/1.") || answer.mid(9, 3) != "200" || body < 0)
        throw std::runtime_error("not a 200 answer: " + answer.left(200).toStdString());
    // body + 4 skips the "\r\n\r\n" itself.
    return answer.mid(body + 4).toStdString();
}

}  // namespace pa::test
