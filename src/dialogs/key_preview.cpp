#include "dialogs/key_preview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "dialogs/handler_guard.h"

namespace pa::dialogs {

KeyPreview::KeyPreview(QWidget* window,
                       std::function<bool(QWidget* target, QKeyEvent* key)> handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    // Key events reach the focused control first; only an application-wide filter sees them
    // earlier. The filter goes away with the window.
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // A key that its control ignores travels up to the parents through this filter again: only
    // its first delivery, to the window's focused control, counts.
    QWidget* first = window_->focusWidget() ? window_->focusWidget() : window_;
    if (target != first)
        return false;
    bool swallow = false;
    RunGuarded(window_, [&] { swallow = handler_(target, static_cast<QKeyEvent*>(event)); });
    return swallow;
}

}  // namespace pa::dialogs
