// The error-code report of the station (ppRListError): every code that a box can get, with its
// description and samples of the reading record that causes it.
#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/banded_report.h"

namespace pa::station {

struct LinhaTabelaErros {
    const char* codigo;
    const char* descricao;  // Portuguese; translated when painted
    const char* amostra1;
    const char* amostra2;
};

// The current company's logo, or nothing (no row, no image, or any error).
std::optional<QImage> LogotipoEmpresa();

// The thirty rows, in the report's order.
const std::vector<LinhaTabelaErros>& TabelaErrosPlcErp();

class RelatorioErros : public pa::dialogs::BandedReport {
  public:
    // `logotipo` gives the company logo; it is asked once, at the first printing, and a failure
    // leaves the report without a logo.
    explicit RelatorioErros(std::function<QImage()> logotipo,
                            std::vector<LinhaTabelaErros> linhas = TabelaErrosPlcErp());

    bool LogotipoCarregado() const { return logotipoCarregado_; }

  protected:
    void beforePrint() override;
    double headerHeight(const pa::dialogs::ReportCanvas& c) const override;
    void paintHeader(pa::dialogs::ReportCanvas& c, double top) override;
    int detailCount() const override { return static_cast<int>(linhas_.size()); }
    double detailHeight(const pa::dialogs::ReportCanvas& c, int row) const override;
    void paintDetail(pa::dialogs::ReportCanvas& c, int row, double top) override;
    double footerHeight(const pa::dialogs::ReportCanvas& c) const override;
    void paintFooter(pa::dialogs::ReportCanvas& c, double top, int page, int pageCount) override;

  private:
    std::function<QImage()> logotipo_;
    std::vector<LinhaTabelaErros> linhas_;
    QImage logo_;
    bool logotipoCarregado_ = false;
    QString printedAt_;
};

}  // namespace pa::station
