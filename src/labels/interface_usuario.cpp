#include "labels/interface_usuario.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <mutex>

#include "dialogs/mensagem_padrao.h"

namespace pa::labels {
namespace {

std::mutex mutexExibicao;
ExibicaoMensagem exibicaoInstalada;

void MostrarNaJanela(const MensagemOperador& m) {
    SincronizarInterface([&] {
        dialogs::MostrarMensagemPadrao(QString::fromStdString(m.texto), m.tamanhoFonte, m.somErro);
    });
}

}  // namespace

void SincronizarInterface(const std::function<void()>& chamada) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        chamada();
        return;
    }
    QMetaObject::invokeMethod(app, chamada, Qt::BlockingQueuedConnection);
}

void ExibirMensagem(const MensagemOperador& mensagem) {
    ExibicaoMensagem exibicao;
    {
        std::lock_guard lock(mutexExibicao);
        exibicao = exibicaoInstalada;
    }
    if (exibicao)
        exibicao(mensagem);
    else
        MostrarNaJanela(mensagem);
}

ExibicaoMensagemTemporaria::ExibicaoMensagemTemporaria(ExibicaoMensagem exibicao) {
    std::lock_guard lock(mutexExibicao);
    anterior_ = std::exchange(exibicaoInstalada, std::move(exibicao));
}

ExibicaoMensagemTemporaria::~ExibicaoMensagemTemporaria() {
    std::lock_guard lock(mutexExibicao);
    exibicaoInstalada = std::move(anterior_);
}

}  // namespace pa::labels
