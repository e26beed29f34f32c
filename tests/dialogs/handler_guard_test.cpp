/*
 * Tests of the exception guard for slots and callables. The fixture installs a handler that
 * records each sender and message, and clears it afterwards. Guarded wraps a member function as a
 * slot, and RunGuarded runs a callable. A handler that itself throws falls back to a message box
 * that shows both texts.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "dialogs/handler_guard.h"
#include "grabs.h"

namespace pa::dialogs {
namespace {

class Thrower : public QPushButton {
  public:
    void clickHandler() { throw std::runtime_error("falha no clique"); }
};

class HandlerGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler captures this, so TearDown clears it before the fixture is gone.
        SetExceptionHandler([this](QObject* sender, const std::exception& e) {
            senders.push_back(sender);
            messages.push_back(e.what());
        });
    }
    void TearDown() override { SetExceptionHandler({}); }
    std::vector<QObject*> senders;
    std::vector<std::string> messages;
};

TEST_F(HandlerGuard, ASlotsExceptionReachesTheHandlerWithItsSender) {
    Thrower button;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     Guarded(&button, &Thrower::clickHandler));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Two clicks give two reports: the guarded slot stays connected after its first throw.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "falha no clique");
    EXPECT_EQ(senders[0], &button);
}

TEST_F(HandlerGuard, AnythingThrownIsReported) {
    QObject sender;
    // The int 42 is not a std::exception but is still reported, with a fixed text. The call that
    // does not throw reports nothing, which is why exactly one message is expected.
    RunGuarded(&sender, [] { throw 42; });
    RunGuarded(&sender, [] {});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Exceção desconhecida");
}

TEST(HandlerGuardFallback, AFailingHandlerFallsBackToAMessageBoxWithBothTexts) {
    SetExceptionHandler(
        [](QObject*, const std::exception&) { throw std::runtime_error("banco fora do ar"); });
    QString shown;
    pa::test::WhenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    QObject sender;
    RunGuarded(&sender, [] { throw std::runtime_error("erro original"); });
    // This test has no fixture TearDown, so the throwing handler is removed by hand.
    SetExceptionHandler({});
    EXPECT_TRUE(shown.contains("erro original"));
    EXPECT_TRUE(shown.contains("banco fora do ar"));
}

}  // namespace
}  // namespace pa::dialogs
