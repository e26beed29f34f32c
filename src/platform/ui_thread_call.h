// Calls from worker threads that run on the user-interface thread and wait for their end, and the
// closing of the interface, which makes every such wait give up: nothing waits in a cycle while
// the windows go (a window waiting for its threads, a thread waiting for the window).
#pragma once

#include <functional>

namespace pa::platform {

// What a waiting call does once the interface is closing.
enum class OnClosing {
    // A call not yet begun never runs; one already running is waited for.
    Skip,
    // The caller stops waiting even while the call runs (an operator message left open): the
    // call must own everything it uses.
    Abandon,
};

// True on the user-interface thread (the application's), and on any thread of a process with no
// application object; what Q_ASSERT checks where a function must run there.
bool OnUiThread();

// Runs `call` on the user-interface thread and returns once it has run; on the calling thread at
// once when that is the user-interface thread or the process has no application object. While
// the interface is closing the wait gives up as `onClosing` says. True when the call ran to its
// end; an exception of the call reaches the caller.
bool RunOnUiThread(std::function<void()> call, OnClosing onClosing);

// While one lives (and once the application is about to quit) the interface is closing.
class InterfaceClosing {
  public:
    InterfaceClosing();
    ~InterfaceClosing();
    InterfaceClosing(const InterfaceClosing&) = delete;
    InterfaceClosing& operator=(const InterfaceClosing&) = delete;
};

}  // namespace pa::platform
