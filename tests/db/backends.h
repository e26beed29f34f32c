// Each database-layer test runs on a scratch SQLite database and on the test PostgreSQL server.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>

#include "db/connection.h"
#include "db/session.h"

namespace pa::db::test {

// A raw native handle of each backend, owned by the test, as a host would own it.
class NativeHandle {
  public:
    // SQLite gets a private in-memory database; PostgreSQL connects with the string in PA_TEST_PG.
    // Failures are recorded with ADD_FAILURE rather than thrown, so the object is still built and
    // ok() reports the failure to the fixture.
    explicit NativeHandle(BackendKind kind) : kind_(kind) {
        if (kind == BackendKind::Sqlite) {
            if (sqlite3_open(":memory:", &sqlite_) != SQLITE_OK)
                ADD_FAILURE() << "sqlite open";
            return;
        }
        const char* info = std::getenv("PA_TEST_PG");
        if (!info) {
            ADD_FAILURE() << "PA_TEST_PG is not set: run the tests through ./dev test";
            return;
        }
        pg_ = PQconnectdb(info);
        if (PQstatus(pg_) != CONNECTION_OK)
            ADD_FAILURE() << "PostgreSQL unreachable: " << PQerrorMessage(pg_);
    }
    // Closes only what was opened; TearDown clears the session before the fixture destroys this
    // object, so the adopted Connection has let go by then.
    ~NativeHandle() {
        if (sqlite_)
            sqlite3_close(sqlite_);
        if (pg_)
            PQfinish(pg_);
    }
    // A copy would close the same native handle a second time.
    NativeHandle(const NativeHandle&) = delete;
    NativeHandle& operator=(const NativeHandle&) = delete;

    bool ok() const {
        return kind_ == BackendKind::Sqlite ? sqlite_ != nullptr
                                            : pg_ && PQstatus(pg_) == CONNECTION_OK;
    }
    // Each call wraps the same native handle in a new Connection; the handle stays owned here,
    // which SessionTest checks after the session is cleared.
    std::shared_ptr<Connection> adopt() const {
        return kind_ == BackendKind::Sqlite ? AdoptSqlite(sqlite_) : AdoptPostgres(pg_);
    }
    sqlite3* sqlite() const { return sqlite_; }
    PGconn* pg() const { return pg_; }

  private:
    BackendKind kind_;
    sqlite3* sqlite_ = nullptr;
    PGconn* pg_ = nullptr;
};

class BackendTest : public ::testing::TestWithParam<BackendKind> {
  protected:
    // A fatal failure in ASSERT_TRUE ends SetUp before attach, and gtest then skips the test body.
    void SetUp() override {
        native_ = std::make_unique<NativeHandle>(GetParam());
        ASSERT_TRUE(native_->ok());
        Session::instance().attach(kDataBase, native_->adopt());
    }
    void TearDown() override { Session::instance().clear(); }
    bool isPostgres() const { return GetParam() == BackendKind::Postgres; }

    std::unique_ptr<NativeHandle> native_;
};

// Gives the instantiated tests the suffixes /sqlite and /postgres.
inline std::string BackendLabel(const ::testing::TestParamInfo<BackendKind>& info) {
    return info.param == BackendKind::Sqlite ? "sqlite" : "postgres";
}

}  // namespace pa::db::test

// Runs every TEST_P of Suite once per backend, under the prefix Db.
#define PA_DB_BOTH_BACKENDS(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(                                                                     \
        Db, Suite, ::testing::Values(pa::db::BackendKind::Sqlite, pa::db::BackendKind::Postgres), \
        pa::db::test::BackendLabel)
