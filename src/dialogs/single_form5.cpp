/*
 * Builds the base single-record window. It adds a bold navy "Sair" button in front of the
 * inherited toolbar's actions, plus a context menu whose Sair action answers Esc. Both paths end
 * in close(). The click handlers and FormShow run through the handler guard. A KeyPreview sends
 * every key to FormKeyPress first, and Enter there moves focus between controls or cells.
 */
#include "dialogs/single_form5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "dialogs/handler_guard.h"
#include "dialogs/key_preview.h"

namespace pa::dialogs {

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setAutoRaise(true);
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setFocusPolicy(Qt::NoFocus);
    QFont bold = B_Sair->font();
    bold.setBold(true);
    B_Sair->setFont(bold);
    QPalette navy = B_Sair->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_Sair->setPalette(navy);
    // value(0) yields null on an empty toolbar, and inserting before null appends the button.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Sair);

    PopupMenu3 = new QMenu(this);
    Sair1 = PopupMenu3->addAction(QString());
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the window itself so that Esc works without the menu being open.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    connect(B_Sair, &QToolButton::clicked, this, Guarded(this, &TF_Single_Form5::B_SairClick));
    connect(Sair1, &QAction::triggered, this, Guarded(this, &TF_Single_Form5::Sair1Click));
    new KeyPreview(this,
                   [this](QWidget* target, QKeyEvent* key) { return FormKeyPress(target, key); });

    // FormCreate: let pending paint and layout events run before the derived window builds on.
    QApplication::processEvents();
    // Calls this class's version explicitly; derived parts are not built yet.
    TF_Single_Form5::retranslateUi();
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::retranslateUi() {
    TF_Global_Form5::retranslateUi();
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

bool TF_Single_Form5::FormKeyPress(QWidget* target, QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Walks from the key's target up to this window, looking for a control that keeps Enter for
    // itself.
    for (QWidget* w = target; w && w != this; w = w->parentWidget()) {
        // Text editors keep Enter for new lines.
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return false;
        if (auto* grid = qobject_cast<QAbstractItemView*>(w)) {
            QAbstractItemModel* model = grid->model();
            QModelIndex current = grid->currentIndex();
            if (model && current.isValid() && model->columnCount(current.parent()) > 0) {
                // Moves to the next column, wrapping: with 4 columns, column 3 goes to 0. The key
                // is not swallowed, so the grid sees it too.
                int next = (current.column() + 1) % model->columnCount(current.parent());
                grid->setCurrentIndex(current.siblingAtColumn(next));
            }
            return false;
        }
    }
    // Any other control passes focus on, and the key is consumed.
    focusNextChild();
    return true;
}

void TF_Single_Form5::B_SairClick() {
    close();
}

void TF_Single_Form5::Sair1Click() {
    B_SairClick();
}

}  // namespace pa::dialogs
