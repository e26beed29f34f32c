/*
 * Checks the ERP after a shift through pa::db::Query on kDataBase. LerMarco records the last keys
 * before the shift, and AtribuirRespostas pairs each record sent with its reply, taken from the
 * station's byte stream. ConferirInvariantes and ConferirMesmaLinha compare those pairs with the
 * producao_automatica and lote_entrada rows. The per-record and per-lot checks count only rows
 * keyed above the marco, while the two pre-label queries read every row. Each failure becomes one
 * text, with at most kExemplos examples followed by a count of the rest.
 */
#include "bench/shift/invariantes.h"

#include <fmt/format.h>

#include <map>

#include "db/query.h"

namespace {

// The number of examples a failure text lists before "(and N more)".
constexpr size_t kExemplos = 5;

// A parameter is bound only when the SQL names it, so LerMarco's queries can pass an empty marco.
// A NULL result, such as max() of an empty table, gives 0.
int64_t Inteiro(const std::string& sql, const MarcoAntes& antes) {
    pa::db::Query q(pa::db::kDataBase, sql);
    // Only the parameters the SQL names are bound; binding others would not match the query.
    if (sql.find(":producao") != std::string::npos)
        q.param("producao").setAsInteger(antes.producao);
    if (sql.find(":lote") != std::string::npos)
        q.param("lote").setAsInteger(antes.lote);
    q.open();
    return q.field(0).isNull() ? 0 : q.field(0).asInteger();
}

// The pre-label a reading record names (its characters 10 to 19); 0 when they are no number.
int64_t PreEtiqueta(const std::string& registro) {
    // Characters 10 to 19 are indices 9 to 18, so fewer than 19 characters cannot hold them.
    if (registro.size() < 19)
        return 0;
    // std::stoll throws invalid_argument or out_of_range on text that is no number; both give 0.
    try {
        return std::stoll(registro.substr(9, 10));
    } catch (const std::exception&) {
        return 0;
    }
}

// "a, b, c (and N more)".
template <class C, class F>
std::string Exemplos(const C& itens, F texto) {
    std::string s;
    size_t n = 0;
    for (const auto& i : itens) {
        // n is tested before it grows, so exactly kExemplos items are joined. With 7 items, the
        // first 5 are listed, then " (and 2 more)".
        if (n++ == kExemplos)
            break;
        s += (s.empty() ? "" : ", ") + texto(i);
    }
    if (itens.size() > kExemplos)
        s += fmt::format(" (and {} more)", itens.size() - kExemplos);
    return s;
}

}  // namespace

MarcoAntes LerMarco() {
    MarcoAntes m;
    m.producao =
        Inteiro("select max(id_producao_automatica) from ornix_pcp.producao_automatica", {});
    m.lote = Inteiro("select max(id_lote_entrada) from ornix_pcp.lote_entrada", {});
    return m;
}

// The replies are consumed in order through proxima, so an earlier record that takes too many or
// too few replies shifts every later pairing.
std::vector<RegistroRespondido> AtribuirRespostas(
    const std::vector<pa::sim::TorfresmaExchange>& trocas, const std::string& recebido) {
    const std::vector<std::string> respostas = pa::sim::SplitReplies(recebido);
    std::vector<RegistroRespondido> r;
    size_t proxima = 0;
    for (const auto& t : trocas) {
        // A record never sent takes no reply and is left out of the result.
        if (!t.sent)
            continue;
        // A record is perdido only when its connection was lost without an answer; such a record
        // consumes no reply, and its resposta stays empty.
        RegistroRespondido registro{t.record, {}, t.connectionLost && !t.answered()};
        if (!registro.perdido && proxima < respostas.size()) {
            registro.resposta = respostas[proxima++];
            // Replies ["200: a", "400: ERROR_9992 b", "200: c"] give the first record "200: a400:
            // ERROR_9992 b" and the next "200: c". A 400 reply not after a 200 stays with its own
            // record.
            if (registro.resposta.rfind("200: ", 0) == 0 && proxima < respostas.size() &&
                respostas[proxima].rfind("400: ERROR_9992", 0) == 0)
                registro.resposta += respostas[proxima++];
        }
        r.push_back(std::move(registro));
    }
    return r;
}

