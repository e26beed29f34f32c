// A minimal station for the controller simulators: a loopback server on the test's thread that
// keeps what each connection sends and answers each read as the test decides.
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "tests/platform/qt_app.h"

namespace pa::test {

inline const std::string kOk = Utf8ToLatin1("200: Transação OK");

// Each read is one record, answered with what `responder` gives (nothing when it gives nullopt).
class EstacaoDeTeste : public QObject {
  public:
    std::function<std::optional<std::string>(const std::string&)> responder =
        [](const std::string&) { return kOk; };
    bool fecharAposLer = false;  // closes the connection after each read (and answer)
    std::vector<std::string> recebidos;
    QTcpSocket* atual = nullptr;  // the connection of the last read
    int conexoes = 0;
    std::vector<bool> encerradas;  // per connection: the controller has closed it
    QTcpServer server;

    EstacaoDeTeste() {
        EnsureQtApp();
        listen(0);
    }

    void listen(quint16 porta) {
        if (!server.listen(QHostAddress::LocalHost, porta))
            throw std::runtime_error("listen");
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++conexoes;
                encerradas.push_back(false);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { ler(s); });
                connect(s, &QTcpSocket::disconnected, this,
                        [this, i = encerradas.size() - 1] { encerradas[i] = true; });
            }
        });
    }
    ~EstacaoDeTeste() override {
        for (QTcpSocket* s : server.findChildren<QTcpSocket*>())
            s->disconnect(this);
    }

    int porta() const { return server.serverPort(); }

  private:
    void ler(QTcpSocket* s) {
        atual = s;
        const QByteArray bytes = s->readAll();
        recebidos.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (auto resposta = responder(recebidos.back()))
            s->write(resposta->data(), static_cast<qint64>(resposta->size()));
        if (fecharAposLer)
            s->disconnectFromHost();
    }
};

}  // namespace pa::test
