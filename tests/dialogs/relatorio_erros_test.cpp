/*
 * Prints the PLC/ERP error table report to PDF and checks it with poppler tools. The checks cover
 * the letter page size, the headings and page footers repeated on each page, every table code in
 * order, and all text inside 6.35 mm margins. The report takes a function returning the logo
 * image, which the tests use to count loads or make loading throw. A second fixture, run on both
 * database backends, checks LogotipoEmpresa against the current company's logo column.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

#include "db/query.h"
#include "report_files.h"
#include "station/relatorio_erros.h"
#include "support/fresh_erp.h"

namespace pa::station {
namespace {

// A 300 by 120 image with centred white text on dark blue, returned by the logo functions below.
QImage Logo() {
    QImage logo(300, 120, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 128));
    QPainter p(&logo);
    p.setPen(Qt::white);
    p.setFont(QFont("Arial", 40, QFont::Bold));
    p.drawText(logo.rect(), Qt::AlignCenter, "ORNIX");
    return logo;
}

class RelatorioErrosTest : public ::testing::Test {
  protected:
    QString pdf(const QString& name) { return dir.filePath(name); }
    // Removed with the fixture, taking each test's PDF files with it.
    QTemporaryDir dir;
};

TEST_F(RelatorioErrosTest, LetterPagesWithEveryCodeInOrder) {
    int logoCalls = 0;
    RelatorioErros report([&] {
        ++logoCalls;
        return Logo();
    });
    const QString file = pdf("tabela.pdf");
    pa::dialogs::SaveReportAsPdf(report, file);
    pa::test::PdfToPngs(file, "ppRListError");

    EXPECT_EQ(pa::test::PdfPageSize(file), "612 x 792 pts (letter)");
    const int pages = pa::test::PdfPageCount(file);
    ASSERT_GE(pages, 1);
    const QString text = pa::test::PdfText(file);
    EXPECT_EQ(text.count("Tabela de Erros do PLC / ERP"), pages);
    EXPECT_EQ(text.count("DataMatrix"), pages);  // "Código DataMatrix", wrapped
    EXPECT_EQ(text.count("Descrição do Erro"), pages);
    EXPECT_EQ(text.count(pa::dialogs::LegendaProduto()), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QString("Página %1 de %2").arg(page).arg(pages))) << page;

    // Every code once, in the table's order, with its description.
    qsizetype at = 0;
    // Each code is searched for from the end of the previous match, as the first word on a line,
    // so a code missing or out of order fails here.
    for (const LinhaTabelaErros& row : TabelaErrosPlcErp()) {
        const QRegularExpression code(QString("^\\s*%1\\s").arg(row.codigo),
                                      QRegularExpression::MultilineOption);
        const auto match = code.match(text, at);
        ASSERT_TRUE(match.hasMatch()) << row.codigo;
        at = match.capturedEnd();
    }
    EXPECT_EQ(TabelaErrosPlcErp().size(), 30u);
    for (const char* sample : {"0000000000000000000000%12345g", "CCCCCCCCCSSSSSSSSSSTPP%00000g",
                               "CCCCCCCCCSSSSSSSSSST00%12345g", "Peso = 00000g"})
        EXPECT_TRUE(text.contains(sample)) << sample;
    EXPECT_TRUE(text.contains("Não leitura de pré-etiqueta na balança"));
    EXPECT_TRUE(text.contains("Código com etiqueta de caixa gerada (Caixa já utilizada)"));
    EXPECT_TRUE(text.contains(QRegularExpression("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")));

    pa::dialogs::SaveReportAsPdf(report, pdf("de-novo.pdf"));
    EXPECT_EQ(logoCalls, 1) << "the logo is loaded once, at the first printing";
    EXPECT_TRUE(report.LogotipoCarregado());
}

TEST_F(RelatorioErrosTest, EverythingInsideTheMargins) {
    RelatorioErros report([] { return Logo(); });
    const QString file = pdf("margens.pdf");
    pa::dialogs::SaveReportAsPdf(report, file);
    const QString boxes = pa::test::RunTool("pdftotext", {"-bbox", file, "-"});
    const QRegularExpression word(
        "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\"");
    // 6.35 / 25.4 is 0.25 inch, times 72 is 18 points. Every word box must lie between 18 and 594
    // across and between 18 and 774 down, with half a point of slack.
    const double margin = 6.35 / 25.4 * 72;  // in points
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
        const auto m = it.next();
        EXPECT_GE(m.captured(1).toDouble(), margin - 0.5);
        EXPECT_GE(m.captured(2).toDouble(), margin - 0.5);
        EXPECT_LE(m.captured(3).toDouble(), 612 - margin + 0.5);
        EXPECT_LE(m.captured(4).toDouble(), 792 - margin + 0.5);
    }
    // Requiring over 300 boxes shows the expression really matched the -bbox output, rather than
    // passing on none.
    EXPECT_GT(words, 300);
}

TEST_F(RelatorioErrosTest, AFailingLogoLeavesTheReportWithoutOne) {
    // LogotipoCarregado is true even though the loader threw, and the table, ending with
    // ERROR_9999, is still printed.
    RelatorioErros report([]() -> QImage { throw std::runtime_error("sem logotipo"); });
    const QString file = pdf("sem-logo.pdf");
    EXPECT_NO_THROW(pa::dialogs::SaveReportAsPdf(report, file));
    EXPECT_TRUE(report.LogotipoCarregado());
    EXPECT_TRUE(pa::test::PdfText(file).contains("ERROR_9999"));
}

TEST_F(RelatorioErrosTest, APrinterThatCannotStartIsAnError) {
    RelatorioErros report([] { return QImage(); });
    // The folder does not exist, so the PDF output cannot start and SaveReportAsPdf must throw
    // std::runtime_error.
    EXPECT_THROW(pa::dialogs::SaveReportAsPdf(report, "/nonexistent/folder/x.pdf"),
                 std::runtime_error);
}

// The logo the station hands to the report, read from the current company's row.
class LogotipoEmpresaTest : public pa::test::ErpTest {
  protected:
    static void exec(const std::string& sql) { db::Query(db::kDataBase, sql).execSQL(); }
};

TEST_P(LogotipoEmpresaTest, TheCurrentCompanysOrNothing) {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // A 4 by 3 red PNG held in memory, written to the company row below.
    img.save(&buf, "PNG");

    exec("BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(78); END;");
    exec("insert into ornix_fis.empresa (codigo_empresa, razao_social) values (78, 'Logo')");
    EXPECT_FALSE(LogotipoEmpresa().has_value());  // null LOGOTIPO

    db::Query q(db::kDataBase,
                "update ornix_fis.empresa set logotipo = :l where codigo_empresa = 78");
    q.param("l").setValue(db::ParamType::Text, Value::bytes(png.toStdString()));
    // Bytes travel as a blob on SQLite and as bytea text on PostgreSQL.
    if (GetParam() == db::BackendKind::Postgres) {
        // PostgreSQL's bytea text input takes the bytes as hex after a \x prefix.
        std::string hex = "\\x" + png.toHex().toStdString();
        q.param("l").setAsString(hex);
    }
    q.execSQL();
    auto logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));

    // Company 79 has no row, so no logo is found.
    exec("BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(79); END;");  // no such company
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

PA_BOTH_BACKENDS(LogotipoEmpresaTest);

}  // namespace
}  // namespace pa::station
