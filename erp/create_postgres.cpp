// Building the ERP inside an empty PostgreSQL database.
#include <libpq-fe.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

#include "erp/embedded_sql.h"
#include "erp/erp.h"
#include "erp/routine_catalog.h"

namespace erp {

namespace {

constexpr const char* kSearchPath = "ornix_compat, oracle, pg_catalog, public";

struct Finisher {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, Finisher>;

struct Clearer {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, Clearer>;

Conn Connect(const std::string& conninfo) {
    Conn conn(PQconnectdb(conninfo.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the ERP database: ") +
                                 PQerrorMessage(conn.get()));
    Result(PQexec(conn.get(), "SET client_min_messages = warning"));
    return conn;
}

Result Exec(PGconn* conn, const std::string& sql, const std::string& what) {
    Result r(PQexec(conn, sql.c_str()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(what + ": " + PQresultErrorMessage(r.get()));
    return r;
}

// The schema's Oracle DDL in PostgreSQL's words: column types and index names.
std::string PostgresDdl(std::string sql) {
    static const std::pair<std::regex, const char*> kTypes[] = {
        {std::regex(R"(\bNUMBER\b)"), "numeric"},
        {std::regex(R"(\bVARCHAR2\b)"), "varchar"},
        {std::regex(R"(\bDATE\b)"), "timestamp(0)"},
        {std::regex(R"(\bBLOB\b)"), "bytea"},
        {std::regex(R"(\bCLOB\b)"), "text"}};
    for (const auto& [re, type] : kTypes)
        sql = std::regex_replace(sql, re, type);
    // PostgreSQL puts an index in its table's schema and takes no schema on the index's name.
    static const std::regex kIndexName(R"(CREATE INDEX [a-z_0-9]+\.)");
    return std::regex_replace(sql, kIndexName, "CREATE INDEX ");
}

// No search_path of its own: the body qualifies its names, and a function with a SET clause is
// neither inlined nor run without saving and restoring the setting at every call. A function that
// reads no table stays an SQL function, which the planner inlines into the statement that calls
// it; the others, and the procedures, are PL/pgSQL, whose plans the session keeps (an SQL
// function that cannot be inlined is planned again in every statement that calls it). The value
// of a function is still the first column of its statement's first row.
std::string RoutineDdl(const SqlRoutine& r) {
    std::string args;
    for (const auto& t : r.argTypes)
        args += (args.empty() ? "" : ", ") + t;
    static const std::regex kReadsTable(R"(\bFROM\b)", std::regex::icase);
    std::string language = "sql", body = r.body;
    if (r.isProcedure()) {
        language = "plpgsql";
        body = "BEGIN\n" + body + (body.back() == ';' ? "" : ";") + "\nEND";
    } else if (std::regex_search(r.body, kReadsTable)) {
        language = "plpgsql";
        if (body.back() == ';')
            body.pop_back();
        body = "BEGIN\nRETURN (SELECT q.* FROM (\n" + body + "\n) q LIMIT 1);\nEND";
    }
    return "CREATE FUNCTION " + r.postgresName() + "(" + args + ") RETURNS " + r.returns +
           " LANGUAGE " + language + (r.readsOnly ? " STABLE" : "") + " AS $erp_routine$\n" + body +
           "\n$erp_routine$;\n";
}

}  // namespace

void CreatePostgres(const std::string& conninfo, bool demo) {
    Conn conn = Connect(conninfo);
    PGconn* c = conn.get();
    Result existing = Exec(c, "SELECT 1 FROM pg_namespace WHERE nspname = 'ornix'", "check");
    if (PQntuples(existing.get()) > 0)
        throw std::runtime_error("the database already holds an ERP");
    Exec(c, "BEGIN", "begin");
    Exec(c, "CREATE EXTENSION IF NOT EXISTS orafce", "orafce");
    std::string schemas;
    for (const char* s : kSchemas)
        schemas += std::string("CREATE SCHEMA ") + s + ";\n";
    Exec(c, schemas, "schemas");
    Exec(c, std::string("SET LOCAL search_path = ") + kSearchPath, "search_path");
    Exec(c, std::string(Script("sql/postgres/compat.sql")), "sql/postgres/compat.sql");
    Exec(c, PostgresDdl(std::string(Script("sql/schema.sql"))), "sql/schema.sql");
    Exec(c, std::string(Script("sql/postgres/session.sql")), "sql/postgres/session.sql");
    Exec(c, std::string(Script("sql/reference.sql")), "sql/reference.sql");
    for (const auto& r : SqlRoutines())
        Exec(c, RoutineDdl(r), "routine " + r.name);
    Exec(c, std::string(Script("sql/postgres/quantidade_produzida.sql")),
         "sql/postgres/quantidade_produzida.sql");
    Exec(c, std::string(Script("sql/postgres/grants.sql")), "sql/postgres/grants.sql");
    Exec(c, std::string(Script("sql/postgres/database.sql")), "sql/postgres/database.sql");
    if (demo)
        Exec(c, std::string(Script("seed/demo.sql")), "seed/demo.sql");
    Exec(c, "COMMIT", "commit");
}

void ConfigurePostgresDatabase(const std::string& conninfo) {
    Conn conn = Connect(conninfo);
    Exec(conn.get(), std::string(Script("sql/postgres/database.sql")), "sql/postgres/database.sql");
}

}  // namespace erp
