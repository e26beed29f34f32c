// Lets a window see key presses before the focused control does, as a window with key preview.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace pa::dialogs {

class KeyPreview : public QObject {
    Q_OBJECT
  public:
    // `handler` receives every key press aimed at `window` or a control inside it and returns
    // true to swallow the key. The handler runs through the exception guard.
    KeyPreview(QWidget* window, std::function<bool(QWidget* target, QKeyEvent* key)> handler);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    std::function<bool(QWidget*, QKeyEvent*)> handler_;
};

}  // namespace pa::dialogs
