/*
 * Runs poppler command-line tools through QProcess and parses their output for the PDF tests. A
 * tool that runs past 60 seconds or exits nonzero is recorded as a test failure without stopping
 * the test, and its standard output is still returned.
 */
#include "report_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "grabs.h"

namespace pa::test {

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

static QString InfoField(const QString& pdf, const QString& field) {
    // Matches a line such as "Pages: 4" and keeps the rest after the colon; a missing field gives
    // an empty string, which toInt turns into 0.
    const QRegularExpression re("^" + field + ":\\s*(.*)$", QRegularExpression::MultilineOption);
    return re.match(RunTool("pdfinfo", {pdf})).captured(1).trimmed();
}

int PdfPageCount(const QString& pdf) {
    return InfoField(pdf, "Pages").toInt();
}

QString PdfPageSize(const QString& pdf) {
    return InfoField(pdf, "Page size");
}

QString PdfText(const QString& pdf) {
    return RunTool("pdftotext", {"-layout", pdf, "-"});
}

void PdfToPngs(const QString& pdf, const QString& name) {
    RunTool("pdftoppm", {"-png", "-r", "60", pdf, GrabsDir() + "/" + name});
}

}  // namespace pa::test
