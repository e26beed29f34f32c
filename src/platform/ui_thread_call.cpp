/*
 * Runs a function on the Qt application's thread and makes the caller wait for it, giving up once
 * the interface is closing. RunOnUiThread queues a shared Call on the application object. Run
 * marks it Running, runs the body and records any exception. The waiting thread sleeps on
 * `changed` until the call is Done or closing lets it give up. Closing means an InterfaceClosing
 * is alive or aboutToQuit has fired for the application being followed.
 */
#include "platform/ui_thread_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <memory>

#include "common/mutex.h"

namespace pa::platform {
namespace {

Mutex mutex;
CondVar changed;
// The number of InterfaceClosing objects now alive.
int closing PA_GUARDED_BY(mutex) = 0;
bool quitting PA_GUARDED_BY(mutex) = false;
// The application whose quitting is followed.
QCoreApplication* watched PA_GUARDED_BY(mutex) = nullptr;

struct Call {
    enum class State { Queued, Running, Done, GivenUp };
    std::function<void()> body;
    State state PA_GUARDED_BY(mutex) = State::Queued;
    std::exception_ptr failure PA_GUARDED_BY(mutex);
};

bool Closing() PA_REQUIRES(mutex) {
    return closing > 0 || quitting;
}

void FollowQuit(QCoreApplication* app) PA_REQUIRES(mutex) {
    // Connects only once per application instance; a new instance starts with quitting reset.
    if (watched == app)
        return;
    watched = app;
    quitting = false;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        {
            MutexLock g(mutex);
            quitting = true;
        }
        changed.NotifyAll();
    });
}

void Run(const std::shared_ptr<Call>& c) {
    {
        MutexLock g(mutex);
        // The caller has already returned false, so the body must not run.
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
        MutexLock g(mutex);
        c->failure = failure;
        // If the caller gave up while the body was running, the state stays GivenUp.
        if (c->state == Call::State::Running)
            c->state = Call::State::Done;
    }
    changed.NotifyAll();
}

}  // namespace

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application, any thread counts as the UI thread, so the call runs directly.
    return !app || QThread::currentThread() == app->thread();
}

bool RunOnUiThread(std::function<void()> call, OnClosing onClosing) {
    if (OnUiThread()) {
        // Runs inline; an exception propagates straight to the caller.
        call();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    auto c = std::make_shared<Call>();
    c->body = std::move(call);
    {
        MutexLock g(mutex);
        FollowQuit(app);
        if (Closing())
            return false;
    }
    // The lambda holds its own shared_ptr, so the Call outlives this function even when the caller
    // gives up.
    QMetaObject::invokeMethod(
        app, [c] { Run(c); }, Qt::QueuedConnection);

    MutexLock g(mutex);
    // Once closing, a call still Queued is given up; a Running call is waited for unless onClosing
    // is Abandon.
    while (c->state != Call::State::Done &&
           !(Closing() && (c->state == Call::State::Queued || onClosing == OnClosing::Abandon)))
        changed.Wait(g);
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
        MutexLock g(mutex);
        ++closing;
    }
    // Wakes waiters so they recheck Closing() and give up where they may.
    changed.NotifyAll();
}

InterfaceClosing::~InterfaceClosing() {
    MutexLock g(mutex);
    --closing;
}

}  // namespace pa::platform
