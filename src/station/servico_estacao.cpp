#include "station/servico_estacao.h"

#include "platform/service_notify.h"
#include "station/canais_estacao.h"

namespace pa::station {

ServicoEstacao::ServicoEstacao(CanaisEstacao& canais, std::function<bool()> leituraEmCurso,
                               QObject* parent)
    : QObject(parent),
      canais_(canais),
      leituraEmCurso_(std::move(leituraEmCurso)),
      intervalo_(platform::WatchdogInterval()) {
    if (intervalo_.count() == 0)
        return;
    // Three looks per interval: a ping is never more than a third of it late.
    const auto passo = std::chrono::duration_cast<std::chrono::milliseconds>(intervalo_ / 3);
    canais_.SetPulso(passo);
    vigia_.setInterval(std::max<std::chrono::milliseconds::rep>(1, passo.count()));
    connect(&vigia_, &QTimer::timeout, this, &ServicoEstacao::Vigiar);
    vigia_.start();
}

void ServicoEstacao::Vigiar() {
    // This runs on the user-interface thread: a hung one sends nothing. A hung reading loop has
    // stopped beating.
    if (leituraEmCurso_ && leituraEmCurso_() &&
        std::chrono::steady_clock::now() - canais_.UltimaBatida() > intervalo_)
        return;
    platform::NotifyWatchdog();
}

void ServicoEstacao::Linha(const QString& descricao) {
    linha_ = descricao;
    Publicar();
}

void ServicoEstacao::Status(const QString& texto) {
    status_ = texto;
    Publicar();
}

void ServicoEstacao::Controlador(const QString& estado) {
    controlador_ = estado;
    Publicar();
}

void ServicoEstacao::Pronto() {
    platform::NotifyReady();
}

void ServicoEstacao::Publicar() {
    QString linha = linha_.isEmpty() ? status_ : linha_ + ": " + status_;
    if (!controlador_.isEmpty())
        linha += "; controlador: " + controlador_;
    platform::NotifyStatus(linha.toStdString());
}

}  // namespace pa::station
