/*
 * Runs signal actions on the Qt event loop and bounds how long shutdown may take. SinaisNoLaco's
 * handler only writes the signal number as one byte into a socket pair, and a notifier on the
 * other end reads it and runs the mapped action. PrazoEncerramento's watcher thread kills the
 * process unless the object is destroyed within the limit.
 */
#include "tools/host/sinais.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

SinaisNoLaco::SinaisNoLaco(std::map<int, std::function<void()>> acoes) : acoes_(std::move(acoes)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0)
        throw std::runtime_error("não foi possível preparar o tratamento dos sinais");
    // The handler writes to fds_[0] and this end reads fds_[1]; fds_ is static so the static
    // handler can reach it.
    notificador_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    QObject::connect(notificador_.get(), &QSocketNotifier::activated, [this] {
        unsigned char numero = 0;
        if (::read(fds_[1], &numero, 1) == 1)
            if (auto acao = acoes_.find(numero); acao != acoes_.end())
                acao->second();
    });
    struct sigaction sa = {};
    sa.sa_handler = &SinaisNoLaco::Sinal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume.
    sa.sa_flags = SA_RESTART;
    for (const auto& [numero, acao] : acoes_)
        ::sigaction(numero, &sa, nullptr);
}

SinaisNoLaco::~SinaisNoLaco() {
    // Handlers are reset first so no signal writes to the pair while it closes; the notifier goes
    // before its descriptor.
    for (const auto& [numero, acao] : acoes_)
        ::signal(numero, SIG_DFL);
    notificador_.reset();
    for (int& fd : fds_) {
        ::close(fd);
        fd = -1;
    }
}

void SinaisNoLaco::Sinal(int numero) {
    const auto byte = static_cast<unsigned char>(numero);
    (void)::write(fds_[0], &byte, 1);
}

PrazoEncerramento::PrazoEncerramento(std::chrono::seconds limite)
    : vigia_([this, limite] {
          // vigia_ is declared after the mutex, condition and flag, so they exist before this
          // thread runs.
          std::unique_lock lock(mutex_);
          if (fim_.wait_for(lock, limite, [this] { return terminou_; }))
              return;
          std::fprintf(stderr,
                       "station_host: o encerramento não terminou em %lld s; saindo sem esperar\n",
                       static_cast<long long>(limite.count()));
          std::fflush(stderr);
          // _Exit skips destructors and atexit handlers, so a stuck shutdown cannot also block
          // this exit.
          std::_Exit(3);
      }) {}

PrazoEncerramento::~PrazoEncerramento() {
    {
        std::lock_guard lock(mutex_);
        terminou_ = true;
    }
    fim_.notify_all();
    vigia_.join();
}
