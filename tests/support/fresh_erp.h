// A new ERP database per test, on SQLite or PostgreSQL, and the test base that attaches it as the
// library's database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.h"
#include "db/dialect.h"
#include "producao_automatizada.h"

namespace pa::test {

// A new ERP (schema, routines, demo seed) on one backend; dropped at destruction. PostgreSQL
// databases are copies of a template built once per schema version on the server that the
// environment variable PA_TEST_PG names; without it, or without that server, construction throws.
class FreshErp {
  public:
    explicit FreshErp(pa::db::BackendKind kind, bool demo = true);
    ~FreshErp();
    FreshErp(const FreshErp&) = delete;
    FreshErp& operator=(const FreshErp&) = delete;

    pa::db::BackendKind kind() const { return kind_; }
    PA_HandleBanco handle() const;                     // the native handle a host would pass
    std::shared_ptr<pa::db::Connection> connection();  // that handle adopted
    std::string location() const;  // SQLite folder or PostgreSQL conninfo of this database
    std::string pgConninfoOf(const std::string& dbname) const;

  private:
    pa::db::BackendKind kind_;
    std::filesystem::path folder_;  // SQLite
    std::string dbname_;            // PostgreSQL
    struct sqlite3* sqlite_ = nullptr;
    struct pg_conn* pg_ = nullptr;
    std::shared_ptr<pa::db::Connection> connection_;
};

// SetUp: a FreshErp of the parameter's backend attached as "Data_Base"; TearDown: the session's
// names are cleared.
class ErpTest : public ::testing::TestWithParam<pa::db::BackendKind> {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<FreshErp> erp_;
};

std::string BackendName(const ::testing::TestParamInfo<pa::db::BackendKind>& info);

// On the demo ERP attached as "Data_Base": order 101's item takes every box, and `caixas`
// pre-labels of four pieces of its product wait on line 1, numbered from `primeira`.
void CaixasEsperando(long primeira, int caixas);

}  // namespace pa::test

#define PA_BOTH_BACKENDS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                     \
        Db, Suite, ::testing::Values(pa::db::BackendKind::Sqlite, pa::db::BackendKind::Postgres), \
        pa::test::BackendName)
