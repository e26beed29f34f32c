// Creating the ERP: both backends hold the same tables and columns, the demo seed loads, and a
// database that already holds an ERP is refused.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>

#include "db/errors.h"
#include "erp/erp.h"
#include "tests/erp/erp_test_util.h"
#include "tests/support/fresh_erp.h"

namespace pa::test {
namespace {

// "schema.table.column" of every table and view of the ERP's schemas.
std::set<std::string> Columns(FreshErp& erp) {
    std::set<std::string> out;
    if (erp.kind() == pa::db::BackendKind::Sqlite) {
        auto* db = static_cast<sqlite3*>(erp.handle().nativo);
        for (const char* schema : erp::kSchemas) {
            const std::string sql = std::string("SELECT m.name, p.name FROM ") + schema +
                                    ".sqlite_master m, pragma_table_info(m.name, '" + schema +
                                    "') p WHERE m.type IN ('table', 'view')";
            sqlite3_stmt* st = nullptr;
            // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a
            // function that returns a value. A failed prepare is reported, and the set returned
            // lacks that schema, so the comparison in the test names every column that went
            // missing.
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            // Each row becomes one "schema.table.column" entry, for example
            // "ornix_pcp.lote_entrada.id_processo", which is the same shape the PostgreSQL branch
            // builds. The set also orders the entries and drops duplicates.
            while (sqlite3_step(st) == SQLITE_ROW)
                out.insert(std::string(schema) + "." +
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + "." +
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            // sqlite3_finalize accepts a null statement as a no-op, so this also runs safely after
            // a failed prepare.
            sqlite3_finalize(st);
        }
        return out;
    }
    // PostgreSQL holds the ERP as real schemas, and information_schema.columns lists the columns
    // of both tables and views. The query takes every schema whose name starts with "ornix",
    // except ornix_compat.
    auto* conn = static_cast<PGconn*>(erp.handle().nativo);
    // The unique_ptr calls PQclear on the result on every path out of the function, including
    // after a failed expectation.
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexec(conn,
               "SELECT table_schema || '.' || table_name || '.' || column_name FROM "
               "information_schema.columns WHERE table_schema LIKE 'ornix%' AND table_schema <> "
               "'ornix_compat'"),
        PQclear);
    // A result that is not a row set has no tuples, so the loop below adds nothing, and the
    // missing columns show up in the test's comparison.
    EXPECT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(r.get());
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.insert(PQgetvalue(r.get(), i, 0));
    return out;
}

// Objects of one backend's own machinery, not of the ERP's model: PostgreSQL's scratch tables
// of a session, SQLite's sequences (a table `sequencia` in each schema).
bool Internal(const std::string& column) {
    // rfind(prefix, 0) == 0 is a starts-with test. The trailing dot in each prefix keeps
    // ornix.clausula_in and ornix.ornix_session, which the test requires, from being filtered out
    // as well.
    for (const char* prefix : {"ornix.clausula_in_sessao.", "ornix.ornix_session_sessao."})
        if (column.rfind(prefix, 0) == 0)
            return true;
    // The first dot ends the schema name. The 11 characters after it must be exactly
    // ".sequencia.", so "ornix_pcp.sequencia.<column>" counts as internal in any schema, while a
    // table such as "sequencia_x" does not.
    const auto tabela = column.find('.');
    return tabela != std::string::npos && column.compare(tabela, 11, ".sequencia.") == 0;
}

TEST(ErpCreation, BothBackendsHoldTheSameTablesAndColumns) {
    FreshErp sqlite(pa::db::BackendKind::Sqlite, false);
    FreshErp postgres(pa::db::BackendKind::Postgres, false);
    std::set<std::string> a, b;
    for (const auto& c : Columns(sqlite))
        if (!Internal(c))
            a.insert(c);
    for (const auto& c : Columns(postgres))
        if (!Internal(c))
            b.insert(c);
    // The two-way comparison below would pass if both sides were empty or nearly empty; this lower
    // bound makes sure the ERP really was created.
    EXPECT_GT(a.size(), 300u);
    for (const auto& c : a)
        EXPECT_TRUE(b.count(c)) << c << " only on SQLite";
    for (const auto& c : b)
        EXPECT_TRUE(a.count(c)) << c << " only on PostgreSQL";
    // Spot checks on the SQLite side: these tables sit next to the internal prefixes filtered
    // above, or belong to schemas other than ornix_pcp.
    for (const char* needed :
         {"ornix.clausula_in.caracter", "ornix.ornix_session.n_value",
          "ornix.config_ornix.utiliza_rendimento", "ornix.empresas_permitidas.codigo_empresa",
          "ornix_pcp.producao_automatica.origem_automatica", "ornix_pcp.lote_entrada.id_processo",
          "ornix_fis.inconsistencia_contabilizacao.descricao_erro"})
        EXPECT_TRUE(a.count(needed)) << needed;
}

TEST(ErpCreation, SqliteRefusesAFolderThatHoldsAnErpAndOpensOnlyAnErp) {
    FreshErp erp(pa::db::BackendKind::Sqlite, false);
    // Creating again over a folder that already holds an ERP must throw. After that, an empty
    // subfolder, which is no ERP, must fail to open.
    EXPECT_THROW(erp::CreateSqlite(erp.location(), false), std::runtime_error);
    const auto empty = std::filesystem::path(erp.location()) / "vazia";
    std::filesystem::create_directory(empty);
    EXPECT_THROW(erp::OpenSqlite(empty), std::runtime_error);
}

TEST(ErpCreation, PostgresRefusesADatabaseThatHoldsAnErp) {
    FreshErp erp(pa::db::BackendKind::Postgres, false);
    EXPECT_THROW(erp::CreatePostgres(erp.location(), false), std::runtime_error);
}

TEST(ErpCreation, SqliteSequencesSurviveReopening) {
    FreshErp erp(pa::db::BackendKind::Sqlite, false);
    // Each round opens a new connection and closes it. The sequence yields 1 in round one and 2 in
    // round two, so its value outlived the close. ora_user() returns the user name given to
    // OpenSqlite.
    for (int round = 1; round <= 2; ++round) {
        sqlite3* db = erp::OpenSqlite(erp.location(), "OPERADOR");
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT nextval('ornix_pcp.sq_numero_caixa'), ora_user() "
                                     "FROM dual",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), round);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "OPERADOR");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

// An ERP made when every sequence was a row of ornix.sequencia goes on from the same values, each
// sequence now in its own schema's file.
TEST(ErpCreation, SqliteSequencesKeptInOneFileMoveToTheirSchemasOnOpening) {
    FreshErp erp(pa::db::BackendKind::Sqlite, false);
    // Returns -1 when the statement yields no row, so a failed query gives a wrong value in the
    // expectation instead of reading a column of a missing row.
    const auto valor = [](sqlite3* db, const char* sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const int rc = sqlite3_step(st);
        EXPECT_EQ(rc, SQLITE_ROW) << sqlite3_errmsg(db);
        const int v = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    constexpr const char* kProximo = "SELECT nextval('ornix_pcp.sq_numero_caixa')";
    sqlite3* db = erp::OpenSqlite(erp.location());
    // The first nextval gives 1 and leaves the sequence's state as a row of ornix_pcp.sequencia.
    EXPECT_EQ(valor(db, kProximo), 1);
    // Builds the single-file layout: the schema's sequence rows are copied into ornix.sequencia
    // and the schema's own table is dropped. SELECT * relies on both tables having the same
    // columns.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO ornix.sequencia SELECT * FROM ornix_pcp.sequencia; "
                           "DROP TABLE ornix_pcp.sequencia",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    // Reopening must move the rows back: nextval continues at 2, ornix.sequencia is left empty,
    // and ornix_pcp.sequencia again holds more than 5 rows, its other sequences included.
    db = erp::OpenSqlite(erp.location());
    EXPECT_EQ(valor(db, kProximo), 2);
    EXPECT_EQ(valor(db, "SELECT count(*) FROM ornix.sequencia"), 0);
    EXPECT_GT(valor(db, "SELECT count(*) FROM ornix_pcp.sequencia"), 5);
    sqlite3_close(db);
}

// The routines' statements are prepared the first time they run, kept for the next calls, and
// finalized when the connection closes (sqlite3_close refuses a connection with statements left).
TEST(ErpCreation, SqliteRoutinesKeepTheirStatementsUntilTheConnectionCloses) {
    FreshErp erp(pa::db::BackendKind::Sqlite, true);
    sqlite3* db = erp::OpenSqlite(erp.location());
    // sqlite3_next_stmt walks every statement the connection still holds. The lambda counts those
    // whose SQL text contains the fragment that identifies one routine's statement.
    const auto held = [db](const char* part) {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            n += std::string(sqlite3_sql(st)).find(part) != std::string::npos;
        return n;
    };
    const char* kCalls =
        "SELECT nextval('ornix_pcp.sq_numero_caixa'), ornix_ven__peso_bruto_produto(1001, 0, 4, "
        "1, 0), ornix__pkg_ornix__get_empresa()";
    // A count of exactly 1 in each of the three rounds shows the statement was kept and reused,
    // not prepared again on every call or piled up.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(sqlite3_exec(db, kCalls, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        EXPECT_EQ(held("UPDATE ornix_pcp.sequencia"), 1);
        EXPECT_EQ(held("FROM ornix_ven.produto p"), 1);
        EXPECT_EQ(held("FROM ornix.config_ornix"), 1);
    }
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

class ErpDemo : public ErpTest {};

// These counts pin the demo seed's content. The tabela_pcp count compares against TRUNC(SYSDATE),
// so the seed must date its 7 plans on the day the test runs.
TEST_P(ErpDemo, SeedHoldsTodaysProduction) {
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.linha_producao where ativa = 1 and "
                     "utiliza_esteira_automatizada = 1")
                  .asInt(),
              3);
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.tabela_pcp where data_programacao = "
                     "TRUNC(SYSDATE) and situacao = 'A'")
                  .asInt(),
              7);
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.pre_etiqueta p join ornix_ven.produto pr "
                     "on pr.sequencial_produto = p.sequencial_produto")
                  .asInt(),
              36);
    EXPECT_EQ(Scalar("select to_char(hora_inicio_dia, 'HH24:MI') h from ornix_pcp.parametros "
                     "where codigo_empresa = 1")
                  .asText(),
              "00:00");
    // The company is passed as the named bind :empresa with a double value, and the accented name
    // must come back intact from both backends.
    EXPECT_EQ(Scalar("select RAZAO_SOCIAL NOME from ORNIX_FIS.EMPRESA WHERE "
                     "Codigo_Empresa=:empresa",
                     {{"empresa", 1.0}})
                  .asText(),
              "Frigorífico Demonstração Ltda");
    EXPECT_EQ(Scalar("SELECT utiliza_rendimento FROM ORNIX.CONFIG_ORNIX").asInt(), 0);
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.parametro_balanca p join "
                     "ornix_pcp.parametro_balanca_item i on i.id_parametro_balanca = "
                     "p.id_parametro_balanca where p.estacao = 'ESTACAO01'")
                  .asInt(),
              1);
}

PA_BOTH_BACKENDS(ErpDemo);

}  // namespace
}  // namespace pa::test
