/*
 * Accumulates a line's production figures for one day from the production records and renders them
 * as text or as JSON. Each Atualizar call reads only the records whose id is above the last one
 * seen. It sorts each record into one of three kinds: a refusal counted by its code, a recorded
 * box with its weight and time, or neither. Figuras summarizes what the reader holds at a given
 * moment. The counts persist in the reader, so calling Atualizar repeatedly adds to them and does
 * not recount.
 */
#include "station/figuras_dia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>

#include "common/number_text.h"

namespace pa::station {
namespace {

// The records of the day that the grid shows, after :id_producao_automatica, oldest first, with
// the entry lot when it is still in stock.
constexpr const char* kRegistrosDia = R"(SELECT pa.id_producao_automatica,
       pa.data_criacao,
       pa.mensagem_erro mensagem,
       le.id_lote_entrada,
       le.peso
  FROM ornix_pcp.producao_automatica pa
  LEFT JOIN ornix_pcp.lote_entrada le
    ON le.id_lote_entrada = pa.id_lote_entrada
 WHERE TRUNC(pa.data_criacao) = :data_criacao
   AND (:id_linha_producao = 0 OR NVL(pa.id_linha_producao, 0) = :id_linha_producao)
   AND pa.id_producao_automatica > :id_producao_automatica
   AND (pa.origem_automatica = 1
        OR NOT EXISTS (SELECT 1
                         FROM ornix_pcp.pre_etiqueta pe
                        WHERE pe.id_pre_etiqueta = pa.id_pre_etiqueta))
 ORDER BY 1)";

// TDateTime counts days, so 10 minutes is 10 / 1440 ≈ 0.00694 of a day.
constexpr TDateTime kJanelaRitmo = kMinutosRitmo / (24.0 * 60.0);

}  // namespace

