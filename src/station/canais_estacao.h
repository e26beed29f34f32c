// The station window's latest-received-text slots and restart flags, under the window's one lock,
// with the wake-up that the reading thread's open-ended waits sleep on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace pa::station {

// The texts that the window's port and socket events leave for the reading thread.
enum class Canal {
    ComPortLeitor,    // vRetornoComPortLeitor
    ComPortBalanca,   // vRetornoComPortBalanca
    ssClientBalanca,  // vRetornossClientBalanca
};
// The controllers' records (vRetornossClientAutomatizacao, vRetornossServerAutomatizacao) and
// the last one taken (vControleValor) are the line's record queue, FilaRegistros.

class CanaisEstacao {
  public:
    // Every write wakes the waiters.
    void Gravar(Canal canal, std::string texto);
    std::string Ler(Canal canal) const;  // a copy taken under the lock
    void Limpar(Canal canal) { Gravar(canal, {}); }

    bool ErroThread() const;
    void SetErroThread(bool v);
    bool ReiniciaThread() const;
    void SetReiniciaThread(bool v);

    // Open-ended wait: until `canal` holds a text other than `diferenteDe`, which it returns;
    // nothing when `parada` becomes true first (the stop request calls Acordar).
    std::optional<std::string> AguardarTexto(Canal canal, const std::atomic<bool>& parada,
                                             const std::string& diferenteDe = {}) const;
    // Bounded wait (the weighing window): runs to `limite` unless the text arrives; a stop
    // request does not cut it short.
    std::optional<std::string> AguardarTextoAte(Canal canal,
                                                std::chrono::steady_clock::time_point limite,
                                                const std::string& diferenteDe = {}) const;

    // A pause that only a stop request cuts short: false when `parada` became true first.
    bool AguardarParada(const std::atomic<bool>& parada,
                        std::chrono::steady_clock::duration pausa) const;

    // Wakes every waiter so that it looks at its stop flag again.
    void Acordar();

    // The reading thread's sign of life, for the service's watchdog: its loop beats, and each
    // wait above beats as it ends and, once a pulse is set, at least once a pulse while it waits.
    void Batida() const;
    std::chrono::steady_clock::time_point UltimaBatida() const;
    void SetPulso(std::chrono::steady_clock::duration pulso);

  private:
    std::string& slot(Canal canal);
    const std::string& slot(Canal canal) const;
    bool Novo(Canal canal, const std::string& diferenteDe) const;  // lock held
    // Waits on `g` until `pronto` holds or `limite` passes, beating every pulse; pronto().
    template <class Pronto>
    bool Esperar(std::unique_lock<std::mutex>& g, std::chrono::steady_clock::time_point limite,
                 Pronto pronto) const;

    mutable std::mutex lock_;
    mutable std::condition_variable mudou_;
    std::string textos_[3];
    bool erroThread_ = false;
    bool reiniciaThread_ = false;
    mutable std::atomic<std::chrono::steady_clock::rep> batida_{0};
    std::atomic<std::chrono::steady_clock::rep> pulso_{0};  // 0: no pulse
};

}  // namespace pa::station
