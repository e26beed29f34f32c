/*
 * Lays out a banded A4 report listing a QueryTableModel's rows in six fixed columns placed in
 * millimetres. The header holds a title, the company and period labels and the column captions;
 * the footer holds the product line, the print time and the page number. BandedReport drives the
 * calls. beforePrint stamps the time and runs the caller's hook, which fills the labels.
 * detailHeight measures each row's tallest wrapped cell so that paintDetail draws all of that
 * row's cells at one height. Cells are read from the model by field name through campo.
 */
#include "dialogs/relatorio_inconsistencia.h"

#include <QCoreApplication>
#include <array>

#include "common/datetime.h"
#include "dialogs/query_model.h"

namespace pa::dialogs {
namespace {

// Uses the same context as the QT_TRANSLATE_NOOP markers in kColunas, so the captions are found at
// paint time.
QString Tr(const char* text) {
    return QCoreApplication::translate("RelatorioInconsistencia", text);
}

QFont Fonte(double points, bool bold = false) {
    QFont f("Arial");
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

struct Coluna {
    const char* field;
    const char* caption;
    // Left edge from the left margin; a column's width runs to the next column's edge.
    double left;  // mm
};
// The "Descrição" column takes what is left of the line.
constexpr std::array<Coluna, 6> kColunas = {{
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Empresa"), 0},
    {"DATA", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Data"), 16},
    {"CHAVE", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Chave"), 36},
    {"ESPECIE", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Espécie"), 56},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Documento"), 86},
    {"DESCRICAO_ERRO", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Descrição"), 116},
}};
// Inset in millimetres on each side of a cell.
constexpr double kPad = 1;

// The last column runs to the canvas width. DATA spans 16 to 36, so its text gets 20 - 2 * kPad =
// 18 mm.
double Right(const ReportCanvas& c, size_t i) {
    return i + 1 < kColunas.size() ? kColunas[i + 1].left : c.width();
}

}  // namespace

// The model is held by reference, so it must outlive the report. The margins are 6.35 mm (0.25 in)
// on three sides and 19.05 mm (0.75 in) at the bottom.
RelatorioInconsistencia::RelatorioInconsistencia(const QueryTableModel& dados)
    : BandedReport(QPageSize::A4, QMarginsF(6.35, 6.35, 6.35, 19.05)), dados_(dados) {}

void RelatorioInconsistencia::beforePrint() {
    // Taken once per printing, so every page's footer shows the same time.
    printedAt_ = QString::fromStdString(DateTimeToStr(Now()));
    if (antesDeImprimir)
        antesDeImprimir();
}

QString RelatorioInconsistencia::campo(int row, const char* field) const {
    const Value& v = dados_.value(row, field);
    // Null and empty values print as blank.
    return v.isNullOrEmpty() ? QString() : QString::fromStdString(v.asText());
}

double RelatorioInconsistencia::headerHeight(const ReportCanvas&) const {
    // Enough for the bands painted below, the last of which is the rule at top + 29.
    return 30;
}

void RelatorioInconsistencia::paintHeader(ReportCanvas& c, double top) {
    c.text(QRectF(0, top, c.width(), 9), Fonte(13, true),
           QCoreApplication::translate("RelatorioInconsistencia",
                                       "Relação Inconsistências Contabilização"),
           Qt::AlignHCenter | Qt::AlignVCenter);
    c.rule(top + 10);
    const QFont label = Fonte(9, true);
    const QFont value = Fonte(9);
    c.text(QRectF(0, top + 11, 22, 5), label,
           QCoreApplication::translate("RelatorioInconsistencia", "Empresa:"));
    c.text(QRectF(22, top + 11, c.width() - 22, 5), value, pplbEmpresa);
    c.text(QRectF(0, top + 16.5, 22, 5), label,
           QCoreApplication::translate("RelatorioInconsistencia", "Período:"));
    c.text(QRectF(22, top + 16.5, c.width() - 22, 5), value, pplbPeriodo);
    c.rule(top + 22.5);
    for (size_t i = 0; i < kColunas.size(); ++i)
        c.text(QRectF(kColunas[i].left + kPad, top + 23.5, Right(c, i) - kColunas[i].left, 5),
               label, Tr(kColunas[i].caption));
    c.rule(top + 29);
}

int RelatorioInconsistencia::detailCount() const {
    return dados_.rowCount();
}

double RelatorioInconsistencia::detailHeight(const ReportCanvas& c, int row) const {
    double height = 0;
    for (size_t i = 0; i < kColunas.size(); ++i)
        height = std::max(height, c.textHeight(Fonte(8), Right(c, i) - kColunas[i].left - 2 * kPad,
                                               campo(row, kColunas[i].field)));
    // Adds room for kPad above and below the text.
    return height + 2 * kPad;
}

void RelatorioInconsistencia::paintDetail(ReportCanvas& c, int row, double top) {
    // Recomputed so every cell of the row gets the same rectangle height as the band that was
    // reserved for it.
    const double height = detailHeight(c, row);
    for (size_t i = 0; i < kColunas.size(); ++i)
        c.text(QRectF(kColunas[i].left + kPad, top + kPad,
                      Right(c, i) - kColunas[i].left - 2 * kPad, height),
               Fonte(8), campo(row, kColunas[i].field));
}

double RelatorioInconsistencia::footerHeight(const ReportCanvas&) const {
    // Covers the rule at top + 1 and the 5 mm text line that starts at top + 2.
    return 7;
}

void RelatorioInconsistencia::paintFooter(ReportCanvas& c, double top, int page, int) {
    const QFont font = Fonte(7);
    c.rule(top + 1);
    const QRectF line(0, top + 2, c.width(), 5);
    // All three texts share one rectangle and differ only in alignment: left, centre and right.
    c.text(line, font, LegendaProduto(), Qt::AlignLeft | Qt::AlignVCenter);
    c.text(line, font,
           QCoreApplication::translate("RelatorioInconsistencia", "Emissão: %1").arg(printedAt_),
           Qt::AlignHCenter | Qt::AlignVCenter);
    c.text(line, font, QCoreApplication::translate("RelatorioInconsistencia", "Pag.: %1").arg(page),
           Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace pa::dialogs
