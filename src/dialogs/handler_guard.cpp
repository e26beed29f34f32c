/*
 * Keeps one process-wide exception handler behind a mutex. HandleException copies the handler
 * under the lock and calls it outside the lock, so the handler may replace itself or block. With
 * no handler, or when the handler throws, the error is shown in a plain critical message box.
 */
#include "dialogs/handler_guard.h"

#include <QApplication>
#include <QMessageBox>
#include <mutex>
#include <stdexcept>

namespace pa::dialogs {
namespace {

std::mutex handlerMutex;
ExceptionHandler installedHandler;

QWidget* ParentWidget(QObject* sender) {
    auto* w = qobject_cast<QWidget*>(sender);
    // Uses the sender's top-level window, or the active window when the sender is not a widget.
    return w ? w->window() : QApplication::activeWindow();
}

// noexcept, and every exception from the message box is swallowed.
void ShowPlain(QObject* sender, const QString& text) noexcept {
    try {
        QMessageBox::critical(ParentWidget(sender), QApplication::applicationName(), text);
    } catch (...) {
    }
}

}  // namespace

void SetExceptionHandler(ExceptionHandler handler) {
    std::lock_guard lock(handlerMutex);
    installedHandler = std::move(handler);
}

void HandleException(QObject* sender, const std::exception& e) noexcept {
    ExceptionHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = installedHandler;
    }
    if (!handler) {
        ShowPlain(sender, QString::fromUtf8(e.what()));
        return;
    }
    try {
        handler(sender, e);
    } catch (const std::exception& failure) {
        // Shows the original error followed by the handler's own failure.
        ShowPlain(sender, QString::fromUtf8(e.what()) + "\n\n" + QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowPlain(sender, QString::fromUtf8(e.what()));
    }
}

// An unknown exception is wrapped in a runtime_error with a translated text, so it takes the same
// path as the others.
void HandleUnknownException(QObject* sender) noexcept {
    HandleException(
        sender,
        std::runtime_error(
            QCoreApplication::translate("HandlerGuard", "Exceção desconhecida").toStdString()));
}

}  // namespace pa::dialogs
