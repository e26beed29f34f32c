/*
 * Runs TDataModule_Library against a fresh ERP database on both backends. Adopting the host's
 * handle reads the "*BDE*" session rows into the module's parameters and language, and leaves the
 * session table empty. A module with its own connection attaches only at its first query. A
 * reopened session is set up again. Control texts come from an ini file placed beside the test
 * executable.
 */
#include "host/data_module.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/settings.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "routines/rotinas_banco.h"
#include "support/fresh_erp.h"

namespace pa {
namespace {

using db::kDataBase;
using db::Query;

class DataModule : public test::ErpTest {
  protected:
    // Clears every PA_DATABASE_* variable that configureOwnConnection may set, then reloads the
    // settings, so a later test in the same process sees none of them. The base TearDown runs
    // last.
    void TearDown() override {
        for (const char* k : {"PA_DATABASE_BACKEND", "PA_DATABASE_FOLDER", "PA_DATABASE_HOST",
                              "PA_DATABASE_PORT", "PA_DATABASE_DBNAME", "PA_DATABASE_USER"})
            unsetenv(k);
        ReloadSettings();
        test::ErpTest::TearDown();
    }
    // The order goes into n_value; the module reads these rows when it adopts the handle.
    void sessionRow(const std::string& name, const std::string& value, double order) {
        Query q(kDataBase,
                "insert into ornix.ornix_session (name, c_value, n_value) values "
                "(:n, :c, :o)");
        q.param("n").setAsString(name);
        q.param("c").setAsString(value);
        q.param("o").setAsFloat(order);
        q.execSQL();
    }
    // Points the deployment settings at this test's database.
    void configureOwnConnection() {
        // For SQLite the database is the folder given by the location. For Postgres the location
        // is a conninfo string, parsed into keywords.
        if (GetParam() == db::BackendKind::Sqlite) {
            setenv("PA_DATABASE_BACKEND", "sqlite", 1);
            setenv("PA_DATABASE_FOLDER", erp_->location().c_str(), 1);
        } else {
            setenv("PA_DATABASE_BACKEND", "postgresql", 1);
            char* err = nullptr;
            PQconninfoOption* opts = PQconninfoParse(erp_->location().c_str(), &err);
            ASSERT_NE(opts, nullptr) << err;
            // Only host, port, dbname and user are copied, as PA_DATABASE_ followed by the
            // upper-cased keyword, for example PA_DATABASE_DBNAME. Options with no value are
            // skipped.
            for (auto* o = opts; o->keyword; ++o) {
                if (!o->val)
                    continue;
                std::string k = o->keyword;
                if (k == "host" || k == "port" || k == "dbname" || k == "user")
                    setenv(("PA_DATABASE_" + QString::fromStdString(k).toUpper().toStdString())
                               .c_str(),
                           o->val, 1);
            }
            PQconninfoFree(opts);
        }
        // The settings are read again, so the variables just set take effect.
        ReloadSettings();
    }
};

TEST_P(DataModule, AdoptionTakesTheHostsParametersAndLanguage) {
    sessionRow("*BDE*LANGUAGE", "3", 1);
    sessionRow("*BDE*DEFAULT COMPANY", "5", 2);
    TDataModule_Library dm;
    const PA_HandleBanco h = erp_->handle();
    dm.AdotarConexao(h);
    EXPECT_EQ(dm.Idioma(), 3);
    EXPECT_STREQ(TDataModule_Library::NomeIdioma(dm.Idioma()), "English");
    // The parameter is found by its name without the "*BDE*" prefix, and both rows count.
    EXPECT_EQ(dm.Parametro("DEFAULT COMPANY"), "5");
    EXPECT_EQ(dm.Parametros().size(), 2u);
    Query q(kDataBase, "select count(*) as n from ornix.ornix_session");
    q.open();
    EXPECT_EQ(q.fieldByName("n").asInteger(), 0);
}

TEST_P(DataModule, LanguageThatIsNotANumberIsPortuguese) {
    for (const char* idioma : {"x", "", "9"}) {
        db::Session::instance().attach(kDataBase, erp_->connection());
        sessionRow("*BDE*LANGUAGE", idioma, 1);
        TDataModule_Library dm;
        const PA_HandleBanco h = erp_->handle();
        dm.AdotarConexao(h);
        // "x", "" and also "9" all give language 1.
        EXPECT_EQ(dm.Idioma(), 1) << idioma;
    }
}

TEST_P(DataModule, OwnConnectionIsPreparedBeforeItsFirstQuery) {
    configureOwnConnection();
    // With nothing attached, the construction at the next line must not attach either.
    db::Session::instance().clear();
    TDataModule_Library dm;
    EXPECT_FALSE(db::Session::instance().isAttached(kDataBase));
    // The first statement opens the connection; company 1 is set before it runs.
    EXPECT_EQ(EmpresaAtual(), Value(1));
    EXPECT_TRUE(db::Session::instance().isAttached(kDataBase));
}

// A session the server dropped under an adopted handle is reopened with the library's set-up
// (role, server formats, the host's DEFAULT COMPANY, the key of its scratch tables, which the
// role alone no longer sees); an embedded database is never dropped, so its session keeps what
// it had.
TEST_P(DataModule, AReopenedSessionGetsTheLibrarysSetUp) {
    sessionRow("*BDE*DEFAULT COMPANY", "2", 1);
    TDataModule_Library dm;
    dm.AdotarConexao(erp_->handle());
    // Right after adoption the company is still 1, although the host's row says 2.
    EXPECT_EQ(EmpresaAtual(), Value(1));
    const bool postgres = GetParam() == db::BackendKind::Postgres;
    if (postgres) {
        // A second connection kills the adopted backend, so the next query fails with
        // UnavailableError.
        PGconn* outra = PQconnectdb(erp_->location().c_str());
        const std::string sql =
            "select pg_terminate_backend(" +
            std::to_string(PQbackendPID(static_cast<PGconn*>(erp_->handle().nativo))) + ")";
        PQclear(PQexec(outra, sql.c_str()));
        PQfinish(outra);
        EXPECT_THROW(EmpresaAtual(), db::UnavailableError);
    }
    db::Session::instance().reconnect(kDataBase);
    // After the reconnect, only Postgres picks up the host's company 2; SQLite keeps 1.
    EXPECT_EQ(EmpresaAtual(), Value(postgres ? 2 : 1));
    // The scratch row with key 9 must be readable on the reopened session.
    InserirClausulaIn(9, Value(42));
    Query lista(kDataBase, "select numero from ornix.clausula_in where chave = 9");
    lista.open();
    ASSERT_EQ(lista.recordCount(), 1u);
    EXPECT_EQ(lista.fieldByName("numero").asInteger(), 42);
}

PA_BOTH_BACKENDS(DataModule);

TEST(DataModuleCreate, ControlTextsComeFromTheSecondLanguageOfTheFile) {
    // The file sits in the directory of the running executable, found through /proc/self/exe.
    const auto arquivo =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "traducaodevexpress.ini";
    struct Case {
        const char* ini;
        const char* expected;  // nullptr: no texts
    } cases[] = {
        {"[Portuguese]\nOK=Certo\n[English]\nOK=Okay\n[Spanish]\nOK=Vale\n", "Okay"},
        {"[Portuguese]\nOK=Certo\n", "Certo"},
        {"; nothing but a comment\n", nullptr},
    };
    for (const auto& c : cases) {
        { std::ofstream(arquivo) << c.ini; }
        TDataModule_Library dm;
        auto it = dm.TextosControles().find("OK");
        if (c.expected) {
            ASSERT_NE(it, dm.TextosControles().end()) << c.ini;
            EXPECT_EQ(it->second, c.expected);
        } else {
            EXPECT_TRUE(dm.TextosControles().empty()) << c.ini;
        }
    }
    std::filesystem::remove(arquivo);
    // Once the file is removed, a module has no control texts.
    TDataModule_Library semArquivo;
    EXPECT_TRUE(semArquivo.TextosControles().empty());
}

}  // namespace
}  // namespace pa
