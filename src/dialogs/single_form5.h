// A single-record ERP window (TF_Single_Form5): the base toolbar with "Sair", Esc to close and
// Enter moving through the controls.
#pragma once

#include "dialogs/global_form5.h"

class QKeyEvent;
class QMenu;
class QToolButton;

namespace pa::dialogs {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
  public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);
    ~TF_Single_Form5() override;

    // Parts added, in declaration order.
    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

  protected:
    void retranslateUi() override;
    void showEvent(QShowEvent* event) override;
    // Derived windows call the base handler first.
    virtual void FormShow() {}
    // Sees every key before the focused control; true swallows the key.
    virtual bool FormKeyPress(QWidget* target, QKeyEvent* key);

  private:
    void B_SairClick();
    void Sair1Click();
};

}  // namespace pa::dialogs
