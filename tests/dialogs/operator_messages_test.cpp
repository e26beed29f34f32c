/*
 * Checks the message-box form of operator messages. It checks that each kind and caption gives the
 * right window title and icon, and that a call made on a worker thread blocks until the window is
 * answered on the UI thread. Each test arms a handler through WhenModalOpens before the call that
 * opens the window; the handler records what was shown and closes the window. The worker tests run
 * a QEventLoop, which the worker quits with a queued call only after show or showLarge has
 * returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <thread>

#include "dialogs/mensagem_padrao.h"
#include "dialogs/message_box_operator_messages.h"
#include "grabs.h"

namespace pa::dialogs {
namespace {

using pa::platform::MessageKind;

// Filled in by the handler while the box is open, so the test can compare it after show returns.
struct Seen {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box and tells what it showed.
void AnswerNextBox(Seen& seen) {
    // Armed before the call that opens the box, since that call returns only once accept closes
    // it.
    pa::test::WhenModalOpens([&seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
}

TEST(OperatorMessagesBox, KindsCaptionsAndIcons) {
    struct Case {
        MessageKind kind;
        std::string caption;
        QString expectedCaption;
        QMessageBox::Icon icon;
    };
    // An empty caption takes the kind's default title, Warning giving "Advertência" and Error
    // giving "Erro"; any other caption is used as it stands.
    const Case cases[] = {
        {MessageKind::Warning, pa::platform::kCaptionAdvertencia, ".:: Advertência ::.",
         QMessageBox::Warning},
        {MessageKind::Warning, "", "Advertência", QMessageBox::Warning},
        {MessageKind::Error, "", "Erro", QMessageBox::Critical},
        {MessageKind::Information, "Balança", "Balança", QMessageBox::Information},
    };
    MessageBoxOperatorMessages messages;
    for (const Case& c : cases) {
        Seen seen;
        AnswerNextBox(seen);
        messages.show(c.kind, c.caption, "Porta COM3 não encontrada.");
        EXPECT_EQ(seen.caption, c.expectedCaption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text, "Porta COM3 não encontrada.");
    }
}

TEST(OperatorMessagesBox, AWorkerThreadWaitsForTheOperator) {
    MessageBoxOperatorMessages messages;
    pa::platform::ScopedOperatorMessages installed(messages);
    Seen seen;
    AnswerNextBox(seen);
    QEventLoop loop;
    bool returned = false;
    std::thread worker([&] {
        pa::platform::operatorMessages().show(MessageKind::Error, "", "Etiqueta não impressa");
        returned = true;  // only after the box was answered on the UI thread
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The box the worker asks for opens while this loop runs; join then waits for the thread to
    // finish.
    loop.exec();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(seen.text, "Etiqueta não impressa");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(OperatorMessagesBox, ALargeMessageFromAWorkerOpensTheMessageWindow) {
    MessageBoxOperatorMessages messages;
    pa::platform::ScopedOperatorMessages installed(messages);
    QString text;
    int pointSize = 0;
    pa::test::WhenModalOpens([&](QWidget* w) {
        auto* m = qobject_cast<TF_MensagemPadrao*>(w);
        ASSERT_NE(m, nullptr);
        text = m->lblMsg->text();
        // The size handed to showLarge, 20 here, must reach the label's font.
        pointSize = m->lblMsg->font().pointSize();
        m->close();
    });
    QEventLoop loop;
    bool returned = false;
    std::thread worker([&] {
        pa::platform::operatorMessages().showLarge("Problemas ao abrir a porta", 20, false);
        returned = true;  // only after the window was closed on the UI thread
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(text, "Problemas ao abrir a porta");
    EXPECT_EQ(pointSize, 20);
}

}  // namespace
}  // namespace pa::dialogs
