#include "dialogs/message_box_operator_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "dialogs/mensagem_padrao.h"
#include "platform/station_log.h"
#include "platform/ui_thread_call.h"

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
    // The window it belongs to may be destroyed while the box is open (the station ending): the
    // box then goes with it, and exec returns.
    qCInfo(pa::platform::lcDialogs).noquote() << (caption.isEmpty() ? standard : caption) << text;
    QPointer<QMessageBox> box = new QMessageBox(icon, caption.isEmpty() ? standard : caption, text,
                                                QMessageBox::Ok, QApplication::activeWindow());
    box->exec();
    delete box.data();
}

}  // namespace

void MessageBoxOperatorMessages::show(pa::platform::MessageKind kind, const std::string& caption,
                                      const std::string& text) {
    // The box owns its texts: a worker thread may stop waiting for it while the window closes.
    pa::platform::RunOnUiThread(
        [kind, qCaption = QString::fromStdString(caption), qText = QString::fromStdString(text)] {
            ShowBox(kind, qCaption, qText);
        },
        pa::platform::OnClosing::Abandon);
}

void MessageBoxOperatorMessages::showLarge(const std::string& text, int fontSize, bool errorSound) {
    pa::platform::RunOnUiThread(
        [qText = QString::fromStdString(text), fontSize, errorSound] {
            MostrarMensagemPadrao(qText, fontSize, errorSound);
        },
        pa::platform::OnClosing::Abandon);
}

}  // namespace pa::dialogs
