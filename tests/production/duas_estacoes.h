// Two stations on one PostgreSQL ERP at once, each with its own database session: this process
// is one, a child process the other, as on another workstation.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "db/session.h"
#include "tests/production/roteiro.h"
#include "tests/support/fresh_erp.h"

namespace pa::production::test {

// Runs one station's cycle over the readings; the station stops when they run out.
using RodarEstacao = std::function<void(TAmbienteRoteiro&, std::vector<Leitura>)>;

class DuasEstacoesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        erp_ = std::make_unique<pa::test::FreshErp>(db::BackendKind::Postgres);
        db::Session::instance().attach(db::kDataBase, erp_->connection());
    }
    void TearDown() override {
        db::Session::instance().clear();
        erp_.reset();
    }

    // The child's station runs over `daOutra` while this one runs over `desta` (its outcome in
    // `ambiente`); both begin once the child's session is open. True when the child's station
    // ran without an unexpected failure.
    bool RodarEmDuasEstacoes(const RodarEstacao& rodar, TAmbienteRoteiro& ambiente,
                             std::vector<Leitura> desta, std::vector<Leitura> daOutra) {
        int pronta[2];
        if (pipe(pronta) != 0) {
            ADD_FAILURE() << "pipe";
            return false;
        }
        const pid_t outra = fork();
        if (outra < 0) {
            ADD_FAILURE() << "fork";
            return false;
        }
        if (outra == 0) {
            // The parent's session is not this process's to use or to end: it is left alone.
            new std::shared_ptr<db::Connection>(db::Session::instance().connection(db::kDataBase));
            int rc = 2;
            try {
                db::Session::instance().attach(db::kDataBase, db::OpenPostgres(erp_->location()));
                std::vector<Leitura> leituras{Leitura("")};  // the session is open: go
                leituras.front().antes = [&] { (void)!write(pronta[1], "1", 1); };
                for (auto& l : daOutra)
                    leituras.push_back(std::move(l));
                TAmbienteRoteiro daCrianca;
                rodar(daCrianca, std::move(leituras));
                rc = daCrianca.falhas == 0 ? 0 : 1;
            } catch (const std::exception&) {
                rc = 3;
            }
            _exit(rc);
        }
        close(pronta[1]);  // a station that ends before it is ready ends the wait
        char byte = 0;
        const bool comecou = read(pronta[0], &byte, 1) == 1;
        close(pronta[0]);
        EXPECT_TRUE(comecou) << "the other station never opened its session";
        if (comecou)
            rodar(ambiente, std::move(desta));
        int status = 0;
        EXPECT_EQ(waitpid(outra, &status, 0), outra);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::unique_ptr<pa::test::FreshErp> erp_;
};

}  // namespace pa::production::test
