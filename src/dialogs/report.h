// A report painted with QPainter onto printer pages: what the preview shows and what goes to a
// printer or a PDF file.
#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;

namespace pa::dialogs {

class Report {
  public:
    virtual ~Report() = default;
    virtual QPageLayout pageLayout() const = 0;
    // Paints every page onto a printer that already has pageLayout(). Throws when the printer
    // cannot be painted on.
    virtual void paint(QPrinter& printer) = 0;
};

// Gives the printer the report's page layout and paints the report onto it.
void PrintReport(Report& report, QPrinter& printer);
void SaveReportAsPdf(Report& report, const QString& path);

// The product line that the reports print in their footers.
QString LegendaProduto();

}  // namespace pa::dialogs
