/*
 * Sends a Report to a QPrinter or to a PDF file, giving the printer the report's page layout
 * before paint, as Report::paint requires.
 */
#include "dialogs/report.h"

#include <QCoreApplication>
#include <QPrinter>

namespace pa::dialogs {

void PrintReport(Report& report, QPrinter& printer) {
    // With full page off, painting is measured from the layout's margins.
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    report.paint(printer);
}

void SaveReportAsPdf(Report& report, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintReport(report, printer);
}

QString LegendaProduto() {
    return QCoreApplication::translate("Report", "Ornix ERP - Produção Automatizada");
}

}  // namespace pa::dialogs
