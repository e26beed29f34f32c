// The station as a notify service of systemd: READY=1 once its link listens or connects, the line
// and its state in one STATUS= line, and the watchdog's ping while the user-interface thread
// (whose timer sends it) and the running reading thread's loop (its last beat) are both alive.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace pa::station {

class CanaisEstacao;

class ServicoEstacao : public QObject {
    Q_OBJECT
  public:
    // `leituraEmCurso`: a reading thread runs its loop, so its beats must be fresh.
    ServicoEstacao(CanaisEstacao& canais, std::function<bool()> leituraEmCurso, QObject* parent);

    void Linha(const QString& descricao);
    void Status(const QString& texto);
    // The controller link's state, as the status line names it; empty: none to tell.
    void Controlador(const QString& estado);
    // The link listens or is connected: the station is ready.
    void Pronto();

    // The watchdog's interval; zero when the service asks for none.
    std::chrono::microseconds Intervalo() const { return intervalo_; }

  private:
    void Vigiar();
    void Publicar();

    CanaisEstacao& canais_;
    std::function<bool()> leituraEmCurso_;
    QTimer vigia_;
    std::chrono::microseconds intervalo_;
    QString linha_, status_, controlador_;
};

}  // namespace pa::station
