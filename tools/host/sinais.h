// Signals handled on the event loop: the handler only writes the signal's number to a socket
// pair, and the host's event loop runs the action.
#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class SinaisNoLaco {
  public:
    // `acoes`: the action of each signal (SIGTERM, SIGINT, SIGHUP...), run on the event loop.
    explicit SinaisNoLaco(std::map<int, std::function<void()>> acoes);
    ~SinaisNoLaco();  // the signals' default handling comes back
    SinaisNoLaco(const SinaisNoLaco&) = delete;
    SinaisNoLaco& operator=(const SinaisNoLaco&) = delete;

  private:
    static void Sinal(int numero);
    static inline int fds_[2] = {-1, -1};
    std::map<int, std::function<void()>> acoes_;
    std::unique_ptr<QSocketNotifier> notificador_;
};

// Once started, ends the process with exit code 3 and a line on stderr if the host has not
// finished its ending within `limite`: an unattended host never hangs on its way out.
class PrazoEncerramento {
  public:
    explicit PrazoEncerramento(std::chrono::seconds limite);
    ~PrazoEncerramento();  // the host finished in time
    PrazoEncerramento(const PrazoEncerramento&) = delete;
    PrazoEncerramento& operator=(const PrazoEncerramento&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable fim_;
    bool terminou_ = false;
    std::thread vigia_;
};
