// The base of the ERP's windows (TF_Global_Form5): a white toolbar strip along the top.
#pragma once

#include <QDialog>

class QFrame;
class QToolBar;
class QVBoxLayout;

namespace pa::dialogs {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    // Parts, in declaration order.
    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QFrame* Panel_Separator_1;

    // Where derived windows put their content, under the toolbar.
    QVBoxLayout* clientLayout() const { return client_; }

  protected:
    void changeEvent(QEvent* event) override;
    // Derived windows set their texts here (and call the base first).
    virtual void retranslateUi();

  private:
    QVBoxLayout* client_;
};

}  // namespace pa::dialogs
