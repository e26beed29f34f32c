/*
 * Shows the rows of the accounting inconsistency table in a read-only grid, with a footer counting
 * them and a button that prints them. The grid and the printed RelatorioInconsistencia share one
 * QueryTableModel, so the report lists what the grid shows. The constructor only builds the
 * widgets and reads the company name and the server date from the context. The caller opens
 * Q_Inconsistencia and calls CarregarGrade to fill the model. Just before printing, the report's
 * hook copies the company and the period into the report's labels.
 */
#include "dialogs/contabilizacao_inconsistencia.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/datetime.h"
#include "common/number_text.h"
#include "dialogs/handler_guard.h"
#include "dialogs/query_model.h"
#include "dialogs/relatorio_inconsistencia.h"

namespace pa::dialogs {
namespace {

// The description is cut to 250 characters under the alias descricao, which the model's DESCRICAO
// column names.
constexpr const char* kInconsistencias =
    "select i.*,\n"
    "       substr(i.descricao_erro, 1, 250) descricao\n"
    "  from ornix_fis.inconsistencia_contabilizacao i\n"
    "order by i.data,\n"
    "         i.especie";

// Widths for the first five columns only; the sixth, the description, stretches to fill the rest.
constexpr int kLarguras[] = {76, 74, 69, 126, 146};

QString DataServidor(const ContextoContabil& contexto) {
    return QString::fromStdString(DateToStr(contexto.dataHoraServidor()));
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    const ContextoContabil& contexto, QWidget* owner)
    : TF_Single_Form5(owner),
      Q_Inconsistencia(pa::db::kDataBase, kInconsistencias),
      printer_(QPrinter::HighResolution) {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    // Column order here must match the six captions set by index in retranslateUi.
    DS_Inconsistencia = new QueryTableModel(
        {{"CODIGO_EMPRESA"}, {"DATA"}, {"CHAVE"}, {"ESPECIE"}, {"DOCUMENTO"}, {"DESCRICAO"}}, this);
    ToolButton1 = ToolBar1->addSeparator();
    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setAutoRaise(true);
    B_Imprime->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Imprime->setIcon(
        QIcon::fromTheme("document-print", style()->standardIcon(QStyle::SP_DialogSaveButton)));
    B_Imprime->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(B_Imprime);
    // The report takes the same model, so it prints exactly the rows loaded into the grid.
    Relatorio = std::make_unique<RelatorioInconsistencia>(*DS_Inconsistencia);
    // The hook copies the company and the period into the report, so the report gets the values
    // current at that moment.
    Relatorio->antesDeImprimir = [this] { RelatorioBeforePrint(); };

    cxGrid1 = new QTableView(this);
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    for (int i = 0; i < 5; ++i)
        cxGrid1->setColumnWidth(i, kLarguras[i]);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1Footer = new QLabel(this);
    cxGrid1Footer->setIndent(4);
    clientLayout()->addWidget(cxGrid1, 1);
    clientLayout()->addWidget(cxGrid1Footer);
    // The footer is refreshed on each model reset and once now, while the model is still empty.
    auto total = [this] {
        cxGrid1Footer->setText(QString::fromStdString(
            FormatFloat("Total:,0", static_cast<double>(DS_Inconsistencia->rowCount()))));
    };
    connect(DS_Inconsistencia, &QAbstractItemModel::modelReset, this, total);
    total();
    connect(B_Imprime, &QToolButton::clicked, this,
            Guarded(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick));

    // FormCreate, after the base window's.
    sEmpresaContabil = QString::fromStdString(contexto.nomeEmpresaAtual());
    // Both ends of the period are the server date, so it reads as a single day; dataHoraServidor
    // is called twice.
    sPeriodoContabil = DataServidor(contexto) + " a " + DataServidor(contexto);
    // Called qualified from the constructor; the base version runs first inside it, then this
    // class sets its own title and captions.
    TF_ProcessarContabilizacaoInconsistencia::retranslateUi();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi() {
    TF_Single_Form5::retranslateUi();
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    const QString captions[] = {tr("Empresa"), tr("Data"),      tr("Chave"),
                                tr("Espécie"), tr("Documento"), tr("Descrição")};
    for (int i = 0; i < 6; ++i)
        DS_Inconsistencia->setCaption(i, captions[i]);
}

void TF_ProcessarContabilizacaoInconsistencia::CarregarGrade() {
    DS_Inconsistencia->load(Q_Inconsistencia);
    // The first row is selected only when one exists, so an empty result leaves no current index.
    if (DS_Inconsistencia->rowCount() > 0)
        cxGrid1->setCurrentIndex(DS_Inconsistencia->index(0, 0));
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio->pplbEmpresa = sEmpresaContabil;
    Relatorio->pplbPeriodo = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    PrintReport(*Relatorio, printer_);
}

}  // namespace pa::dialogs
