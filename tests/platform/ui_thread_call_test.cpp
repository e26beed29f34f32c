// Calls from worker threads onto the user-interface thread, and how they give up while the
// interface closes.
#include "platform/ui_thread_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>

#include "tests/platform/qt_app.h"

namespace pa::platform {
namespace {

using namespace std::chrono_literals;

class UiThreadCall : public ::testing::Test {
  protected:
    void SetUp() override { pa::test::EnsureQtApp(); }

    // Runs `call` through RunOnUiThread on a worker thread.
    static std::future<bool> DeOutraThread(std::function<void()> call, OnClosing modo) {
        return std::async(std::launch::async,
                          [call = std::move(call), modo] { return RunOnUiThread(call, modo); });
    }
    static bool Pronto(const std::future<bool>& f) {
        return f.wait_for(0s) == std::future_status::ready;
    }
};

TEST_F(UiThreadCall, OnUiThreadIsTrueOnTheApplicationsThreadOnly) {
    EXPECT_TRUE(OnUiThread());
    EXPECT_FALSE(std::async(std::launch::async, [] { return OnUiThread(); }).get());
}

TEST_F(UiThreadCall, RunsOnTheInterfaceThreadAndHandsBackItsException) {
    std::atomic<QThread*> onde{nullptr};
    auto feita = DeOutraThread([&] { onde = QThread::currentThread(); }, OnClosing::Skip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pronto(feita); }, 30000));
    EXPECT_TRUE(feita.get());
    EXPECT_EQ(onde.load(), QCoreApplication::instance()->thread());

    auto falha = DeOutraThread([] { throw std::runtime_error("sem janela"); }, OnClosing::Skip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pronto(falha); }, 30000));
    EXPECT_THROW(falha.get(), std::runtime_error);
}

TEST_F(UiThreadCall, WhileTheInterfaceClosesACallNotYetBegunNeverRuns) {
    bool rodou = false;
    std::optional<std::future<bool>> chamada;
    {
        // The interface thread waits for the worker, as a window waits for its threads.
        const InterfaceClosing fechando;
        chamada = DeOutraThread([&] { rodou = true; }, OnClosing::Skip);
        EXPECT_FALSE(chamada->get());
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(rodou);
}

TEST_F(UiThreadCall, ClosingLeavesAMessageThatIsOpenToTheOperatorAlone) {
    // In each mode the call is running (a nested loop, as a message box's) when the interface
    // starts closing.
    for (const OnClosing modo : {OnClosing::Abandon, OnClosing::Skip}) {
        QEventLoop mensagem;
        std::optional<std::future<bool>> chamada;
        bool conferido = false;
        const auto comAMensagemAberta = [&] {
            {
                const InterfaceClosing fechando;
                if (modo == OnClosing::Abandon)
                    EXPECT_FALSE(chamada->get());  // the worker went on, the message stays
                else
                    EXPECT_EQ(chamada->wait_for(100ms), std::future_status::timeout);
            }
            conferido = true;
            mensagem.quit();
        };
        chamada = DeOutraThread(
            [&] {
                QTimer::singleShot(0, comAMensagemAberta);
                mensagem.exec();
            },
            modo);
        ASSERT_TRUE(QTest::qWaitFor([&] { return conferido; }, 30000));
        if (modo == OnClosing::Skip) {
            // A call that owns nothing of its own is waited for to its end.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Pronto(*chamada); }, 30000));
            EXPECT_TRUE(chamada->get());
        }
    }
}

}  // namespace
}  // namespace pa::platform
