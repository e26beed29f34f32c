// The report preview window (TF_Preview): a report page by page, with paging, a page box, a zoom
// list and printing.
#pragma once

#include <QDialog>
#include <QPrinter>

class QComboBox;
class QFrame;
class QGraphicsView;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace pa::dialogs {

class Report;

class TF_Preview : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Preview(QWidget* owner = nullptr);
    ~TF_Preview() override;

    // Attaches the report and shows the window modally; returns when it closes.
    void Execute(Report& report);
    // Attaches the report without showing the window.
    void AttachReport(Report& report);
    // Where "Imprime" prints: the default printer unless the caller points it elsewhere.
    QPrinter& printer() { return printer_; }

    // Parts, in declaration order.
    QPrintPreviewWidget* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QToolBar* ToolBar1;
    QToolButton* B_Imprime;
    QAction* ToolButton7;
    QToolButton* B_Sair;
    QFrame* Panel4;
    QFrame* Panel2;
    QFrame* Panel3;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QSpinBox* NumEdit1;
    QLabel* Label2;
    QLabel* Label3;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;
    QComboBox* AdrockComboBox1;

    bool executed() const { return Executed; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void retranslateUi();
    void FormShow();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // True when the key was handled here.
    bool NumEdit1KeyDown(QKeyEvent* key);
    void ppViewer1StatusChange();
    void ppViewer1PageChange();
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

    void paintRequested(QPrinter* printer);
    void IrParaPagina(int page);
    // Follows the viewer's page into the page box and the status line.
    void AcompanharPagina();
    QGraphicsView* scrollBox() const;
    // Scroll-bar positions at which page `page` (1-based) starts and ends in the view.
    int pageTop(int page) const;
    int pageBottom(int page) const;

    QPrinter printer_;
    Report* report_ = nullptr;
    bool Executed = false;
    bool producedSinceShown_ = false;
    int shownPage_ = 0;
};

}  // namespace pa::dialogs
