// A plain banded report for the preview tests: numbered rows over several pages, counting how
// often it is produced.
#pragma once

#include "dialogs/banded_report.h"

namespace pa::test {

class NumberedReport : public pa::dialogs::BandedReport {
  public:
    explicit NumberedReport(int rows)
        : BandedReport(QPageSize::A4, QMarginsF(10, 10, 10, 10)), rows_(rows) {}
    // Raised by beforePrint on each production; the preview tests check it after showing and after
    // each Execute.
    int productions = 0;

  protected:
    void beforePrint() override { ++productions; }
    double headerHeight(const pa::dialogs::ReportCanvas&) const override { return 10; }
    void paintHeader(pa::dialogs::ReportCanvas& c, double top) override {
        c.text(QRectF(0, top, c.width(), 8), QFont("Arial", 12), "Relatório de teste");
    }
    int detailCount() const override { return rows_; }
    double detailHeight(const pa::dialogs::ReportCanvas&, int) const override { return 9; }
    void paintDetail(pa::dialogs::ReportCanvas& c, int row, double top) override {
        // Rows are printed numbered from 1, so the last of 100 rows prints Linha 100, which the
        // print test looks for.
        c.text(QRectF(0, top, c.width(), 8), QFont("Arial", 10), QString("Linha %1").arg(row + 1));
    }
    double footerHeight(const pa::dialogs::ReportCanvas&) const override { return 8; }
    // page and count come from the base report, giving footers such as Folha 2/4.
    void paintFooter(pa::dialogs::ReportCanvas& c, double top, int page, int count) override {
        c.text(QRectF(0, top, c.width(), 8), QFont("Arial", 8),
               QString("Folha %1/%2").arg(page).arg(count));
    }

  private:
    int rows_;
};

}  // namespace pa::test
