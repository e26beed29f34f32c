// The list of the ERP's accounting inconsistencies (TF_ProcessarContabilizacaoInconsistencia),
// shown when an online accounting run fails, with its printed report.
#pragma once

#include <QPrinter>
#include <QString>
#include <memory>

#include "db/query.h"
#include "dialogs/erro.h"
#include "dialogs/single_form5.h"

class QLabel;
class QTableView;

namespace pa::dialogs {

class QueryTableModel;
class RelatorioInconsistencia;

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
  public:
    // Runs FormCreate: reads the company's name and the period from the ERP session.
    explicit TF_ProcessarContabilizacaoInconsistencia(const ContextoContabil& contexto,
                                                      QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Fills the grid from the open Q_Inconsistencia.
    void CarregarGrade();
    // Where "Imprime" prints: the default printer unless the caller points it elsewhere.
    QPrinter& impressora() { return printer_; }

    // Parts added, in declaration order.
    QueryTableModel* DS_Inconsistencia;
    pa::db::Query Q_Inconsistencia;
    QAction* ToolButton1;
    QToolButton* B_Imprime;
    std::unique_ptr<RelatorioInconsistencia> Relatorio;
    QTableView* cxGrid1;
    QLabel* cxGrid1Footer;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void B_ImprimeClick();

  protected:
    void retranslateUi() override;

  private:
    void RelatorioBeforePrint();

    QPrinter printer_;
};

}  // namespace pa::dialogs
