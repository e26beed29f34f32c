// The printed list of accounting inconsistencies (the Relatorio of the inconsistency window).
#pragma once

#include <QString>
#include <functional>

#include "dialogs/banded_report.h"

namespace pa::dialogs {

class QueryTableModel;

class RelatorioInconsistencia : public BandedReport {
  public:
    // The rows come from `dados`, which must hold CODIGO_EMPRESA, DATA, CHAVE, ESPECIE,
    // DOCUMENTO and DESCRICAO_ERRO.
    explicit RelatorioInconsistencia(const QueryTableModel& dados);

    // Runs before each printing (the window fills the labels there).
    std::function<void()> antesDeImprimir;
    QString pplbEmpresa = "-";
    QString pplbPeriodo = "-";

  protected:
    void beforePrint() override;
    double headerHeight(const ReportCanvas& c) const override;
    void paintHeader(ReportCanvas& c, double top) override;
    int detailCount() const override;
    double detailHeight(const ReportCanvas& c, int row) const override;
    void paintDetail(ReportCanvas& c, int row, double top) override;
    double footerHeight(const ReportCanvas& c) const override;
    void paintFooter(ReportCanvas& c, double top, int page, int pageCount) override;

  private:
    QString campo(int row, const char* field) const;

    const QueryTableModel& dados_;
    QString printedAt_;
};

}  // namespace pa::dialogs
