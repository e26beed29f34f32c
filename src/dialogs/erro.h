// The library's error dialog (TF_Erro): every exception that escapes a window's handler ends in
// Translate, which shows the text the ERP database makes of it.
#pragma once

#include <QDialog>
#include <exception>
#include <functional>
#include <string>

#include "common/datetime.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace pa::dialogs {

// What the accounting-inconsistency window reads from the ERP session.
struct ContextoContabil {
    std::function<std::string()> nomeEmpresaAtual;
    std::function<TDateTime()> dataHoraServidor;
};

class TF_Erro : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Erro(ContextoContabil contexto = {}, QWidget* owner = nullptr);
    ~TF_Erro() override;

    // The exception handler: asks the database for the text to show and shows it modally; a
    // message containing "CTB_ONLINE" lists the accounting inconsistencies instead. Throws when
    // the database fails.
    void Translate(QObject* Sender, const std::exception& E);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    const QString& mensagemTecnica() const { return sMensagemTecnica; }

    // Parts, in declaration order.
    QLabel* Image1;
    QToolButton* SpeedButton1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

  protected:
    void changeEvent(QEvent* event) override;
    // Enter closes the dialog also when no shortcut sees it (the window is not the active one).
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void retranslateUi();
    void ProcessarInconsistenciaContabil();

    ContextoContabil contexto_;
    QString sMensagemTecnica;
};

// Makes `dialog`'s Translate the handler of every exception that escapes a window's handler.
void InstalarTranslate(TF_Erro& dialog);

}  // namespace pa::dialogs
