// Adding a station to an existing ERP: the login's company and lines, the workstation's
// peripherals copied from a template, the role; each step once however often it runs, and a
// refused request changes nothing.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/session.h"
#include "erp/erp.h"
#include "tests/erp/erp_test_util.h"
#include "tests/support/fresh_erp.h"

namespace {

using pa::test::Scalar;

// Runs a COUNT(*) query on the default session through Scalar and returns the first column of the
// first row as an integer.
long long Count(const std::string& sql) {
    return Scalar(sql).asInt();
}

// On PostgreSQL each test gets a fresh server login role before it runs, and that role is dropped
// after the test. On SQLite no role is involved.
class ProvisionarEstacao : public pa::test::ErpTest {
  protected:
    void SetUp() override {
        ErpTest::SetUp();
        // The role has to exist before ProvisionStation runs, because the last test in this file
        // shows that a login without a server role is refused.
        if (erp_->kind() == pa::db::BackendKind::Postgres)
            ServerExec("CREATE ROLE " + login_ + " LOGIN");
    }
    void TearDown() override {
        // The backend is read before the base teardown runs, so the role drop afterwards no longer
        // depends on erp_. erp_ is null-checked first.
        const bool postgres = erp_ && erp_->kind() == pa::db::BackendKind::Postgres;
        ErpTest::TearDown();
        if (postgres)
            ServerExec("DROP ROLE IF EXISTS " + login_);
    }
    // Roles belong to the whole server, so this opens its own libpq connection from PA_TEST_PG,
    // runs the one statement and closes the connection.
    static void ServerExec(const std::string& sql) {
        PGconn* c = PQconnectdb(std::getenv("PA_TEST_PG"));
        PQclear(PQexec(c, sql.c_str()));
        PQfinish(c);
    }

    // Every request targets station "estacao-prov" and this process's login. A SQLite ERP is named
    // by its folder, a PostgreSQL ERP by its conninfo.
    erp::ProvisionRequest Pedido(std::vector<int> linhas) {
        erp::ProvisionRequest p;
        if (erp_->kind() == pa::db::BackendKind::Sqlite)
            p.sqliteFolder = erp_->location();
        else
            p.conninfo = erp_->location();
        p.estacao = "estacao-prov";
        p.usuario = login_;
        p.linhas = std::move(linhas);
        return p;
    }

    // A login of this test process alone: roles are the server's, shared by every test.
    std::string login_ = "pa_prov_" + std::to_string(getpid());
};

// Two identical requests are sent. The first reports one line per step: five on PostgreSQL (the
// role step counts there) and four on SQLite. The second reports the same steps, each marked as
// already present.
TEST_P(ProvisionarEstacao, AddsEachMissingStepOnceAndSaysWhatItFound) {
    const auto primeira = erp::ProvisionStation(Pedido({1, 2}));
    const auto segunda = erp::ProvisionStation(Pedido({1, 2}));
    const bool postgres = erp_->kind() == pa::db::BackendKind::Postgres;
    ASSERT_EQ(primeira.size(), postgres ? 5u : 4u);
    ASSERT_EQ(segunda.size(), primeira.size());
    for (const auto& passo : segunda)
        EXPECT_NE(passo.find(": já existia"), std::string::npos) << passo;
    // Step index 3 is the peripherals copy. With no modelo set, the template it names is
    // ESTACAO01.
    EXPECT_NE(primeira[3].find("copiados da estação ESTACAO01"), std::string::npos) << primeira[3];

    std::string usuario = login_;
    // The ERP stores the login in upper case, so a login such as "pa_prov_1234" is looked up as
    // "PA_PROV_1234".
    std::transform(usuario.begin(), usuario.end(), usuario.begin(), ::toupper);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ornix.usuario_empresa WHERE usuario = '" + usuario +
                    "' AND codigo_empresa = 1"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ornix_pcp.usuario_linha_producao WHERE usuario = '" +
                    usuario + "'"),
              2);
    // The template's peripherals, scales included, under the new workstation's name.
    EXPECT_EQ(
        Scalar("SELECT porta_impressora_1 || '|' || porta || '|' || resolucao_impressora_zebra "
               "FROM ornix_pcp.parametro_balanca WHERE estacao = 'ESTACAO-PROV'")
            .asText(),
        "127.0.0.1:9100|COM3|1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ornix_pcp.parametro_balanca_item i "
                    "JOIN ornix_pcp.parametro_balanca p "
                    "ON p.id_parametro_balanca = i.id_parametro_balanca "
                    "WHERE p.estacao = 'ESTACAO-PROV' AND i.porta = 'COM3'"),
              1);
    // The template keeps its single row, so the peripherals were copied to the new station, not
    // moved.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ornix_pcp.parametro_balanca WHERE estacao = 'ESTACAO01'"),
              1);

    if (postgres) {
        // The login itself now finds its lines as the station looks for them.
        auto sessao = pa::db::OpenPostgres(erp_->location() + " user=" + login_);
        pa::db::Session::instance().attach("Provisionada", sessao);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ornix_pcp.usuario_linha_producao u "
                         "WHERE u.usuario = TRIM(USER)",
                         {}, "Provisionada")
                      .asInt(),
                  2);
    }
}

// Each refusal must raise exactly its reason. Afterwards no PA_PROV login has lines and only the
// template's peripheral row exists, so neither request wrote anything.
TEST_P(ProvisionarEstacao, ARefusedRequestChangesNothing) {
    struct Case {
        std::vector<int> linhas;
        std::string modelo;
        const char* motivo;
    } cases[] = {
        {{1, 77}, "", "a linha 77 não existe no ERP"},
        {{1}, "ESTACAO99", "a estação modelo ESTACAO99 não tem periféricos no ERP"},
    };
    for (const auto& c : cases) {
        auto pedido = Pedido(c.linhas);
        // An empty modelo is the default the first test relies on. "ESTACAO99" is a template that
        // has no peripherals.
        pedido.modelo = c.modelo;
        try {
            erp::ProvisionStation(pedido);
            ADD_FAILURE() << "accepted: " << c.motivo;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.motivo);
        }
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ornix_pcp.usuario_linha_producao WHERE usuario LIKE "
                    "'PA_PROV%'"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ornix_pcp.parametro_balanca"), 1);
}

PA_BOTH_BACKENDS(ProvisionarEstacao);

// This test runs on PostgreSQL only and creates no role. The pid suffix keeps the name off any
// other test's role. The message must quote the missing role's name.
TEST(ProvisionarEstacaoPostgres, ALoginWithoutItsRoleIsNamed) {
    pa::test::FreshErp erp(pa::db::BackendKind::Postgres);
    erp::ProvisionRequest p;
    p.conninfo = erp.location();
    p.estacao = "ESTACAO01";
    p.usuario = "sem_papel_" + std::to_string(getpid());
    p.linhas = {1};
    try {
        erp::ProvisionStation(p);
        ADD_FAILURE() << "a login without a role was provisioned";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(
            std::string(e.what()).find("o papel \"" + p.usuario + "\" não existe no servidor"),
            std::string::npos)
            << e.what();
    }
}

}  // namespace
