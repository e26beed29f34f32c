// The one funnel for exceptions that escape an event handler of the library's windows.
//
// The library lives inside a host's process and cannot override QApplication::notify, and an
// exception must never unwind through Qt's event dispatch. So every slot and every overridden
// event handler of the library's windows runs through RunGuarded (connect with Guarded): an
// escaping exception is caught at that boundary and handed to the installed handler, which
// DBSync points at the error dialog's Translate.
#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <utility>

namespace pa::dialogs {

using ExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;

// Installs the handler; an empty one restores the default (a plain critical message box).
void SetExceptionHandler(ExceptionHandler handler);

// Hands an escaped exception to the installed handler. Never throws: when the handler itself
// fails, both messages are shown in a plain message box.
void HandleException(QObject* sender, const std::exception& e) noexcept;
void HandleUnknownException(QObject* sender) noexcept;

template <class F>
void RunGuarded(QObject* sender, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        HandleException(sender, e);
    } catch (...) {
        HandleUnknownException(sender);
    }
}

// A slot functor for QObject::connect that runs `method` on `obj` through RunGuarded.
template <class Obj, class... Args>
auto Guarded(Obj* obj, void (Obj::*method)(Args...)) {
    return [obj, method](Args... args) {
        RunGuarded(obj, [&] { (obj->*method)(std::forward<Args>(args)...); });
    };
}

}  // namespace pa::dialogs
