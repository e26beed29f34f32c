// A simulator's worker object living on a thread of its own: its start() runs there and a start
// error is thrown to the caller; its stop() runs there at stop() or destruction, then the thread
// ends and the worker is deleted.
#pragma once

#include <QMetaObject>
#include <QThread>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace pa::sim {

template <class W>
class WorkerThread {
  public:
    explicit WorkerThread(W* worker) : worker_(worker) {
        worker_->moveToThread(&thread_);
        thread_.start();
    }
    ~WorkerThread() { stop(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `f(worker)` on the worker's thread and waits for it.
    template <class F>
    void call(F&& f) {
        QMetaObject::invokeMethod(
            worker_, [this, &f] { f(*worker_); }, Qt::BlockingQueuedConnection);
    }
    // Runs `f(worker)` on the worker's thread without waiting.
    template <class F>
    void post(F f) {
        QMetaObject::invokeMethod(
            worker_, [w = worker_, f = std::move(f)]() mutable { f(*w); }, Qt::QueuedConnection);
    }

    // The worker's start(); a start() that returns a non-empty error text stops and throws it.
    void start() {
        std::string error;
        call([&error](W& w) {
            if constexpr (std::is_void_v<decltype(w.start())>) {
                (void)error;
                w.start();
            } else {
                error = w.start();
            }
        });
        if (!error.empty()) {
            stop();
            throw std::runtime_error(error);
        }
    }

    void stop() {
        if (!worker_)
            return;
        call([](W& w) { w.stop(); });
        thread_.quit();
        thread_.wait();
        delete worker_;
        worker_ = nullptr;
    }

  private:
    QThread thread_;
    W* worker_;
};

}  // namespace pa::sim
