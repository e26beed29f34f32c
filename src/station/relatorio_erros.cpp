/*
 * Prints the table of PLC/ERP error codes as a banded report on a Letter page: a header with logo,
 * title and column headings, one detail band per row, and a footer with page count, print time and
 * product legend. The rows come from the static table of TabelaErrosPlcErp unless the caller
 * passes others. Their descriptions are stored untranslated and translated in the "RelatorioErros"
 * context only when measured and painted. The base class calls beforePrint first, then asks each
 * band's height before painting it, so detailHeight and paintDetail must agree on one layout.
 */
#include "station/relatorio_erros.h"

#include <QCoreApplication>

#include "common/datetime.h"
#include "db/query.h"

namespace pa::station {
namespace {

// Translation context for the descriptions. It must equal the context given to QT_TRANSLATE_NOOP
// in the table and the literal used in the header and footer, or the translated text is not found.
constexpr const char* kContexto = "RelatorioErros";

// Column edges in mm across the 203.2 mm of a Letter page inside its margins.
constexpr double kColCodigo = 2.6;
// Worked edges: the code column runs from 2.6 to 28.6, the description from 28.6 to 112.6 and the
// samples from 112.6 to 200.6. Each cell's text sits kPad inside both edges, so description text
// is 84 - 2.4 = 81.6 mm wide.
constexpr double kColDescricao = kColCodigo + 26;
constexpr double kColAmostras = kColDescricao + 84;
constexpr double kColFim = kColAmostras + 88;
constexpr double kPad = 1.2;

// Sample pairs shared by several rows; each row's first and second sample are stacked in the
// samples column.
constexpr const char* kCru = "CB1_Balanza = 0000000000000000000000 Peso = 12345g";
constexpr const char* kCru2 = "0000000000000000000000%12345g";
constexpr const char* kSemPeso = "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g";
constexpr const char* kSemPeso2 = "CCCCCCCCCSSSSSSSSSSTPP%00000g";
constexpr const char* kLido = "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g";
constexpr const char* kLido2 = "CCCCCCCCCSSSSSSSSSSTPP%12345g";

// Arial at a fractional point size, optionally bold. Every band builds its fonts here, so
// measuring and painting use the same metrics.
QFont Fonte(double points, bool bold = false) {
    QFont f("Arial");
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace

// Returns nothing on an empty result, a null column, bytes QImage cannot decode (it detects the
// format from the data) or a std::exception from the query. Exceptions of other types pass
// through.
std::optional<QImage> LogotipoEmpresa() {
    try {
        db::Query q(db::kDataBase);
        q.addLine("SELECT LOGOTIPO FROM ORNIX_FIS.EMPRESA");
        q.addLine(" WHERE CODIGO_EMPRESA = ORNIX.PKG_ORNIX.GET_EMPRESA");
        q.open();
        if (q.isEmpty() || q.fieldByName("LOGOTIPO").isNull())
            return std::nullopt;
        const std::string& raw = q.fieldByName("LOGOTIPO").value().asBytes();
        QImage img;
        if (!img.loadFromData(reinterpret_cast<const uchar*>(raw.data()),
                              static_cast<int>(raw.size())))
            return std::nullopt;
        return img;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const std::vector<LinhaTabelaErros>& TabelaErrosPlcErp() {
    // Built once on the first call as a function-local static, which the language initializes
    // thread-safely, and returned by reference, so each row's pointers refer to string literals
    // that live for the whole program. QT_TRANSLATE_NOOP only marks the descriptions for
    // extraction. Rows with empty samples get their height from the description alone.
    static const std::vector<LinhaTabelaErros> linhas = {
        {"ERROR_0001",
         QT_TRANSLATE_NOOP("RelatorioErros", "Não leitura de pré-etiqueta na balança"), kCru,
         kCru2},
        {"ERROR_0002", QT_TRANSLATE_NOOP("RelatorioErros", "Não leitura de peso na balança"),
         kSemPeso, kSemPeso2},
        {"ERROR_0003",
         QT_TRANSLATE_NOOP("RelatorioErros", "Peso fora do range ou diferente com o primário"),
         kLido, kLido2},
        {"ERROR_0004",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Código não gerado no encaixotamento (Caixa não existe)"),
         kLido, kLido2},
        {"ERROR_0005",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Código com etiqueta de caixa gerada (Caixa já utilizada)"),
         kLido, kLido2},
        {"ERROR_0006", QT_TRANSLATE_NOOP("RelatorioErros", "Código sem ordem de produção"), kLido,
         "CCCCCCCCCSSSSSSSSSSTPP"},
        {"ERROR_0007", QT_TRANSLATE_NOOP("RelatorioErros", "Peso médio não coincide com pesagem"),
         kLido, kLido2},
        {"ERROR_0008", QT_TRANSLATE_NOOP("RelatorioErros", "Peso abaixo do permitido"), kLido,
         kLido2},
        {"ERROR_0009", QT_TRANSLATE_NOOP("RelatorioErros", "Peso acima do permitido"), kLido,
         kLido2},
        {"ERROR_0010",
         QT_TRANSLATE_NOOP("RelatorioErros", "ERROR_0010: Não leitura de quantidade de peças"),
         kLido, "CCCCCCCCCSSSSSSSSSST00%12345g"},
        {"ERROR_0011",
         QT_TRANSLATE_NOOP("RelatorioErros", "Quantidade de peças abaixo do permitido"), "", ""},
        {"ERROR_0012",
         QT_TRANSLATE_NOOP("RelatorioErros", "Quantidade de peças acima do permitido"), "", ""},
        {"ERROR_0013", QT_TRANSLATE_NOOP("RelatorioErros", "Quantidade de OP acima do permitido"),
         "", ""},
        {"ERROR_0014",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Linha de produção não está ativa ou não pertence a linha automática"),
         "", ""},
        {"ERROR_0015",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Utilização de peso padrão fora do limite mínimo e máximo permitidos"),
         "", ""},
        {"ERROR_0016", QT_TRANSLATE_NOOP("RelatorioErros", "Item já concluído!"), "", ""},
        {"ERROR_0017",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Quantidade de peça informada ultrapassou a quantidade restante "
                           "possível em relação a matéria prima que entrou na produção!"),
         "", ""},
        {"ERROR_0018", QT_TRANSLATE_NOOP("RelatorioErros", "Coleta de amostra não realizada!"), "",
         ""},
        {"ERROR_0019",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Layout de etiqueta com diferença no tamanho de caracteres permitidos."),
         "", ""},
        {"ERROR_0020",
         QT_TRANSLATE_NOOP("RelatorioErros", "Caixa selecionada para Coleta de Amostra."), "", ""},
        {"ERROR_0021",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "O.P já atingiu a quantidade de peso programada para este produto."),
         "", ""},
        {"ERROR_0022", QT_TRANSLATE_NOOP("RelatorioErros", "Falta pesar o restante da O.P"), "",
         ""},
        {"ERROR_9992",
         QT_TRANSLATE_NOOP("RelatorioErros", "Erro na impressão da etiqueta testeira"), "", ""},
        {"ERROR_9993",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Erro ao montar estrutura de leitura: Quantidade de tag's divergente"),
         "", ""},
        {"ERROR_9994",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Erro ao buscar nomes da tag's na tabela de parâmetros"),
         "", ""},
        {"ERROR_9995",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Tag referente ao servidor divergente ou não parametrizada"),
         "", ""},
        {"ERROR_9996",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Tag referente ao identificador de leitura divergente ou não "
                           "parametrizada"),
         "", ""},
        {"ERROR_9997",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Tag referente aos dados da balança divergente ou não parametrizada"),
         "", ""},
        {"ERROR_9998",
         QT_TRANSLATE_NOOP("RelatorioErros",
                           "Tag referente a confirmação de leitura divergente ou não "
                           "parametrizada"),
         "", ""},
        {"ERROR_9999", QT_TRANSLATE_NOOP("RelatorioErros", "Erro geral"), "", ""},
    };
    return linhas;
}

// Letter page with 6.35 mm on every side. The default argument copies the static table into
// linhas_, so a report can be given a shorter or test table instead.
RelatorioErros::RelatorioErros(std::function<QImage()> logotipo,
                               std::vector<LinhaTabelaErros> linhas)
    : BandedReport(QPageSize::Letter, QMarginsF(6.35, 6.35, 6.35, 6.35)),
      logotipo_(std::move(logotipo)),
      linhas_(std::move(linhas)) {}

// The print time is taken anew at each printing, but the provider is called at most once per
// object. The flag is set before the call, so a provider that throws is not retried and logo_
// stays an empty image; an empty std::function leaves it empty too.
void RelatorioErros::beforePrint() {
    printedAt_ = QString::fromStdString(DateTimeToStr(Now()));
    if (logotipoCarregado_)
        return;
    logotipoCarregado_ = true;
    try {
        if (logotipo_)
            logo_ = logotipo_();
    } catch (...) {
        logo_ = QImage();
    }
}

// 34 mm covers what paintHeader draws: logo and title in the top 24 mm, then the heading row
// between the rules at 24 and 33.5.
double RelatorioErros::headerHeight(const pa::dialogs::ReportCanvas&) const {
    return 34;
}

void RelatorioErros::paintHeader(pa::dialogs::ReportCanvas& c, double top) {
    // The logo box is 45 x 18 mm at the left edge of the code column. The title is centred across
    // the full canvas width from top+4 to top+14, so it overlaps the logo's height.
    c.image(QRectF(kColCodigo, top, 45, 18), logo_);
    c.text(QRectF(0, top + 4, c.width(), 10), Fonte(14, true),
           QCoreApplication::translate("RelatorioErros", "Tabela de Erros do PLC / ERP"),
           Qt::AlignHCenter | Qt::AlignVCenter);
    c.rule(top + 24, kColCodigo, kColFim);
    const QFont heading = Fonte(8, true);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // Heading cells use the same inner widths as the detail cells and wrap inside a 9 mm row, so
    // they line up with the columns below.
    c.text(QRectF(kColCodigo + kPad, top + 24.5, kColDescricao - kColCodigo - 2 * kPad, 9), heading,
           QCoreApplication::translate("RelatorioErros", "Código DataMatrix"), flags);
    c.text(QRectF(kColDescricao + kPad, top + 24.5, kColAmostras - kColDescricao - 2 * kPad, 9),
           heading, QCoreApplication::translate("RelatorioErros", "Descrição do Erro"), flags);
    c.rule(top + 33.5, kColCodigo, kColFim);
}

// Row height is the taller of the wrapped description and the two samples stacked, plus kPad above
// and below. Example: a description wrapping to 6 mm beside two one-line samples of 3 mm each
// gives max(6, 6) + 2.4 = 8.4 mm. row must lie in 0 to detailCount() - 1, since the vector index
// is not checked.
double RelatorioErros::detailHeight(const pa::dialogs::ReportCanvas& c, int row) const {
    const LinhaTabelaErros& l = linhas_[row];
    const QFont font = Fonte(8);
    double descricao = c.textHeight(font, kColAmostras - kColDescricao - 2 * kPad,
                                    QCoreApplication::translate(kContexto, l.descricao));
    double amostras = c.textHeight(font, kColFim - kColAmostras - 2 * kPad, l.amostra1) +
                      c.textHeight(font, kColFim - kColAmostras - 2 * kPad, l.amostra2);
    return std::max(descricao, amostras) + 2 * kPad;
}

void RelatorioErros::paintDetail(pa::dialogs::ReportCanvas& c, int row, double top) {
    const LinhaTabelaErros& l = linhas_[row];
    const QFont font = Fonte(8);
    // Recomputed so the cell rects and the bottom rule match the height the base class reserved
    // for this band.
    const double height = detailHeight(c, row);
    c.text(QRectF(kColCodigo + kPad, top + kPad, kColDescricao - kColCodigo - 2 * kPad, height),
           Fonte(8, true), l.codigo);
    c.text(
        QRectF(kColDescricao + kPad, top + kPad, kColAmostras - kColDescricao - 2 * kPad, height),
        font, QCoreApplication::translate(kContexto, l.descricao));
    const double sampleWidth = kColFim - kColAmostras - 2 * kPad;
    // The first sample's own height places the second directly below it, matching the sum used in
    // detailHeight.
    const double first = c.textHeight(font, sampleWidth, l.amostra1);
    c.text(QRectF(kColAmostras + kPad, top + kPad, sampleWidth, first), font, l.amostra1);
    c.text(QRectF(kColAmostras + kPad, top + kPad + first, sampleWidth, height), font, l.amostra2);
    // The closing rule sits at the band's full height, kPad below the bottom of the taller column.
    c.rule(top + height, kColCodigo, kColFim, 0.1);
}

// 8 mm holds the rule at top+1 and the 5 mm text line from top+2 to top+7.
double RelatorioErros::footerHeight(const pa::dialogs::ReportCanvas&) const {
    return 8;
}

void RelatorioErros::paintFooter(pa::dialogs::ReportCanvas& c, double top, int page,
                                 int pageCount) {
    const QFont font = Fonte(7);
    c.rule(top + 1, kColCodigo, kColFim);
    // One rect spans the table width. The three texts share it and are kept apart only by their
    // alignments, so long texts can overlap.
    const QRectF line(kColCodigo, top + 2, kColFim - kColCodigo, 5);
    c.text(
        line, font,
        QCoreApplication::translate("RelatorioErros", "Página %1 de %2").arg(page).arg(pageCount),
        Qt::AlignLeft | Qt::AlignVCenter);
    // printedAt_ is set in beforePrint, so every page of one printing shows the same time.
    c.text(line, font, printedAt_, Qt::AlignHCenter | Qt::AlignVCenter);
    c.text(line, font, pa::dialogs::LegendaProduto(), Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace pa::station
