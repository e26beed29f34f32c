/*
 * Lays out and paints a banded report in millimetres. ReportCanvas turns millimetre rectangles
 * into device pixels with the printer's vertical DPI. BandedReport::paint runs in two passes over
 * the derived class's bands. The first pass measures every detail row to find where each page
 * starts. The second pass paints the header, that page's rows and the footer, so each footer
 * already knows the page count.
 */
#include "dialogs/banded_report.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <stdexcept>
#include <vector>

namespace pa::dialogs {

ReportCanvas::ReportCanvas(QPainter& painter, QPaintDevice& device)
    : painter_(painter), device_(device), dpi_(device.logicalDpiY()) {
    // Width uses the horizontal DPI, but px() scales every coordinate by the vertical dpi_. For
    // example, at 600 DPI, 25.4 mm becomes 600 px.
    width_ = device.width() * 25.4 / device.logicalDpiX();
    height_ = device.height() * 25.4 / dpi_;
}

QRectF ReportCanvas::px(const QRectF& mm) const {
    return {px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height())};
}

double ReportCanvas::textHeight(const QFont& font, double width, const QString& text,
                                int flags) const {
    QFontMetricsF metrics(font, &device_);
    // The huge height keeps the measuring box from clipping, so only the width limits the wrap.
    QRectF bounds = metrics.boundingRect(QRectF(0, 0, px(width), 1e9), flags, text);
    // Taking the larger value keeps an empty text one line high.
    return std::max(bounds.height(), metrics.height()) * 25.4 / dpi_;
}

void ReportCanvas::text(const QRectF& mm, const QFont& font, const QString& text, int flags) {
    painter_.setFont(font);
    painter_.drawText(px(mm), flags, text);
}

void ReportCanvas::rule(double y, double from, double to, double thicknessMm) {
    // A negative end means the rule runs to the right edge of the printable area.
    if (to < 0)
        to = width_;
    // save/restore keeps the rule's pen from carrying over into later drawing.
    painter_.save();
    painter_.setPen(QPen(Qt::black, px(thicknessMm)));
    painter_.drawLine(QPointF(px(from), px(y)), QPointF(px(to), px(y)));
    painter_.restore();
}

void ReportCanvas::image(const QRectF& mm, const QImage& image) {
    if (image.isNull())
        return;
    QRectF target = px(mm);
    // The image is scaled to fit and drawn from the top-left corner, not centred.
    QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    painter_.drawImage(QRectF(target.topLeft(), fitted), image);
}

BandedReport::BandedReport(QPageSize::PageSizeId page, const QMarginsF& marginsMm)
    : layout_(QPageSize(page), QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter) {}

void BandedReport::paint(QPrinter& printer) {
    beforePrint();
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(
            QCoreApplication::translate("Report", "Não foi possível iniciar a impressão em \"%1\".")
                .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                        : printer.outputFileName())
                .toStdString());
    ReportCanvas canvas(painter, printer);

    // First the page breaks, so that every footer knows the page count.
    const double header = headerHeight(canvas);
    const double footer = footerHeight(canvas);
    const double room = canvas.height() - header - footer;
    std::vector<int> firstRowOfPage{0};
    double used = 0;
    for (int row = 0; row < detailCount(); ++row) {
        double h = detailHeight(canvas, row);
        // Requiring used > 0 puts a row taller than the room alone on its page instead of leaving
        // an empty page. With room 200 and rows 120, 90 and 250, the pages start at rows 0, 1 and
        // 2.
        if (used > 0 && used + h > room) {
            firstRowOfPage.push_back(row);
            used = 0;
        }
        used += h;
    }
    // With no detail rows the vector still holds 0, so one page with header and footer is printed.
    const int pageCount = static_cast<int>(firstRowOfPage.size());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            printer.newPage();
        paintHeader(canvas, 0);
        const int end = page + 1 < pageCount ? firstRowOfPage[page + 1] : detailCount();
        double top = header;
        for (int row = firstRowOfPage[page]; row < end; ++row) {
            paintDetail(canvas, row, top);
            // detailHeight is called again here, so it must return the same height it gave during
            // the layout pass.
            top += detailHeight(canvas, row);
        }
        paintFooter(canvas, canvas.height() - footer, page + 1, pageCount);
    }
    painter.end();
}

}  // namespace pa::dialogs
