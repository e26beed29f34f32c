/*
 * Operator messages go to an installed handler when one is set, and otherwise to the standard
 * message window on the UI thread. The handler slot is one global guarded by a mutex.
 * ExibicaoMensagemTemporaria swaps a handler in and restores the previous one on destruction, so
 * nested instances must end in reverse order.
 */
#include "labels/interface_usuario.h"

#include <mutex>

#include "dialogs/mensagem_padrao.h"
#include "platform/ui_thread_call.h"

namespace pa::labels {
namespace {

std::mutex mutexExibicao;
ExibicaoMensagem exibicaoInstalada;

void MostrarNaJanela(const MensagemOperador& m) {
    platform::RunOnUiThread(
        [texto = QString::fromStdString(m.texto), fonte = m.tamanhoFonte, som = m.somErro] {
            dialogs::MostrarMensagemPadrao(texto, fonte, som);
        },
        platform::OnClosing::Abandon);
}

}  // namespace

void SincronizarInterface(std::function<void()> chamada) {
    platform::RunOnUiThread(std::move(chamada), platform::OnClosing::Skip);
}

void ExibirMensagem(const MensagemOperador& mensagem) {
    ExibicaoMensagem exibicao;
    {
        std::lock_guard lock(mutexExibicao);
        // The handler is copied under the lock and called outside it. A handler that blocks, or
        // that installs another handler, then does not hold the mutex.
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
