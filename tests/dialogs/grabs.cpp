#include "grabs.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace pa::test {
namespace {

// Waits for the next modal window to be shown, then hands it over from inside its event loop.
class ModalWatcher : public QObject {
  public:
    explicit ModalWatcher(std::function<void(QWidget*)> onModal) : onModal_(std::move(onModal)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowModality() == Qt::NonModal)
            return false;
        qApp->removeEventFilter(this);
        modal_ = widget;
        showLevel_ = QThread::currentThread()->loopLevel();
        post();
        return false;
    }

  private:
    // The window is handed over once its own event loop runs (a window that processes events
    // while it is being shown must not be closed before its loop starts).
    void post() {
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                if (modal_ && QThread::currentThread()->loopLevel() <= showLevel_)
                    return post();
                if (modal_)
                    onModal_(modal_);
                delete this;
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> modal_;
    int showLevel_ = 0;
    std::function<void(QWidget*)> onModal_;
};

}  // namespace

QString GrabsDir() {
    QDir().mkpath(PA_GRABS_DIR);
    return PA_GRABS_DIR;
}

QString SaveGrab(QWidget* widget, const QString& name) {
    const QString path = GrabsDir() + "/" + name + ".png";
    widget->grab().save(path);
    return path;
}

void WhenModalOpens(std::function<void(QWidget*)> onModal) {
    new ModalWatcher(std::move(onModal));
}

}  // namespace pa::test