// For example, "  ERROR_0042 peso" gives inicio 2, the prefix matches, and the first 10 characters
// from there, "ERROR_0042", have digits after the prefix. "ERROR_12" is too short and gives
// nullopt. Only four characters after the prefix are read, so "ERROR_12345" yields "ERROR_1234".
std::optional<std::string> CodigoRecusa(const std::string& mensagem) {
    const size_t inicio = mensagem.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos || mensagem.compare(inicio, 6, "ERROR_") != 0 ||
        mensagem.size() < inicio + 10)
        return std::nullopt;
    const std::string codigo = mensagem.substr(inicio, 10);
    if (!std::all_of(codigo.begin() + 6, codigo.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return codigo;
}

// DateOf drops the time, so any moment of the day selects the same production day.
LeituraFigurasDia::LeituraFigurasDia(double linha, TDateTime dia)
    : linha_(linha), dia_(DateOf(dia)), q_(pa::db::kDataBase, kRegistrosDia) {}

// The query is reopened with ultimoId_ as its lower bound, and its rows come in ascending id
// order. ultimoId_ therefore ends at the highest id read, and the next call starts after it.
void LeituraFigurasDia::Atualizar() {
    q_.close();
    q_.param("data_criacao").setAsDate(dia_);
    q_.param("id_linha_producao").setAsFloat(linha_);
    q_.param("id_producao_automatica").setAsFloat(ultimoId_);
    q_.open();
    for (q_.first(); !q_.eof(); q_.next()) {
        // The id advances before the record is classified, so records of neither kind are not read
        // again either.
        ultimoId_ = q_.fieldByName("id_producao_automatica").asFloat();
        const TDateTime criacao = q_.fieldByName("data_criacao").asDateTime();
        if (const auto codigo = CodigoRecusa(q_.fieldByName("mensagem").asString())) {
            ++recusas_[*codigo];
        } else if (!q_.fieldByName("id_lote_entrada").isNull()) {
            ++caixasGravadas_;
            // A recorded box with a NULL weight counts as a box but adds no kilograms.
            if (!q_.fieldByName("peso").isNull())
                quilos_ += q_.fieldByName("peso").asFloat();
            gravadasRecentes_.push_back(criacao);
        } else {
            // Skipping here leaves ultimaCaixa_ unchanged: only recorded or refused boxes move it.
            continue;  // neither a box recorded nor one refused
        }
        ultimaCaixa_ = std::max(ultimaCaixa_.value_or(criacao), criacao);
    }
    q_.close();
    // A box older than the rate's window before the newest one no longer counts.
    std::sort(gravadasRecentes_.begin(), gravadasRecentes_.end());
    while (!gravadasRecentes_.empty() &&
           gravadasRecentes_.front() <= gravadasRecentes_.back() - kJanelaRitmo)
        gravadasRecentes_.pop_front();
}

// recusas_ iterates codes in ascending order, and stable_sort by count keeps that order among
// ties. caixasRecusadas counts every code, including codes cut off by the kCodigosListados limit.
// The rate counts boxes in (agora − 10 min, agora] and divides by 10: 25 boxes give 2.5. Boxes
// stamped after agora are left out.
FigurasDia LeituraFigurasDia::Figuras(TDateTime agora) const {
    FigurasDia f;
    f.linha = linha_;
    f.dia = dia_;
    f.caixasGravadas = caixasGravadas_;
    f.quilos = quilos_;
    for (const auto& [codigo, caixas] : recusas_) {
        f.caixasRecusadas += caixas;
        f.recusasPorCodigo.push_back({codigo, caixas});
    }
    std::stable_sort(
        f.recusasPorCodigo.begin(), f.recusasPorCodigo.end(),
        [](const RecusasCodigo& a, const RecusasCodigo& b) { return a.caixas > b.caixas; });
    if (f.recusasPorCodigo.size() > kCodigosListados)
        f.recusasPorCodigo.resize(kCodigosListados);
    const long recentes =
        std::count_if(gravadasRecentes_.begin(), gravadasRecentes_.end(),
                      [&](TDateTime t) { return t > agora - kJanelaRitmo && t <= agora; });
    f.caixasPorMinuto = static_cast<double>(recentes) / kMinutosRitmo;
    f.ultimaCaixa = ultimaCaixa_;
    return f;
}

std::string TextoFiguras(const FigurasDia& f) {
    std::string t = "Linha " + (f.linha == 0 ? std::string("TODAS") : FloatToStr(f.linha)) +
                    ", produção de " + FormatDateTime("dd/mm/yyyy", f.dia) + "\n";
    t += "caixas gravadas: " + std::to_string(f.caixasGravadas) + "\n";
    t += "quilos: " + FormatFloat(",0.000", f.quilos) + "\n";
    t += "caixas recusadas: " + std::to_string(f.caixasRecusadas) + "\n";
    for (const RecusasCodigo& r : f.recusasPorCodigo)
        t += "  " + r.codigo + ": " + std::to_string(r.caixas) + "\n";
    t += "caixas por minuto (últimos " + std::to_string(kMinutosRitmo) +
         " min): " + FormatFloat("0.0", f.caixasPorMinuto) + "\n";
    t += "última caixa: " +
         (f.ultimaCaixa ? FormatDateTime("dd/mm/yyyy hh:nn:ss", *f.ultimaCaixa)
                        : std::string("nenhuma")) +
         "\n";
    return t;
}

std::string JsonFiguras(const FigurasDia& f) {
    QJsonArray codigos;
    for (const RecusasCodigo& r : f.recusasPorCodigo)
        codigos.append(QJsonObject{{"codigo", QString::fromStdString(r.codigo)},
                                   {"caixas", static_cast<qint64>(r.caixas)}});
    // The quoted separators are emitted literally, whatever date and time separators the
    // formatting settings hold.
    const auto iso = [](TDateTime t, const char* formato) {
        return QString::fromStdString(FormatDateTime(formato, t));
    };
    QJsonObject o{
        {"linha", f.linha},
        {"data", iso(f.dia, "yyyy\"-\"mm\"-\"dd")},
        {"caixas_gravadas", static_cast<qint64>(f.caixasGravadas)},
        {"quilos", f.quilos},
        {"caixas_recusadas", static_cast<qint64>(f.caixasRecusadas)},
        {"recusas_por_codigo", codigos},
        {"minutos_ritmo", kMinutosRitmo},
        {"caixas_por_minuto", f.caixasPorMinuto},
        {"ultima_caixa",
         f.ultimaCaixa ? QJsonValue(iso(*f.ultimaCaixa, "yyyy\"-\"mm\"-\"dd\"T\"hh\":\"nn\":\"ss"))
                       : QJsonValue()},
    };
    // Compact output puts the whole object on one line, which ends with a newline.
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace pa::station