std::vector<std::string> ConferirInvariantes(const std::vector<RegistroRespondido>& enviados,
                                             const std::set<std::string>& malformados,
                                             const MarcoAntes& antes) {
    std::vector<std::string> falhas;

    // Every record sent has exactly one production row of its own; a box whose label did not
    // reach the printer adds one ERROR_9992 row to its entry lot's row, and only then.
    struct Linhas {
        int64_t proprias = 0, etiqueta = 0, lotes = 0;
    };
    // vezes counts each record's sends that were not lost, perdidos counts the lost ones;
    // malformed records are in neither.
    std::map<std::string, int64_t> vezes, perdidos;
    std::map<std::string, Linhas> linhas;
    // A record sent twice, once on a lost connection, ends with vezes 1 and perdidos 1.
    for (const auto& e : enviados)
        if (!malformados.count(e.registro))
            ++(e.perdido ? perdidos : vezes)[e.registro];
    // A record only ever lost still gets checked, with n = 0, so it may have 0 or up to talvez
    // rows.
    for (const auto& [registro, n] : perdidos)
        vezes.try_emplace(registro, 0);
    {
        // One row per string_plc: its own rows, its ERROR_9992 rows and its "Gerado Lote Entrada"
        // rows. A "Gerado Lote Entrada" row also counts among its own rows.
        pa::db::Query q(pa::db::kDataBase,
                        "select string_plc,"
                        " sum(case when mensagem_erro like 'ERROR_9992%' then 0 else 1 end),"
                        " sum(case when mensagem_erro like 'ERROR_9992%' then 1 else 0 end),"
                        " sum(case when mensagem_erro = 'Gerado Lote Entrada' then 1 else 0 end)"
                        " from ornix_pcp.producao_automatica"
                        " where id_producao_automatica > :producao group by string_plc");
        q.param("producao").setAsInteger(antes.producao);
        q.open();
        // A NULL string_plc is keyed as the empty string.
        for (q.first(); !q.eof(); q.next())
            linhas[q.field(0).isNull() ? std::string() : q.field(0).asString()] = {
                q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asInteger()};
    }
    std::vector<std::string> divergentes, semRegistro, etiquetas;
    for (const auto& [registro, n] : vezes) {
        const auto l = linhas.find(registro);
        const int64_t rows = l == linhas.end() ? 0 : l->second.proprias;
        const auto p = perdidos.find(registro);
        const int64_t talvez = p == perdidos.end() ? 0 : p->second;
        // A lost send may or may not have been written. With n = 1 and talvez = 1, 1 or 2 rows
        // pass; 0 or 3 rows fail.
        if (rows < n || rows > n + talvez)
            divergentes.push_back(
                fmt::format("{} sent {}x ({} of them unanswered on a lost "
                            "connection), {} rows",
                            registro, n + talvez, talvez, rows));
    }
    // A row of the shift counts as unsent unless its string is a sent record or a malformed one.
    for (const auto& [registro, l] : linhas) {
        if (!vezes.count(registro) && !malformados.count(registro))
            semRegistro.push_back(fmt::format("'{}' {}x", registro, l.proprias + l.etiqueta));
        // Each ERROR_9992 row of a record needs an entry-lot row of the same record; 2 ERROR_9992
        // rows against 1 lot row fail.
        if (l.etiqueta > l.lotes)
            etiquetas.push_back(fmt::format("'{}' {} ERROR_9992 rows, {} \"Gerado Lote Entrada\"",
                                            registro, l.etiqueta, l.lotes));
    }
    if (!divergentes.empty())
        falhas.push_back(fmt::format("{} records sent without exactly one production row: {}",
                                     divergentes.size(),
                                     Exemplos(divergentes, [](auto& s) { return s; })));
    if (!semRegistro.empty())
        falhas.push_back(fmt::format("{} production rows of no record sent: {}", semRegistro.size(),
                                     Exemplos(semRegistro, [](auto& s) { return s; })));
    if (!etiquetas.empty())
        falhas.push_back(fmt::format("{} records with more ERROR_9992 rows than entry lots: {}",
                                     etiquetas.size(),
                                     Exemplos(etiquetas, [](auto& s) { return s; })));

    // Entry lots and the production rows that announce them.
    const int64_t lotes =
        Inteiro("select count(*) from ornix_pcp.lote_entrada where id_lote_entrada > :lote", antes);
    const int64_t gerados = Inteiro(
        "select count(*) from ornix_pcp.producao_automatica where id_producao_automatica > "
        ":producao and mensagem_erro = 'Gerado Lote Entrada'",
        antes);
    // Both counts cover only keys after the marco.
    if (lotes != gerados)
        falhas.push_back(
            fmt::format("{} entry lots but {} \"Gerado Lote Entrada\" rows", lotes, gerados));

    std::vector<int64_t> dobradas;
    {
        // Every row with an entry lot is read, not just the shift's, so a pre-label already lotted
        // before the shift and lotted again in it is caught.
        pa::db::Query q(pa::db::kDataBase,
                        "select id_pre_etiqueta from ornix_pcp.producao_automatica"
                        " where id_lote_entrada is not null group by id_pre_etiqueta"
                        " having count(distinct id_lote_entrada) > 1");
        q.open();
        for (q.first(); !q.eof(); q.next())
            dobradas.push_back(q.field(0).asInteger());
    }
    if (!dobradas.empty())
        falhas.push_back(
            fmt::format("{} pre-labels with two entry lots: {}", dobradas.size(),
                        Exemplos(dobradas, [](int64_t p) { return fmt::format("{}", p); })));

    // Every "200" reply has its entry lot on disk.
    std::set<int64_t> comLote;
    {
        pa::db::Query q(
            pa::db::kDataBase,
            "select distinct pa.id_pre_etiqueta from ornix_pcp.producao_automatica pa"
            " join ornix_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada");
        q.open();
        for (q.first(); !q.eof(); q.next())
            comLote.insert(q.field(0).asInteger());
    }
    std::vector<std::string> semLote;
    // A combined "200: ...400: ERROR_9992..." reply also starts with "200: " and must have its
    // lot. A record with no numeric pre-label looks for pre-label 0.
    for (const auto& e : enviados)
        if (e.resposta.rfind("200: ", 0) == 0 && !comLote.count(PreEtiqueta(e.registro)))
            semLote.push_back(e.registro);
    if (!semLote.empty())
        falhas.push_back(fmt::format("{} \"200\" replies without their entry lot: {}",
                                     semLote.size(), Exemplos(semLote, [](auto& s) { return s; })));

    // Counts the lots after the marco that no production row points to.
    const int64_t orfaos = Inteiro(
        "select count(*) from ornix_pcp.lote_entrada le where le.id_lote_entrada > :lote and not "
        "exists (select 1 from ornix_pcp.producao_automatica pa"
        " where pa.id_lote_entrada = le.id_lote_entrada)",
        antes);
    if (orfaos != 0)
        falhas.push_back(fmt::format("{} entry lots without their production row", orfaos));
    return falhas;
}

// Station indices go into a set per record, so a record accepted twice by one station counts as
// one station.
std::vector<std::string> ConferirMesmaLinha(
    const std::vector<std::vector<RegistroRespondido>>& porEstacao) {
    // A record sent several times to one station (a repeated box) counts once per station.
    std::map<std::string, std::set<size_t>> aceitos;
    for (size_t k = 0; k < porEstacao.size(); ++k)
        for (const auto& r : porEstacao[k])
            if (r.resposta.rfind("200: ", 0) == 0)
                aceitos[r.registro].insert(k);
    std::vector<std::string> dobrados;
    // A record accepted by stations 0 and 2 gives "(2 stations)".
    for (const auto& [registro, estacoes] : aceitos)
        if (estacoes.size() > 1)
            dobrados.push_back(fmt::format("{} ({} stations)", registro, estacoes.size()));
    // No failure yields an empty vector rather than an empty text.
    if (dobrados.empty())
        return {};
    return {fmt::format("{} records answered \"200\" by two stations of one line: {}",
                        dobrados.size(), Exemplos(dobrados, [](auto& s) { return s; }))};
}
