/*
 * Tests of the single-record and global base windows. The fixture shows a RecordWindow, which puts
 * three line edits, a two-by-three grid and a memo in the client layout, and waits until the
 * window is active so that focus and key clicks land. Each test then sends Enter, Escape or a
 * click on the close button and checks where focus goes and what the widgets hold. The last two
 * tests check the texts, sizes and flags that the base windows set.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/single_form5.h"
#include "grabs.h"

namespace pa::dialogs {
namespace {

// A single-record window with what Enter has to tell apart: edits, a grid and a memo.
class RecordWindow : public TF_Single_Form5 {
  public:
    RecordWindow() {
        // The edits are created first, so in the default focus order, which follows creation
        // order, they come as edits[0], edits[1], edits[2], ahead of the grid and the memo.
        for (auto*& e : edits) {
            e = new QLineEdit(this);
            clientLayout()->addWidget(e);
        }
        model.setRowCount(2);
        model.setColumnCount(3);
        grid = new QTableView(this);
        grid->setModel(&model);
        memo = new QPlainTextEdit(this);
        clientLayout()->addWidget(grid);
        clientLayout()->addWidget(memo);
    }
    QLineEdit* edits[3];
    QStandardItemModel model;
    QTableView* grid;
    QPlainTextEdit* memo;
};

class SingleForm5 : public ::testing::Test {
  protected:
    void SetUp() override {
        window.show();
        window.activateWindow();
        // Without an active window, hasFocus() would be false everywhere and every focus check
        // would fail, so the test stops here instead.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    RecordWindow window;
};

TEST_F(SingleForm5, EnterInAnEditMovesToTheNextOneAndIsSwallowed) {
    window.edits[0]->setFocus();
    // A count of 0 after the click shows that the form consumed Return before the edit could emit
    // returnPressed.
    QSignalSpy returned(window.edits[0], &QLineEdit::returnPressed);
    QTest::keyClick(window.edits[0], Qt::Key_Return);
    EXPECT_TRUE(window.edits[1]->hasFocus());
    EXPECT_EQ(returned.count(), 0);
    // Keypad Enter is a different key from Return and arrives with KeypadModifier, so both kinds
    // of key are shown to move focus forward.
    QTest::keyClick(window.edits[1], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(window.edits[2]->hasFocus());
}

TEST_F(SingleForm5, EnterInAGridWalksItsColumnsAndWrapsOnTheSameRow) {
    window.grid->setFocus();
    // Starts at row 1, column 1 of the 2x3 model. The first Enter moves to (1,2). The second, from
    // the last column, wraps to (1,0) on the same row instead of moving down, and focus stays in
    // the grid.
    window.grid->setCurrentIndex(window.model.index(1, 1));
    QTest::keyClick(window.grid, Qt::Key_Return);
    EXPECT_EQ(window.grid->currentIndex(), window.model.index(1, 2));
    QTest::keyClick(window.grid, Qt::Key_Return);
    EXPECT_EQ(window.grid->currentIndex(), window.model.index(1, 0));
    EXPECT_TRUE(window.grid->hasFocus());
}

TEST_F(SingleForm5, EnterInAMemoStartsANewLine) {
    window.memo->setFocus();
    // The memo keeps Enter as a newline, so typing "a", Return and "b" must give "a\nb", with
    // focus still in the memo.
    QTest::keyClicks(window.memo, "a");
    QTest::keyClick(window.memo, Qt::Key_Return);
    QTest::keyClicks(window.memo, "b");
    EXPECT_EQ(window.memo->toPlainText(), "a\nb");
    EXPECT_TRUE(window.memo->hasFocus());
}

TEST_F(SingleForm5, SairAndEscapeClose) {
    // The image is saved before the click, while the window is still on screen.
    pa::test::SaveGrab(&window, "TF_Single_Form5");
    QTest::mouseClick(window.B_Sair, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // Clicking Sair hid the window, so it is shown and activated again before Escape is sent to an
    // edit. Escape matches the Sair1 shortcut checked in PartsAndTexts.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.edits[0]->setFocus();
    QTest::keyClick(window.edits[0], Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SingleForm5, PartsAndTexts) {
    EXPECT_EQ(window.B_Sair->text(), "&Sair");
    EXPECT_EQ(window.B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(window.B_Sair->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(window.Sair1->text(), "&Sair");
    EXPECT_EQ(window.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(window.Panel_ToolBar->height(), 37);
    EXPECT_EQ(window.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(window.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST(GlobalForm5, TitlePlaceholderAndFixedBorder) {
    // Built without the fixture, so the title is still the placeholder that the base window sets
    // when no caller gives one.
    TF_Global_Form5 window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "<Inserir um Título>");
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    pa::test::SaveGrab(&window, "TF_Global_Form5");
}

}  // namespace
}  // namespace pa::dialogs
