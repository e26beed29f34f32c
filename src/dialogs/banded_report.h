// A report made of bands: a header and a footer on every page and detail rows flowing between
// them, laid out in millimetres and painted page by page.
#pragma once

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>

#include "dialogs/report.h"

class QPainter;
class QPaintDevice;

namespace pa::dialogs {

// Millimetre coordinates on a printer page, measured from the top left of the printable area.
class ReportCanvas {
  public:
    ReportCanvas(QPainter& painter, QPaintDevice& device);

    double width() const { return width_; }  // of the printable area, in mm
    double height() const { return height_; }

    // Height in mm that `text` takes when wrapped to `width` mm.
    double textHeight(const QFont& font, double width, const QString& text,
                      int flags = Qt::TextWordWrap) const;
    void text(const QRectF& mm, const QFont& font, const QString& text,
              int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    void rule(double y, double from = 0, double to = -1, double thicknessMm = 0.3);
    // Fits the image into the rectangle, keeping its proportions.
    void image(const QRectF& mm, const QImage& image);

  private:
    double px(double mm) const { return mm * dpi_ / 25.4; }
    QRectF px(const QRectF& mm) const;

    QPainter& painter_;
    QPaintDevice& device_;
    double dpi_;
    double width_;
    double height_;
};

class BandedReport : public Report {
  public:
    QPageLayout pageLayout() const override { return layout_; }
    void paint(QPrinter& printer) final;

  protected:
    BandedReport(QPageSize::PageSizeId page, const QMarginsF& marginsMm);

    // Runs once per printing, before anything is laid out.
    virtual void beforePrint() {}
    virtual double headerHeight(const ReportCanvas& c) const = 0;
    virtual void paintHeader(ReportCanvas& c, double top) = 0;
    virtual int detailCount() const = 0;
    virtual double detailHeight(const ReportCanvas& c, int row) const = 0;
    virtual void paintDetail(ReportCanvas& c, int row, double top) = 0;
    virtual double footerHeight(const ReportCanvas& c) const = 0;
    virtual void paintFooter(ReportCanvas& c, double top, int page, int pageCount) = 0;

  private:
    QPageLayout layout_;
};

}  // namespace pa::dialogs
