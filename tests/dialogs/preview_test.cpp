/*
 * Drives the print-preview window with a four-page numbered report. The fixture attaches the
 * report, shows the window, and waits until the window is exposed and has run. Tests then press
 * keys in the page-number spin box, click toolbar buttons and pick zoom items. Each reads back the
 * current page, the scroll bars and the zoom mode of the embedded QPrintPreviewWidget. One test
 * prints to a PDF and reads it back with poppler tools; the last uses Execute, which shows the
 * window modally, to check that each showing produces the report again.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "dialogs/preview.h"
#include "grabs.h"
#include "report_files.h"
#include "test_report.h"

namespace pa::dialogs {
namespace {

// kPages must match what kRows rows of NumberedReport produce on A4; changing either, or the
// report's heights, breaks every page-count check.
constexpr int kRows = 100;  // four A4 pages of the numbered report
constexpr int kPages = 4;

class Preview : public ::testing::Test {
  protected:
    void SetUp() override {
        preview.AttachReport(report);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        ASSERT_TRUE(preview.executed());
    }
    // findChild returns the first QGraphicsView inside the preview widget; its bars are what the
    // keys scroll.
    QScrollBar* vbar() {
        return preview.ppViewer1->findChild<QGraphicsView*>()->verticalScrollBar();
    }
    int page() { return preview.ppViewer1->currentPage(); }
    // Keys go to NumEdit1, which holds focus after showing, so the window's handling of keys typed
    // there is what gets tested.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(preview.NumEdit1, Qt::Key(k), mods);
    }
    // setCurrentIndex never emits activated, which Qt emits only on user interaction, so the
    // signal is emitted here to run the window's zoom handler.
    void chooseZoom(const QString& item) {
        const int i = preview.AdrockComboBox1->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        preview.AdrockComboBox1->setCurrentIndex(i);
        emit preview.AdrockComboBox1->activated(i);
    }

    pa::test::NumberedReport report{kRows};
    TF_Preview preview;
};

TEST_F(Preview, ShowingProducesTheReportOnceAndStartsAtPageWidth) {
    EXPECT_EQ(report.productions, 1);
    EXPECT_EQ(preview.ppViewer1->pageCount(), kPages);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(preview.NumEdit1->value(), 1);
    EXPECT_EQ(preview.AdrockComboBox1->currentText(), "Largura da Página");
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_EQ(preview.L_Status->text(), "Página 1 de 4");
    EXPECT_EQ(preview.focusWidget(), preview.NumEdit1);
    pa::test::SaveGrab(&preview, "TF_Preview");
}

TEST_F(Preview, TypingAPageNumberAndEnterGoesThere) {
    preview.NumEdit1->selectAll();
    QTest::keyClicks(preview.NumEdit1, "3");
    key(Qt::Key_Return);
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(preview.NumEdit1->value(), 3);
    EXPECT_EQ(preview.L_Status->text(), "Página 3 de 4");
}

TEST_F(Preview, PagingButtons) {
    struct Case {
        QToolButton* button;
        int expected;
    };
    // Traced from page 1: last gives 4, previous 3, first 1, next 2, previous 1, and previous
    // again stays at 1, so the button stops at the first page.
    const Case cases[] = {{preview.SpeedButton6, 4}, {preview.SpeedButton4, 3},
                          {preview.SpeedButton3, 1}, {preview.SpeedButton5, 2},
                          {preview.SpeedButton4, 1}, {preview.SpeedButton4, 1}};
    for (const Case& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(page(), c.expected) << c.button->toolTip().toStdString();
        EXPECT_EQ(preview.NumEdit1->value(), c.expected);
    }
}

TEST_F(Preview, PageDownCrossesToTheTopOfTheNextPageAndPageUpBack) {
    const int top = vbar()->value();
    int presses = 0;
    // Page Down scrolls inside the page before changing page, so several presses are expected; the
    // 200 cap stops a handler that never changes page from looping forever.
    while (page() == 1 && presses < 200) {
        key(Qt::Key_PageDown);
        ++presses;
    }
    ASSERT_EQ(page(), 2);
    EXPECT_GT(presses, 1) << "the first Page Down scrolls inside page 1";
    const int topOfSecond = vbar()->value();
    EXPECT_GT(topOfSecond, top);

    // At the top of page 2, Page Up goes to the bottom of page 1 ...
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    EXPECT_LT(vbar()->value(), topOfSecond);
    EXPECT_GT(vbar()->value(), top);
    // ... from where one Page Down is enough to reach page 2 again, at its top.
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), 2);
    // Coming back must land exactly on the bar value recorded for the top of page 2.
    EXPECT_EQ(vbar()->value(), topOfSecond);
}

TEST_F(Preview, HomeAndEndChangePageOnlyWithCtrlAlone) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int expectedPage;  // 0: the page stays, the bar scrolls
    };
    // Only Ctrl with no other modifier changes page. With any other combination, the page stays:
    // End must move the bar down, and Home must not move it down.
    const Case cases[] = {
        {Qt::Key_End, Qt::ControlModifier, kPages},
        {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Home, Qt::ShiftModifier, 0},
        {Qt::Key_End, Qt::AltModifier, 0},
        {Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier, 0},
        {Qt::Key_End, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        const int before = page();
        const int barBefore = vbar()->value();
        key(c.key, c.mods);
        if (c.expectedPage) {
            EXPECT_EQ(page(), c.expectedPage) << c.key << " " << c.mods;
        } else {
            EXPECT_EQ(page(), before) << c.key << " " << c.mods;
            if (c.key == Qt::Key_End)
                EXPECT_GT(vbar()->value(), barBefore) << c.mods;
            else
                EXPECT_LE(vbar()->value(), barBefore) << c.mods;
        }
    }
}

TEST_F(Preview, ArrowsMoveTheBarsByOneLine) {
    // At a factor of 3.0 the page is wider than the view, so the horizontal bar has room to move
    // one step as well.
    preview.ppViewer1->setZoomFactor(3.0);
    QScrollBar* hbar = preview.ppViewer1->findChild<QGraphicsView*>()->horizontalScrollBar();
    const int v = vbar()->value();
    const int h = hbar->value();
    key(Qt::Key_Down);
    EXPECT_EQ(vbar()->value(), v + vbar()->singleStep());
    key(Qt::Key_Up);
    EXPECT_EQ(vbar()->value(), v);
    key(Qt::Key_Right);
    EXPECT_EQ(hbar->value(), h + hbar->singleStep());
    key(Qt::Key_Left);
    EXPECT_EQ(hbar->value(), h);
}

// Tamanho Normal sets a custom factor that 100% must reproduce exactly, and 50% sets 0.5. After
// any choice, focus goes back to NumEdit1.
TEST_F(Preview, ZoomList) {
    chooseZoom("Tamanho Normal");
    const qreal normal = preview.ppViewer1->zoomFactor();
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::CustomZoom);
    chooseZoom("50%");
    EXPECT_DOUBLE_EQ(preview.ppViewer1->zoomFactor(), 0.5);
    chooseZoom("100%");
    EXPECT_DOUBLE_EQ(preview.ppViewer1->zoomFactor(), normal);
    chooseZoom("Página Inteira");
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitInView);
    chooseZoom("Largura da Página");
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_EQ(preview.focusWidget(), preview.NumEdit1);
    const QStringList items = {"Largura da Página",
                               "Página Inteira",
                               "Tamanho Normal",
                               "10%",
                               "25%",
                               "50%",
                               "75%",
                               "100%",
                               "150%"};
    QStringList shown;
    for (int i = 0; i < preview.AdrockComboBox1->count(); ++i)
        shown << preview.AdrockComboBox1->itemText(i);
    EXPECT_EQ(shown, items);
}

// The printer is switched to PDF output before Imprime is clicked. The print goes to the temporary
// file, where all four pages and the last row, Linha 100, are looked for.
TEST_F(Preview, PrintsEveryPageToItsPrinter) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("impresso.pdf");
    preview.printer().setOutputFormat(QPrinter::PdfFormat);
    preview.printer().setOutputFileName(pdf);
    QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(pa::test::PdfPageCount(pdf), kPages);
    EXPECT_TRUE(pa::test::PdfText(pdf).contains("Linha 100"));
}

TEST_F(Preview, TextsAndShortcuts) {
    struct Case {
        QString actual, expected;
    };
    const Case cases[] = {
        {preview.windowTitle(), "Visualização"},
        {preview.B_Imprime->text(), "&Imprime"},
        {preview.B_Imprime->toolTip(), "Imprimir o relatório"},
        {preview.B_Sair->text(), "&Sair"},
        {preview.B_Sair->toolTip(), "Fechar a janela"},
        {preview.SpeedButton3->toolTip(), "Primeira página"},
        {preview.SpeedButton4->toolTip(), "Página anterior"},
        {preview.SpeedButton5->toolTip(), "Próxima página"},
        {preview.SpeedButton6->toolTip(), "Última página"},
        {preview.NumEdit1->toolTip(), "Ir para a página ..."},
        {preview.Label2->text(), "Paginação"},
        {preview.Label3->text(), "Zoom"},
        {preview.Imprime1->text(), "Imprime"},
        {preview.Irparapgina1->text(), "Ir para página ..."},
        {preview.Zoom1->text(), "Zoom"},
        {preview.Sair1->text(), "Sair"},
        {preview.Imprime1->shortcut().toString(), "Ctrl+P"},
        {preview.Irparapgina1->shortcut().toString(), "Ctrl+G"},
        {preview.Zoom1->shortcut().toString(), "Ctrl+Z"},
        {preview.Sair1->shortcut().toString(), "Esc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    EXPECT_EQ(preview.ToolBar1->height(), 55);
    EXPECT_EQ(preview.B_Sair->size(), QSize(87, 50));
    EXPECT_EQ(preview.Panel1->height(), 15);
    EXPECT_TRUE(preview.isMaximized());
}

// Execute blocks while the window is open, so the handler is armed first. It records the page
// count and closes the window with Escape. Ten rows fit one page, and productions must rise by one
// per showing.
TEST(PreviewExecute, EachShowingProducesTheReportAgain) {
    pa::test::NumberedReport report(10);
    TF_Preview preview;
    for (int showing = 1; showing <= 2; ++showing) {
        int pagesSeen = 0;
        pa::test::WhenModalOpens([&](QWidget* w) {
            pagesSeen = static_cast<TF_Preview*>(w)->ppViewer1->pageCount();
            QTest::keyClick(static_cast<TF_Preview*>(w)->NumEdit1, Qt::Key_Escape);
        });
        preview.Execute(report);
        EXPECT_EQ(report.productions, showing);
        EXPECT_EQ(pagesSeen, 1);
        EXPECT_FALSE(preview.isVisible());
    }
}

}  // namespace
}  // namespace pa::dialogs
