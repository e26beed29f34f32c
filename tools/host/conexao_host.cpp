/*
 * Wraps one database connection, a SQLite handle or a libpq connection, one per factory, and the
 * destructor closes whichever is set. All statements go through executar, which turns
 * PostgreSQL-style $N placeholders into SQLite's form and returns only the first column of the
 * first row. The session writer and the line lookup differ only in their SQL and in the ::numeric
 * casts that PostgreSQL text parameters need. Errors surface as std::runtime_error, and a missing
 * PostgreSQL table becomes advice on creating the ERP.
 */
#include "tools/host/conexao_host.h"

#include <memory>
#include <stdexcept>
#include <string_view>

#include "erp/erp.h"

namespace {

// A statement the server refused. A table the ERP has that the database lacks (SQLSTATE 42P01)
// means no ERP was created in it: the database is named, with the way to create one, before the
// server's own text.
std::runtime_error ErroDoServidor(PGconn* pg, const PGresult* r) {
    // Trailing newlines and spaces are trimmed so the server's text, placed after the advice, ends
    // the combined message without a line break.
    std::string servidor = PQresultErrorMessage(r);
    while (!servidor.empty() && (servidor.back() == '\n' || servidor.back() == ' '))
        servidor.pop_back();
    const char* estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (!estado || std::string_view(estado) != "42P01")
        return std::runtime_error(servidor);
    const std::string banco =
        std::string("host=") + PQhost(pg) + " port=" + PQport(pg) + " dbname=" + PQdb(pg);
    return std::runtime_error("nenhum ERP no banco PostgreSQL " + std::string(PQdb(pg)) + " de " +
                              PQhost(pg) + ":" + PQport(pg) +
                              " (crie um com: erp_create --postgres \"" + banco +
                              "\", e --demo para os dados de demonstração): " + servidor);
}

}  // namespace

ConexaoHost ConexaoHost::Sqlite(const std::string& pasta) {
    ConexaoHost c;
    c.sqlite_ = erp::OpenSqlite(pasta);
    return c;
}

ConexaoHost ConexaoHost::Postgres(const std::string& conninfo) {
    ConexaoHost c;
    c.pg_ = PQconnectdb(conninfo.c_str());
    // PQconnectdb returns an object even on failure; throwing unwinds c, whose destructor calls
    // PQfinish, after the error text is copied into the exception.
    if (PQstatus(c.pg_) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.pg_));
    return c;
}

ConexaoHost::~ConexaoHost() {
    if (sqlite_)
        sqlite3_close(sqlite_);
    if (pg_)
        PQfinish(pg_);
}

// Nulling the source's pointers leaves nothing for the moved-from destructor to close, so each
// handle is closed once.
ConexaoHost::ConexaoHost(ConexaoHost&& outra) noexcept
    : sqlite_(std::exchange(outra.sqlite_, nullptr)), pg_(std::exchange(outra.pg_, nullptr)) {}

PA_HandleBanco ConexaoHost::handle() const {
    return sqlite_ ? PA_HandleBanco{PA_BANCO_SQLITE, sqlite_}
                   : PA_HandleBanco{PA_BANCO_POSTGRESQL, pg_};
}

std::optional<std::string> ConexaoHost::executar(const std::string& sql,
                                                 const std::vector<std::string>& params) {
    std::optional<std::string> primeiro;
    if (sqlite_) {
        std::string texto = sql;
        // Only the dollar sign is replaced, giving SQLite's numbered form: "where id = $1" becomes
        // "where id = ?1", which the bind below fills with params[0].
        for (size_t i = params.size(); i > 0; --i)
            for (size_t pos; (pos = texto.find("$" + std::to_string(i))) != std::string::npos;)
                texto.replace(pos, 1, "?");
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(sqlite_, texto.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(sqlite_));
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> dono(st, sqlite3_finalize);
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        // A single step runs: an insert completes in it and a query yields at most its first row;
        // a NULL first column or no row gives nullopt.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            primeiro = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite_));
        return primeiro;
    }
    std::vector<const char*> valores;
    for (const std::string& p : params)
        valores.push_back(p.c_str());
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexecParams(pg_, sql.c_str(), static_cast<int>(valores.size()), nullptr, valores.data(),
                     nullptr, nullptr, 0),
        PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw ErroDoServidor(pg_, r.get());
    if (status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0))
        primeiro = PQgetvalue(r.get(), 0, 0);
    return primeiro;
}

void ConexaoHost::gravarSessao(const std::vector<std::pair<std::string, std::string>>& params) {
    // Each pair becomes one row: "*BDE*" plus its key, its value as text, and its 1-based position
    // as the number, e.g. ("*BDE*LANGUAGE", "2", 1) then ("*BDE*DEFAULT COMPANY", "1", 2).
    for (size_t i = 0; i < params.size(); ++i)
        executar(std::string("insert into ornix.ornix_session (name, c_value, n_value) values "
                             "($1, $2, ") +
                     (pg_ ? "$3::numeric)" : "$3)"),
                 {"*BDE*" + params[i].first, params[i].second, std::to_string(i + 1)});
}

std::optional<std::string> ConexaoHost::descricaoLinha(int id) {
    // The id travels as text, cast to numeric on PostgreSQL; no row and a NULL description both
    // give nullopt.
    return executar(
        std::string("select descricao from ornix_pcp.linha_producao where id_linha_producao = ") +
            (pg_ ? "$1::numeric" : "$1"),
        {std::to_string(id)});
}

std::string ConexaoHost::versaoServidor() const {
    if (sqlite_)
        return std::string("SQLite ") + sqlite3_libversion();
    const char* versao = PQparameterStatus(pg_, "server_version");
    return std::string("PostgreSQL ") + (versao ? versao : "?");
}
