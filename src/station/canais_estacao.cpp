/*
 * State shared between the station window's event handlers and its reading thread: three text
 * slots and two flags under lock_, with mudou_ as the wake-up for waits. Writers call Gravar or
 * Acordar, which notify after releasing the lock; the reading thread waits through Esperar, which
 * also records heartbeats in batida_ for a watchdog that reads them without the lock.
 */
#include "station/canais_estacao.h"

#include <algorithm>

namespace pa::station {

std::string& CanaisEstacao::slot(Canal canal) {
    // The enum's value indexes textos_ directly, so the three enumerators and the array's size
    // must stay in step.
    return textos_[static_cast<int>(canal)];
}
const std::string& CanaisEstacao::slot(Canal canal) const {
    return textos_[static_cast<int>(canal)];
}

void CanaisEstacao::Gravar(Canal canal, std::string texto) {
    {
        std::lock_guard g(lock_);
        slot(canal) = std::move(texto);
    }
    // Notified after the lock is released, so woken waiters need not block on it at once.
    mudou_.notify_all();
}

std::string CanaisEstacao::Ler(Canal canal) const {
    std::lock_guard g(lock_);
    return slot(canal);
}

bool CanaisEstacao::ErroThread() const {
    std::lock_guard g(lock_);
    return erroThread_;
}

void CanaisEstacao::SetErroThread(bool v) {
    std::lock_guard g(lock_);
    erroThread_ = v;
}

bool CanaisEstacao::ReiniciaThread() const {
    std::lock_guard g(lock_);
    return reiniciaThread_;
}

void CanaisEstacao::SetReiniciaThread(bool v) {
    std::lock_guard g(lock_);
    reiniciaThread_ = v;
}

bool CanaisEstacao::Novo(Canal canal, const std::string& diferenteDe) const {
    // Caller holds lock_. An empty slot never counts as new, so Limpar wakes waiters without
    // ending their waits.
    return !slot(canal).empty() && slot(canal) != diferenteDe;
}

template <class Pronto>
bool CanaisEstacao::Esperar(std::unique_lock<std::mutex>& g,
                            std::chrono::steady_clock::time_point limite, Pronto pronto) const {
    using Relogio = std::chrono::steady_clock;
    for (;;) {
        // The pulse is read again on each step, so SetPulso takes effect from the next step.
        const Relogio::duration pulso(pulso_.load());
        // With no pulse and no limit it waits plainly; otherwise it waits in steps of at most one
        // pulse. With a pulse of 1 s and a limit 2.5 s away, steps end at +1 s, +2 s and +2.5 s,
        // the last being the limit, and each step beats.
        if (pulso.count() == 0 && limite == Relogio::time_point::max()) {
            mudou_.wait(g, pronto);
            Batida();
            return true;
        }
        const Relogio::time_point ate =
            pulso.count() > 0 ? std::min(limite, Relogio::now() + pulso) : limite;
        const bool feito = mudou_.wait_until(g, ate, pronto);
        Batida();
        // Returns once the predicate holds, the step ended at the limit itself, or the clock has
        // passed the limit.
        if (feito || ate == limite || Relogio::now() >= limite)
            return feito;
    }
}

std::optional<std::string> CanaisEstacao::AguardarTexto(Canal canal,
                                                        const std::atomic<bool>& parada,
                                                        const std::string& diferenteDe) const {
    std::unique_lock g(lock_);
    Esperar(g, std::chrono::steady_clock::time_point::max(),
            [&] { return parada.load() || Novo(canal, diferenteDe); });
    // A stop request wins even when a text arrived at the same moment.
    if (parada.load())
        return std::nullopt;
    return slot(canal);
}

std::optional<std::string> CanaisEstacao::AguardarTextoAte(
    Canal canal, std::chrono::steady_clock::time_point limite,
    const std::string& diferenteDe) const {
    std::unique_lock g(lock_);
    if (!Esperar(g, limite, [&] { return Novo(canal, diferenteDe); }))
        return std::nullopt;
    return slot(canal);
}

bool CanaisEstacao::AguardarParada(const std::atomic<bool>& parada,
                                   std::chrono::steady_clock::duration pausa) const {
    std::unique_lock g(lock_);
    // True means the whole pause passed without a stop request.
    return !Esperar(g, std::chrono::steady_clock::now() + pausa, [&] { return parada.load(); });
}

void CanaisEstacao::Acordar() {
    // Taking the lock orders the caller's flag change before any waiter's next look at it.
    { std::lock_guard g(lock_); }
    mudou_.notify_all();
}

void CanaisEstacao::Batida() const {
    // Kept as a raw count so the watchdog reads it without lock_; UltimaBatida before any beat is
    // the clock's epoch.
    batida_.store(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::chrono::steady_clock::time_point CanaisEstacao::UltimaBatida() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(batida_.load()));
}

void CanaisEstacao::SetPulso(std::chrono::steady_clock::duration pulso) {
    pulso_.store(pulso.count());
}

}  // namespace pa::station
