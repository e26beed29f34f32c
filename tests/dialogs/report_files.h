// Reading PDF files back in the tests, through poppler's command-line tools.
#pragma once

#include <QString>
#include <QStringList>

namespace pa::test {

QString RunTool(const QString& program, const QStringList& args);
int PdfPageCount(const QString& pdf);
QString PdfPageSize(const QString& pdf);  // as pdfinfo prints it: "612 x 792 pts (letter)"
QString PdfText(const QString& pdf);      // pages separated by form feeds
// Writes <grabs>/<name>-<page>.png for every page.
void PdfToPngs(const QString& pdf, const QString& name);

}  // namespace pa::test
