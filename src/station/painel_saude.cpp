/*
 * Builds and refreshes the health panel of a production line: a red banner when the line cannot
 * record boxes, a header with the conveyor vendor and the last box, and one coloured indicator per
 * health item. Atualizar reads all of this from SaudeLinha and is the only code that changes the
 * widgets after construction. It runs once in the constructor, every second from a clock timer,
 * and 200 ms after a burst of Alterada signals, which a single-shot timer merges into one refresh.
 */
#include "station/painel_saude.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/number_text.h"
#include "common/settings.h"
#include "station/saude_linha.h"

namespace pa::station {
namespace {

// These pixel sizes feed both the rich text of each indicator and its minimum height in the
// constructor, so changing one changes both.
constexpr int kPixelsNome = 24, kPixelsEstado = 17;  // an indicator's two texts

// Indexed by the ItemSaude value, since the constructor and Atualizar cast the loop index n to
// ItemSaude; it needs exactly kItensSaude entries.
constexpr const char* kNomesIndicadores[kItensSaude] = {"indicadorControlador",
                                                        "indicadorImpressora", "indicadorBanco",
                                                        "indicadorLeitor", "indicadorBalanca"};

// The indicator's colour, and its name for the tests (property "nivel").
struct Cor {
    const char* nome;
    const char* fundo;
    const char* texto;
};
// Desconhecido, and any value the switch does not name, falls through to grey.
Cor CorNivel(NivelSaude nivel) {
    switch (nivel) {
        case NivelSaude::Bom:
            return {"verde", "#1e8e3e", "white"};
        case NivelSaude::Atencao:
            return {"amarelo", "#f2a900", "black"};
        case NivelSaude::Falha:
            return {"vermelho", "#c5221f", "white"};
        case NivelSaude::Desconhecido:
            break;
    }
    return {"cinza", "#9aa0a6", "black"};
}

// A bold copy of the base font at the given pixel size, used for the banner, the header and the
// height estimate.
QFont Grande(const QFont& base, int pixels) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

}  // namespace

// The default is 300 seconds; an empty, non-numeric or negative setting such as "-5" throws
// invalid_argument with the text instead of falling back to the default.
std::chrono::seconds PainelSaude::AusenciaMaximaControlador() {
    const std::string texto = Setting("station/controller_absent_s", "300");
    const auto n = TryStrToInt(texto);
    if (!n || *n < 0)
        throw std::invalid_argument("invalid number in setting station/controller_absent_s: " +
                                    texto);
    return std::chrono::seconds(*n);
}

PainelSaude::PainelSaude(SaudeLinha& saude, std::chrono::seconds ausenciaMaxima, QWidget* parent)
    : QFrame(parent), saude_(saude), ausenciaMaxima_(ausenciaMaxima) {
    setObjectName("pnSaude");
    setFrameShape(QFrame::StyledPanel);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(4);

    faixa_ = new QLabel(this);
    faixa_->setObjectName("faixaImpedimento");
    faixa_->setFont(Grande(font(), 30));
    faixa_->setAlignment(Qt::AlignCenter);
    faixa_->setWordWrap(true);
    faixa_->setStyleSheet("background: #c5221f; color: white; padding: 6px;");
    faixa_->hide();
    coluna->addWidget(faixa_);

    // The line's vendor and its boxes, then the devices.
    auto* cabecalho = new QHBoxLayout;
    fornecedor_ = new QLabel(this);
    fornecedor_->setObjectName("lblFornecedor");
    fornecedor_->setFont(Grande(font(), 22));
    cabecalho->addWidget(fornecedor_);
    cabecalho->addStretch(1);
    caixas_ = new QLabel(this);
    caixas_->setObjectName("lblCaixas");
    caixas_->setFont(Grande(font(), 22));
    cabecalho->addWidget(caixas_);
    coluna->addLayout(cabecalho);

    auto* linha = new QHBoxLayout;
    linha->setSpacing(6);
    for (int n = 0; n < kItensSaude; ++n) {
        auto* l = new QLabel(this);
        l->setObjectName(kNomesIndicadores[n]);
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        // A box layout does not grow a wrapped label to its text: room for the name and three
        // lines of its state.
        l->setMinimumHeight(QFontMetrics(Grande(font(), kPixelsNome)).lineSpacing() +
                            3 * QFontMetrics(Grande(font(), kPixelsEstado)).lineSpacing() + 12);
        l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        indicadores_[n] = l;
        linha->addWidget(l, 1);
    }
    coluna->addLayout(linha);

    pendente_.setSingleShot(true);
    pendente_.setInterval(200);
    connect(&pendente_, &QTimer::timeout, this, &PainelSaude::Atualizar);
    // Queued, so the lambda runs from the panel's event loop; a signal that arrives while the 200
    // ms timer is active does not restart it, so a burst of changes gives one Atualizar.
    connect(
        &saude_, &SaudeLinha::Alterada, this,
        [this] {
            if (!pendente_.isActive())
                pendente_.start();
        },
        Qt::QueuedConnection);
    // The one-second clock refreshes what depends on elapsed time, such as the controller absence
    // that Impedimento judges against ausenciaMaxima_, even when no signal arrives.
    relogio_.setInterval(1000);
    connect(&relogio_, &QTimer::timeout, this, &PainelSaude::Atualizar);
    relogio_.start();
    // A first fill, so the panel shows the current state before either timer fires.
    Atualizar();
}

void PainelSaude::Atualizar() {
    const std::string fornecedor = saude_.Fornecedor();
    // An empty vendor clears the label instead of showing "Esteira: " with nothing after it.
    fornecedor_->setText(
        fornecedor.empty() ? QString() : tr("Esteira: %1").arg(QString::fromStdString(fornecedor)));
    for (int n = 0; n < kItensSaude; ++n) {
        const EstadoItemSaude item = saude_.Item(static_cast<ItemSaude>(n));
        QLabel* l = indicadores_[n];
        // Items that are not present are hidden, and the remaining indicators share the row.
        l->setVisible(item.presente);
        const Cor cor = CorNivel(item.nivel);
        // A style sheet restyles the widget: set only when the colour changes.
        if (l->property("nivel").toString() != cor.nome || l->styleSheet().isEmpty()) {
            l->setProperty("nivel", cor.nome);
            l->setStyleSheet(
                QString("background: %1; color: %2; border-radius: 6px; padding: 4px 8px;")
                    .arg(cor.fundo, cor.texto));
        }
        // The device's name large, its state under it.
        l->setText(QString("<div style='font-size:%1px; font-weight:bold'>%2</div>"
                           "<div style='font-size:%3px'>%4</div>")
                       .arg(QString::number(kPixelsNome),
                            tr(NomeItemSaude(static_cast<ItemSaude>(n))).toHtmlEscaped(),
                            QString::number(kPixelsEstado),
                            QString::fromStdString(item.texto).toHtmlEscaped()));
        l->setToolTip(QString::fromStdString(item.texto));
    }
    const std::optional<QDateTime> ultima = saude_.UltimaCaixa();
    QString caixas =
        ultima ? tr("Última caixa %1").arg(ultima->toString("HH:mm:ss")) : tr("Nenhuma caixa");
    // For example, a last box at 14:03:12 with 2 waiting reads "Última caixa 14:03:12 · 2
    // aguardando".
    if (const size_t aguardando = saude_.Aguardando(); aguardando > 0)
        caixas += tr(" · %1 aguardando").arg(aguardando);
    caixas_->setText(caixas);
    // The banner is shown only while Impedimento returns a reason, and it carries that reason's
    // text.
    const std::optional<std::string> impedimento = saude_.Impedimento(ausenciaMaxima_);
    faixa_->setVisible(impedimento.has_value());
    if (impedimento)
        faixa_->setText(
            tr("A LINHA NÃO REGISTRA CAIXAS — %1").arg(QString::fromStdString(*impedimento)));
}

}  // namespace pa::station
