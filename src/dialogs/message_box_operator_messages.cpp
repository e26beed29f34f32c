#include "dialogs/message_box_operator_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace pa::dialogs {
namespace {

void ShowBox(pa::platform::MessageKind kind, const QString& caption, const QString& text) {
    using pa::platform::MessageKind;
    QMessageBox::Icon icon = QMessageBox::Information;
    QString standard = QCoreApplication::translate("OperatorMessages", "Informação");
    if (kind == MessageKind::Warning) {
        icon = QMessageBox::Warning;
        standard = QCoreApplication::translate("OperatorMessages", "Advertência");
    } else if (kind == MessageKind::Error) {
        icon = QMessageBox::Critical;
        standard = QCoreApplication::translate("OperatorMessages", "Erro");
    }
    QMessageBox box(icon, caption.isEmpty() ? standard : caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace

void MessageBoxOperatorMessages::show(pa::platform::MessageKind kind, const std::string& caption,
                                      const std::string& text) {
    const QString qCaption = QString::fromStdString(caption);
    const QString qText = QString::fromStdString(text);
    if (QThread::currentThread() == qApp->thread()) {
        ShowBox(kind, qCaption, qText);
        return;
    }
    QMetaObject::invokeMethod(
        qApp, [=] { ShowBox(kind, qCaption, qText); }, Qt::BlockingQueuedConnection);
}

}  // namespace pa::dialogs
