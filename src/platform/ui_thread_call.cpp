#include "platform/ui_thread_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace pa::platform {
namespace {

std::mutex mutex;
std::condition_variable changed;
int closing = 0;
bool quitting = false;
QCoreApplication* watched = nullptr;  // the application whose quitting is followed

struct Call {
    enum class State { Queued, Running, Done, GivenUp };
    std::function<void()> body;
    State state = State::Queued;
    std::exception_ptr failure;
};

// Lock held.
bool Closing() {
    return closing > 0 || quitting;
}

// Lock held.
void FollowQuit(QCoreApplication* app) {
    if (watched == app)
        return;
    watched = app;
    quitting = false;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        {
            std::lock_guard g(mutex);
            quitting = true;
        }
        changed.notify_all();
    });
}

void Run(const std::shared_ptr<Call>& c) {
    {
        std::lock_guard g(mutex);
        if (c->state == Call::State::GivenUp)
            return;
        c->state = Call::State::Running;
    }
    std::exception_ptr failure;
    try {
        c->body();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard g(mutex);
        c->failure = failure;
        if (c->state == Call::State::Running)
            c->state = Call::State::Done;
    }
    changed.notify_all();
}

}  // namespace

bool RunOnUiThread(std::function<void()> call, OnClosing onClosing) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return true;
    }
    auto c = std::make_shared<Call>();
    c->body = std::move(call);
    {
        std::lock_guard g(mutex);
        FollowQuit(app);
        if (Closing())
            return false;
    }
    QMetaObject::invokeMethod(
        app, [c] { Run(c); }, Qt::QueuedConnection);

    std::unique_lock g(mutex);
    changed.wait(g, [&] {
        return c->state == Call::State::Done ||
               (Closing() && (c->state == Call::State::Queued || onClosing == OnClosing::Abandon));
    });
    if (c->state != Call::State::Done) {
        c->state = Call::State::GivenUp;
        return false;
    }
    if (c->failure)
        std::rethrow_exception(c->failure);
    return true;
}

InterfaceClosing::InterfaceClosing() {
    {
        std::lock_guard g(mutex);
        ++closing;
    }
    changed.notify_all();
}

InterfaceClosing::~InterfaceClosing() {
    std::lock_guard g(mutex);
    --closing;
}

}  // namespace pa::platform
