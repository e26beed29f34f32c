/*
 * Builds the base window that derived forms fill. A 37-pixel white strip at the top holds a
 * 5-pixel spacer above the toolbar. A sunken line sits below the strip. Under it, a client layout
 * takes all the extra height, and derived windows add their content there through clientLayout().
 * Texts are set in a virtual retranslateUi, which runs again on each language change.
 */
#include "dialogs/global_form5.h"

#include <QEvent>
#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace pa::dialogs {
namespace {

// The palette and auto-fill are set together; either one alone leaves the frame unpainted.
QFrame* WhitePanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    return panel;
}

}  // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    Panel_ToolBar = WhitePanel(this);
    Panel_ToolBar->setFixedHeight(37);
    Panel_TopToolBar = WhitePanel(Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setPalette(Panel_ToolBar->palette());
    ToolBar1->setIconSize(QSize(12, 12));
    // The style sheet gives every toolbar button at least 70×26 pixels, with no padding.
    ToolBar1->setStyleSheet(
        "QToolBar { background: white; border: none; padding: 0px; }"
        "QToolButton { min-width: 70px; min-height: 26px; padding: 0px; }");
    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    // A 1-pixel white widget is the first item of the toolbar, ahead of any buttons derived
    // windows add.
    Panel_Separator_1 = WhitePanel(ToolBar1);
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->addWidget(Panel_Separator_1);

    auto* bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(Panel_TopToolBar);
    bar->addWidget(ToolBar1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Bevel_Panel);
    client_ = new QVBoxLayout;
    client_->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the client area all the extra height, keeping the strip and the line at
    // their fixed sizes.
    layout->addLayout(client_, 1);

    // Called qualified: from the base constructor a virtual call reaches only this version, so
    // each derived constructor calls its own.
    TF_Global_Form5::retranslateUi();
}

void TF_Global_Form5::retranslateUi() {
    setWindowTitle(tr("<Inserir um Título>"));
}

void TF_Global_Form5::changeEvent(QEvent* event) {
    // On a language change the texts are set again before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

}  // namespace pa::dialogs
