// Another program on the station's ERP: a session of its own that sees only what the station
// has committed, and that can take the database away from the station (on PostgreSQL it ends
// the station's session with pg_terminate_backend; on SQLite it holds the write lock).
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

#include "erp/erp.h"
#include "tests/support/fresh_erp.h"

namespace pa::production::test {

class TOutraConexao {
  public:
    explicit TOutraConexao(pa::test::FreshErp& erp) : erp_(erp) {
        if (erp.kind() == db::BackendKind::Sqlite)
            sqlite_ = erp::OpenSqlite(erp.location());
        else
            pg_ = PQconnectdb(erp.location().c_str());
        EXPECT_TRUE(sqlite_ || PQstatus(pg_) == CONNECTION_OK);
    }
    ~TOutraConexao() {
        Liberar();
        if (sqlite_)
            sqlite3_close(sqlite_);
        if (pg_)
            PQfinish(pg_);
    }
    TOutraConexao(const TOutraConexao&) = delete;
    TOutraConexao& operator=(const TOutraConexao&) = delete;

    // The number the query (one row, one column) gives in this session.
    long long Contar(const std::string& sql) {
        if (pg_) {
            PGresult* r = PQexec(pg_, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
            const long long n = PQntuples(r) ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
            PQclear(r);
            return n;
        }
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(sqlite_, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(sqlite_);
        const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

    void Derrubar() {
        if (pg_) {
            const auto* estacao = static_cast<PGconn*>(erp_.handle().nativo);
            Executar("select pg_terminate_backend(" + std::to_string(PQbackendPID(estacao)) + ")");
        } else {
            Executar("begin immediate");
            bloqueando_ = true;
        }
    }
    void Liberar() {
        if (bloqueando_)
            Executar("rollback");
        bloqueando_ = false;
    }

  private:
    void Executar(const std::string& sql) {
        if (pg_) {
            PGresult* r = PQexec(pg_, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
            PQclear(r);
        } else {
            EXPECT_EQ(sqlite3_exec(sqlite_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(sqlite_);
        }
    }

    pa::test::FreshErp& erp_;
    sqlite3* sqlite_ = nullptr;
    PGconn* pg_ = nullptr;
    bool bloqueando_ = false;
};

}  // namespace pa::production::test
