/*
 * Each loop stamps its events with the number it took at construction. The flags in RegistroCiclos
 * decide what the loop does. Preparar may throw or set the thread error flag, and Executar may
 * throw, set that flag and return, or serve readings until the stop. anotar and liberar change the
 * record under its lock and then notify mudou, which a held loop waits on.
 */
#include "ciclo_teste.h"

#include <algorithm>
#include <stdexcept>

#include "platform/operator_messages.h"
#include "station/canais_estacao.h"
#include "station/thread_leitura.h"

namespace pa::test {

void RegistroCiclos::anotar(std::string e) {
    {
        std::lock_guard g(lock);
        eventos.push_back(std::move(e));
    }
    // The notify comes after the lock is released, so a woken waiter does not block at once on it.
    mudou.notify_all();
}

bool RegistroCiclos::houve(const std::string& e) {
    std::lock_guard g(lock);
    return std::find(eventos.begin(), eventos.end(), e) != eventos.end();
}

void RegistroCiclos::liberar() {
    {
        std::lock_guard g(lock);
        segurar = false;
    }
    mudou.notify_all();
}

// criados is incremented before it is read, so the first loop made is number 1, matching the
// events' numbering.
CicloTeste::CicloTeste(std::shared_ptr<RegistroCiclos> r) : r_(std::move(r)), n_(++r_->criados) {}

void CicloTeste::Preparar(pa::station::TThreadLeitura& thread) {
    r_->anotar("preparar " + std::to_string(n_));
    if (r_->falharPreparacao)
        throw std::runtime_error("porta do leitor indisponível");
    if (r_->erroOpc)
        thread.Canais().SetErroThread(true);
}

void CicloTeste::Executar(pa::station::TThreadLeitura& thread) {
    r_->anotar("executar " + std::to_string(n_));
    thread.Aguardando();
    if (r_->falharLoop)
        throw std::runtime_error("falha inesperada do ciclo");
    bool falhar = r_->erroThread;
    {
        std::lock_guard g(r_->lock);
        // A counted failure covers only the next errosThread loops and is decremented under the
        // lock because every loop shares the record; erroThread alone makes every loop fail.
        if (r_->errosThread > 0) {
            --r_->errosThread;
            falhar = true;
        }
    }
    if (falhar) {
        thread.Canais().SetErroThread(true);
        return;
    }
    // The channel is cleared after each reading is taken. The loop ends, and records "fim", only
    // when the wait returns nothing on a stop.
    while (thread.Canais().AguardarTexto(pa::station::Canal::ComPortLeitor, thread.SinalParada())) {
        thread.Canais().Limpar(pa::station::Canal::ComPortLeitor);
        r_->anotar("caixa " + std::to_string(n_));
        if (r_->avisarOperador)
            pa::platform::operatorMessages().show(pa::platform::MessageKind::Warning, {},
                                                  "Balança sem resposta");
        // A box in progress: it ignores the stop request until the test lets it go.
        std::unique_lock g(r_->lock);
        // The predicate guards against spurious wakeups; only liberar clearing segurar lets the
        // box finish, whatever the stop signal says.
        r_->mudou.wait(g, [&] { return !r_->segurar; });
    }
    r_->anotar("fim " + std::to_string(n_));
}

void CicloTeste::Desconectar(pa::station::TThreadLeitura&) {
    r_->anotar("desconectar " + std::to_string(n_));
}

}  // namespace pa::test
