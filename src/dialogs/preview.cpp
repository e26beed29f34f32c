/*
 * Builds the report preview around a QPrintPreviewWidget, which draws on printer_ and asks for
 * pages through paintRequested; that call draws the attached report with PrintReport. The page box
 * NumEdit1 drives the window. Its first focus-in after a show produces the pages. Its focus-out
 * and Enter jump to the typed page. Its key presses scroll the viewer's inner QGraphicsView within
 * a page and across pages. Every page move goes through IrParaPagina. AcompanharPagina keeps the
 * status line and the page box in step with the viewer's current page, also while the reader
 * scrolls. FormShow resets Executed on each show, and hideEvent resets producedSinceShown_.
 */
#include "dialogs/preview.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "dialogs/handler_guard.h"
#include "dialogs/report.h"

namespace pa::dialogs {
namespace {

// Creates an auto-raised button with a standard style icon. It takes no focus on click, so focus
// stays where it was, normally in the page box.
QToolButton* FlatButton(QWidget* parent, QStyle::StandardPixmap glyph) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A frameless container that groups controls inside the toolbar.
QFrame* GroupPanel(QWidget* parent) {
    auto* p = new QFrame(parent);
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

// The page items of the preview, top to bottom (the preview lays pages out in one column).
std::vector<QGraphicsItem*> PageItems(QGraphicsView* view) {
    // Returns an empty list when the viewer has no inner view or scene.
    std::vector<QGraphicsItem*> pages;
    if (!view || !view->scene())
        return pages;
    // Only top-level items count as pages. Items drawn inside a page are its children and are
    // skipped.
    for (QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            pages.push_back(item);
    std::sort(pages.begin(), pages.end(),
              [](QGraphicsItem* a, QGraphicsItem* b) { return a->pos().y() < b->pos().y(); });
    return pages;
}

}  // namespace

// The printer runs in high-resolution mode, and the preview shares it.
TF_Preview::TF_Preview(QWidget* owner) : QDialog(owner), printer_(QPrinter::HighResolution) {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    // Gives a size to return to when the window leaves the maximized state.
    resize(900, 700);

    // The viewer renders on printer_, so the page layout set in AttachReport decides the previewed
    // page size.
    ppViewer1 = new QPrintPreviewWidget(&printer_, this);
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // scrollBox may find no inner view. The dark background and the scroll tracking below are then
    // skipped.
    if (QGraphicsView* view = scrollBox())
        view->scene()->setBackgroundBrush(QColor(Qt::darkGray));

    Panel1 = new QFrame(this);
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(Panel1);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->addWidget(L_Status);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setFixedHeight(55);
    ToolBar1->setIconSize(QSize(24, 24));
    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setIcon(
        QIcon::fromTheme("document-print", style()->standardIcon(QStyle::SP_DialogSaveButton)));
    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton* b : {B_Sair, B_Imprime}) {
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(87, 50);
        b->setFocusPolicy(Qt::NoFocus);
    }
    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    // ToolButton7 holds the separator action between the buttons and the paging groups.
    ToolButton7 = ToolBar1->addSeparator();

    Panel4 = GroupPanel(ToolBar1);
    Panel2 = GroupPanel(Panel4);
    Panel3 = GroupPanel(Panel4);
    SpeedButton3 = FlatButton(Panel2, QStyle::SP_MediaSkipBackward);
    SpeedButton4 = FlatButton(Panel2, QStyle::SP_MediaSeekBackward);
    SpeedButton5 = FlatButton(Panel2, QStyle::SP_MediaSeekForward);
    SpeedButton6 = FlatButton(Panel2, QStyle::SP_MediaSkipForward);
    NumEdit1 = new QSpinBox(Panel2);
    NumEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    NumEdit1->setAlignment(Qt::AlignCenter);
    // The range is provisional; NumEdit1Enter lowers the maximum to the real page count.
    NumEdit1->setRange(1, 99999);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(60);
    // Sends the box's focus and key events through eventFilter before the spin box sees them.
    NumEdit1->installEventFilter(this);
    Label2 = new QLabel(Panel2);
    Label2->setAlignment(Qt::AlignCenter);
    Label3 = new QLabel(Panel3);
    Label3->setAlignment(Qt::AlignCenter);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setEditable(false);
    // Nine empty entries whose texts retranslateUi fills. AdrockComboBox1Change reads meaning from
    // the index: 0 page width, 1 whole page, 2 normal size, 3 and up a percentage.
    for (int i = 0; i < 9; ++i)
        AdrockComboBox1->addItem(QString());

    auto* paging = new QGridLayout(Panel2);
    paging->setContentsMargins(4, 0, 4, 0);
    paging->addWidget(Label2, 0, 0, 1, 5);
    paging->addWidget(SpeedButton3, 1, 0);
    paging->addWidget(SpeedButton4, 1, 1);
    paging->addWidget(NumEdit1, 1, 2);
    paging->addWidget(SpeedButton5, 1, 3);
    paging->addWidget(SpeedButton6, 1, 4);
    auto* zoom = new QVBoxLayout(Panel3);
    zoom->setContentsMargins(4, 0, 4, 0);
    zoom->addWidget(Label3);
    zoom->addWidget(AdrockComboBox1);
    auto* groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(Panel2);
    groups->addWidget(Panel3);
    ToolBar1->addWidget(Panel4);

    PopupMenu1 = new QMenu(this);
    Imprime1 = PopupMenu1->addAction(QString());
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    Irparapgina1 = PopupMenu1->addAction(QString());
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QString());
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QString());
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the menu's actions to the window makes their shortcuts work while the menu is closed.
    // Escape then closes the window through Sair1.
    addActions(PopupMenu1->actions());
    // The menu pops up at the point that was clicked, mapped to screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    // Every slot goes through Guarded, so an exception reaches the installed handler instead of
    // Qt's dispatch.
    connect(SpeedButton3, &QToolButton::clicked, this,
            Guarded(this, &TF_Preview::SpeedButton3Click));
    connect(SpeedButton4, &QToolButton::clicked, this,
            Guarded(this, &TF_Preview::SpeedButton4Click));
    connect(SpeedButton5, &QToolButton::clicked, this,
            Guarded(this, &TF_Preview::SpeedButton5Click));
    connect(SpeedButton6, &QToolButton::clicked, this,
            Guarded(this, &TF_Preview::SpeedButton6Click));
    connect(B_Imprime, &QToolButton::clicked, this, Guarded(this, &TF_Preview::B_ImprimeClick));
    connect(B_Sair, &QToolButton::clicked, this, Guarded(this, &TF_Preview::B_SairClick));
    connect(Imprime1, &QAction::triggered, this, Guarded(this, &TF_Preview::Imprime1Click));
    connect(Irparapgina1, &QAction::triggered, this, Guarded(this, &TF_Preview::Irparapgina1Click));
    connect(Zoom1, &QAction::triggered, this, Guarded(this, &TF_Preview::Zoom1Click));
    connect(Sair1, &QAction::triggered, this, Guarded(this, &TF_Preview::Sair1Click));
    connect(AdrockComboBox1, &QComboBox::activated, this,
            Guarded(this, &TF_Preview::AdrockComboBox1Change));
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this,
            Guarded(this, &TF_Preview::paintRequested));
    // The viewer announces a new page only when the reader scrolls into it; the window's own
    // page moves are followed up by hand.
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this,
            Guarded(this, &TF_Preview::AcompanharPagina));
    // Scrolling moves the current page without any page move by the window, so the bar's value is
    // followed as well.
    if (QGraphicsView* view = scrollBox())
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { RunGuarded(this, [this] { AcompanharPagina(); }); });

    // Placeholder until the pages exist and the status shows real counts.
    L_Status->setText("...");
    retranslateUi();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::retranslateUi() {
    setWindowTitle(tr("Visualização"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    SpeedButton3->setToolTip(tr("Primeira página"));
    SpeedButton4->setToolTip(tr("Página anterior"));
    SpeedButton5->setToolTip(tr("Próxima página"));
    SpeedButton6->setToolTip(tr("Última página"));
    NumEdit1->setToolTip(tr("Ir para a página ..."));
    Label2->setText(tr("Paginação"));
    Label3->setText(tr("Zoom"));
    Imprime1->setText(tr("Imprime"));
    Irparapgina1->setText(tr("Ir para página ..."));
    Zoom1->setText(tr("Zoom"));
    Sair1->setText(tr("Sair"));
    AdrockComboBox1->setToolTip(tr("Zoom"));
    // The percentage entries are not translated, because AdrockComboBox1Change parses them by
    // dropping the trailing "%".
    const QStringList zooms = {tr("Largura da Página"),
                               tr("Página Inteira"),
                               tr("Tamanho Normal"),
                               "10%",
                               "25%",
                               "50%",
                               "75%",
                               "100%",
                               "150%"};
    for (int i = 0; i < zooms.size(); ++i)
        AdrockComboBox1->setItemText(i, zooms[i]);
    // The status text is translated too. It is refreshed only once pages have been produced.
    if (Executed)
        ppViewer1StatusChange();
}

void TF_Preview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RunGuarded(this, [this] { retranslateUi(); });
    QDialog::changeEvent(event);
}

void TF_Preview::AttachReport(Report& report) {
    report_ = &report;
    // With full page off, drawing coordinates start at the printable area rather than at the paper
    // edge.
    printer_.setFullPage(false);
    printer_.setPageLayout(report.pageLayout());
}

// Blocks in exec until the window closes.
void TF_Preview::Execute(Report& report) {
    AttachReport(report);
    exec();
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

void TF_Preview::FormShow() {
    // Clearing Executed on every show lets the next focus-in produce the pages again.
    Executed = false;
    // The zoom list and the viewer both return to page width on each show, so the two agree.
    AdrockComboBox1->setCurrentIndex(0);
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // The page box is the first control that takes the focus; receiving it produces the pages.
    NumEdit1->setFocus(Qt::OtherFocusReason);
    // If the focus landed at once, the pages are produced here. A FocusIn for the same show then
    // finds Executed set and does nothing, so the pages are produced once.
    if (focusWidget() == NumEdit1)
        NumEdit1Enter();
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    // Only the page box is filtered; every other object goes straight to the base filter.
    if (watched == NumEdit1) {
        bool handled = false;
        switch (event->type()) {
            case QEvent::FocusIn:
                RunGuarded(this, [this] { NumEdit1Enter(); });
                break;
            case QEvent::FocusOut:
                RunGuarded(this, [this] { NumEdit1Exit(); });
                break;
            case QEvent::KeyPress:
                // handled is set inside the guard. If the handler throws, it stays false and the
                // spin box gets the key.
                RunGuarded(this,
                           [&] { handled = NumEdit1KeyDown(static_cast<QKeyEvent*>(event)); });
                break;
            default:
                break;
        }
        // A swallowed key never reaches the spin box, so the arrows scroll the page instead of
        // stepping the number.
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::NumEdit1Enter() {
    // Without a report nothing happens and Executed stays false, so a later focus-in tries again.
    if (Executed || !report_)
        return;
    Executed = true;
    // The viewer produces the pages by itself the first time it appears.
    if (!producedSinceShown_)
        ppViewer1->updatePreview();
    // The maximum is at least 1, so the box's range stays valid even with no pages.
    NumEdit1->setMaximum(std::max(1, ppViewer1->pageCount()));
    AcompanharPagina();
}

void TF_Preview::NumEdit1Exit() {
    // Commits text still being typed before the value is read.
    NumEdit1->interpretText();
    IrParaPagina(NumEdit1->value());
}

bool TF_Preview::NumEdit1KeyDown(QKeyEvent* key) {
    QGraphicsView* view = scrollBox();
    if (!view)
        return false;
    QScrollBar* vbar = view->verticalScrollBar();
    QScrollBar* hbar = view->horizontalScrollBar();
    // The keypad flag is removed, so Ctrl+Home on the keypad still compares equal to
    // ControlModifier.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int page = ppViewer1->currentPage();
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            NumEdit1Exit();
            return true;
        case Qt::Key_PageUp:
            // Within a page, PageUp moves ten single steps but not above the page top. With value
            // 500, step 20 and top 420, max(300, 420) gives 420. At the top, the next PageUp goes
            // to the previous page and lands at its bottom.
            if (vbar->value() > pageTop(page)) {
                vbar->setValue(std::max(vbar->value() - 10 * vbar->singleStep(), pageTop(page)));
            } else if (page > 1) {
                SpeedButton4Click();
                vbar->setValue(pageBottom(page - 1));
            }
            return true;
        case Qt::Key_PageDown:
            // Mirrors PageUp: ten steps down, stopping at the page's bottom, then on to the next
            // page's top.
            if (vbar->value() < pageBottom(page)) {
                vbar->setValue(std::min(vbar->value() + 10 * vbar->singleStep(), pageBottom(page)));
            } else if (page < ppViewer1->pageCount()) {
                SpeedButton5Click();
                vbar->setValue(pageTop(page + 1));
            }
            return true;
        case Qt::Key_Home:
            // Ctrl+Home goes to the first page; a plain Home goes to the top of the current page.
            if (mods == Qt::ControlModifier)
                SpeedButton3Click();
            else
                vbar->setValue(pageTop(page));
            return true;
        case Qt::Key_End:
            // Ctrl+End goes to the last page; a plain End goes to the bottom of the current page.
            if (mods == Qt::ControlModifier)
                SpeedButton6Click();
            else
                vbar->setValue(pageBottom(page));
            return true;
        case Qt::Key_Up:
            vbar->setValue(vbar->value() - vbar->singleStep());
            return true;
        case Qt::Key_Down:
            vbar->setValue(vbar->value() + vbar->singleStep());
            return true;
        case Qt::Key_Left:
            hbar->setValue(hbar->value() - hbar->singleStep());
            return true;
        case Qt::Key_Right:
            hbar->setValue(hbar->value() + hbar->singleStep());
            return true;
        // Other keys reach the spin box, so digits still type a page number.
        default:
            return false;
    }
}

// Finds the viewer's internal view, or null. pageTop and pageBottom are called only from
// NumEdit1KeyDown, after its null check.
QGraphicsView* TF_Preview::scrollBox() const {
    return ppViewer1->findChild<QGraphicsView*>();
}

int TF_Preview::pageTop(int page) const {
    QGraphicsView* view = scrollBox();
    QScrollBar* vbar = view->verticalScrollBar();
    const std::vector<QGraphicsItem*> pages = PageItems(view);
    // A page outside 1..count maps to the bar's minimum.
    if (page < 1 || page > static_cast<int>(pages.size()))
        return vbar->minimum();
    // The bar position that puts the page's top edge, with a small gap, at the top of the view.
    const int top = vbar->value() + view->mapFromScene(pages[page - 1]->pos()).y() - 10;
    return std::clamp(top, vbar->minimum(), vbar->maximum());
}

int TF_Preview::pageBottom(int page) const {
    QGraphicsView* view = scrollBox();
    QScrollBar* vbar = view->verticalScrollBar();
    const int count = static_cast<int>(PageItems(view).size());
    // The last page, or any page beyond it, ends at the bar's maximum.
    if (page >= count)
        return vbar->maximum();
    // Places the next page's top, less the gap, at the viewport's bottom edge. The clamp keeps the
    // result at or below this page's top: next top 1500 and viewport 600 give 900, raised to 1000
    // if this page starts at 1000.
    const int bottom = pageTop(page + 1) - view->viewport()->height();
    return std::clamp(bottom, pageTop(page), vbar->maximum());
}

void TF_Preview::AcompanharPagina() {
    ppViewer1StatusChange();
    // The status line is always refreshed, but the page box only when the page differs from the
    // last one shown.
    if (ppViewer1->currentPage() != shownPage_)
        ppViewer1PageChange();
}

void TF_Preview::ppViewer1StatusChange() {
    L_Status->setText(
        tr("Página %1 de %2").arg(ppViewer1->currentPage()).arg(ppViewer1->pageCount()));
}

void TF_Preview::ppViewer1PageChange() {
    shownPage_ = ppViewer1->currentPage();
    NumEdit1->setValue(shownPage_);
}

void TF_Preview::IrParaPagina(int page) {
    // IrParaPagina passes the page as given, so page 0 from the first page or count + 1 from the
    // last reaches the viewer unchanged.
    ppViewer1->setCurrentPage(page);
    AcompanharPagina();
}

void TF_Preview::SpeedButton3Click() {
    IrParaPagina(1);
}
void TF_Preview::SpeedButton4Click() {
    IrParaPagina(ppViewer1->currentPage() - 1);
}
void TF_Preview::SpeedButton5Click() {
    IrParaPagina(ppViewer1->currentPage() + 1);
}
void TF_Preview::SpeedButton6Click() {
    IrParaPagina(ppViewer1->pageCount());
}

void TF_Preview::AdrockComboBox1Change() {
    // A percentage entry is read from its text: "75%" chopped to "75" gives a factor of 0.75.
    switch (AdrockComboBox1->currentIndex()) {
        case 0:
            ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
            break;
        case 1:
            ppViewer1->setZoomMode(QPrintPreviewWidget::FitInView);
            break;
        case 2:
            ppViewer1->setZoomFactor(1.0);
            break;
        default: {
            QString percent = AdrockComboBox1->currentText();
            percent.chop(1);
            ppViewer1->setZoomFactor(percent.toInt() / 100.0);
        }
    }
    // Focus returns to the page box, so the keyboard keeps paging and scrolling after a zoom
    // change.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::paintRequested(QPrinter* printer) {
    // Without a report the page is left blank and the flag is not set.
    if (!report_)
        return;
    producedSinceShown_ = true;
    PrintReport(*report_, *printer);
}

void TF_Preview::hideEvent(QHideEvent* event) {
    // Cleared on hide, so after the next show updatePreview is skipped only if the viewer has
    // drawn again by then.
    producedSinceShown_ = false;
    QDialog::hideEvent(event);
}

void TF_Preview::B_ImprimeClick() {
    // Prints through the viewer onto printer_, which calls paintRequested again.
    ppViewer1->print();
}
void TF_Preview::Imprime1Click() {
    ppViewer1->print();
}
void TF_Preview::B_SairClick() {
    // Closing hides the modal dialog, which ends exec in Execute.
    close();
}
void TF_Preview::Sair1Click() {
    close();
}
void TF_Preview::Irparapgina1Click() {
    // The page box is already produced for this show, so its focus-in only keeps Executed set and
    // the pages are not rebuilt.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}
void TF_Preview::Zoom1Click() {
    // Moves the focus to the zoom list so it can be driven by keyboard.
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace pa::dialogs
