// A table of cases, each run on a fresh demo ERP of each backend attached as "Data_Base".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "db/session.h"
#include "tests/support/fresh_erp.h"

namespace pa::production::test {

template <class Caso>
class ErpCasoTest : public ::testing::TestWithParam<std::tuple<db::BackendKind, Caso>> {
  protected:
    void SetUp() override {
        erp_ = std::make_unique<pa::test::FreshErp>(std::get<0>(this->GetParam()));
        db::Session::instance().attach(db::kDataBase, erp_->connection());
    }
    void TearDown() override {
        db::Session::instance().clear();
        erp_.reset();
    }
    const Caso& caso() const { return std::get<1>(this->GetParam()); }
    std::unique_ptr<pa::test::FreshErp> erp_;
};

// The test's name: the backend, then the case's `nome`.
template <class Caso>
std::string NomeCaso(const ::testing::TestParamInfo<std::tuple<db::BackendKind, Caso>>& info) {
    return std::string(std::get<0>(info.param) == db::BackendKind::Sqlite ? "sqlite_"
                                                                          : "postgres_") +
           std::get<1>(info.param).nome;
}

}  // namespace pa::production::test

// Every case of the array `casos` on both backends.
#define PA_CASOS_NOS_DOIS_BANCOS(Suite, Caso, casos)                                              \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                           \
                             ::testing::Combine(::testing::Values(pa::db::BackendKind::Sqlite,    \
                                                                  pa::db::BackendKind::Postgres), \
                                                ::testing::ValuesIn(casos)),                      \
                             pa::production::test::NomeCaso<Caso>)
