/*
 * Builds a throw-away ERP database for each test and hands it to the library as its database. On
 * SQLite the ERP is created in a new temporary folder and opened. On PostgreSQL it is a copy of a
 * template that EnsureTemplate builds once per schema version and seed, guarded by a process mutex
 * and a server-wide advisory lock. The destructor releases the adopted connection, then the native
 * handles, then the folder or database. ErpTest attaches the connection as kDataBase in SetUp and
 * clears the session in TearDown before the FreshErp goes.
 */
#include "tests/support/fresh_erp.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "db/query.h"
#include "db/session.h"
#include "erp/erp.h"

namespace pa::test {

namespace {

// One key for every process that builds a template on the server.
constexpr long long kTemplateLock = 0x5041455250;  // "PAERP"

// Lets unique_ptr close a libpq connection with PQfinish, so each Conn is closed on every exit
// path, throws included.
struct Finisher {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, Finisher>;

// An empty PA_TEST_PG counts as unset, so both cases throw with the same hint.
std::string ServerConninfo() {
    const char* env = std::getenv("PA_TEST_PG");
    if (!env || !*env)
        throw std::runtime_error(
            "PA_TEST_PG is not set: it must hold the conninfo of a throw-away PostgreSQL server "
            "(./dev test starts one; by hand: export PA_TEST_PG=$(scripts/pg-cluster start DIR))");
    return env;
}

// Single-quotes a conninfo value and puts a backslash before each quote or backslash, as libpq's
// syntax asks; e.g. it's becomes 'it\'s'.
std::string Quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// The server's conninfo with another database name.
std::string ConninfoOf(const std::string& server, const std::string& dbname) {
    // Keeps every keyword the server conninfo sets, except dbname, and appends the requested name;
    // e.g. "host=/tmp port=5433 dbname=postgres" with "x" gives "host='/tmp' port='5433'
    // dbname='x'".
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(server.c_str(), &err);
    // A null result with no message means libpq ran out of memory.
    if (!opts) {
        std::string message = err ? err : "out of memory";
        PQfreemem(err);
        throw std::runtime_error("PA_TEST_PG is not a valid conninfo: " + message);
    }
    std::string out;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        const std::string key = o->keyword;
        if (key == "dbname" || !o->val || !*o->val)
            continue;
        out += key + "=" + Quoted(o->val) + " ";
    }
    PQconninfoFree(opts);
    return out + "dbname=" + Quoted(dbname);
}

// PQconnectdb returns an object even when it fails, so the status is checked; on a throw the Conn
// still frees it.
Conn Connect(const std::string& conninfo) {
    Conn conn(PQconnectdb(conninfo.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot reach the test PostgreSQL server (PA_TEST_PG): " +
                                 std::string(PQerrorMessage(conn.get())));
    return conn;
}

// Accepts row results as well as command results, so a SELECT such as pg_advisory_lock passes; the
// result is cleared on every path.
void Exec(PGconn* conn, const std::string& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(r.get()));
}

// Sets *exists when any database has that name and returns true only if it is marked as a
// template; the boolean column arrives as the text "t" or "f".
bool IsTemplate(PGconn* conn, const std::string& name, bool* exists) {
    const char* values[] = {name.c_str()};
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexecParams(conn, "SELECT datistemplate FROM pg_database WHERE datname = $1", 1, nullptr,
                     values, nullptr, nullptr, 0),
        PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    *exists = PQntuples(r.get()) > 0;
    return *exists && std::string(PQgetvalue(r.get(), 0, 0)) == "t";
}

// The template of this schema version, built once on the server (other test processes wait on
// the advisory lock, which the server releases when the connection closes). The demo seed's
// orders and pre-labels are of the day it was loaded: its template is the day's.
std::string EnsureTemplate(const std::string& server, bool demo) {
    // The day, as year, month and day in eight digits, goes only into the demo template's name, so
    // each day gets its own demo template while the empty one ends in "_vazio".
    char dia[16] = {};
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    std::strftime(dia, sizeof dia, "%Y%m%d", &local);
    const std::string name =
        "pa_erp_tpl_" + erp::SchemaVersion() + (demo ? std::string("_demo_") + dia : "_vazio");
    // The mutex serialises threads of this process, and the set remembers names already confirmed
    // so that later calls skip the server.
    static std::mutex mutex;
    static std::set<std::string> ready;
    std::lock_guard lock(mutex);
    if (ready.count(name))
        return name;
    Conn admin = Connect(server);
    // The lock is held until admin closes at the end of this function, so another process that
    // wants a template waits here until this one is finished.
    Exec(admin.get(), "SELECT pg_advisory_lock(" + std::to_string(kTemplateLock) + ")");
    bool exists = false;
    // A database with the name that is not marked as a template, such as a build that stopped
    // before its last step, is dropped with FORCE and built again.
    if (!IsTemplate(admin.get(), name, &exists)) {
        if (exists)
            Exec(admin.get(), "DROP DATABASE \"" + name + "\" WITH (FORCE)");
        Exec(admin.get(), "CREATE DATABASE \"" + name + "\"");
        erp::CreatePostgres(ConninfoOf(server, name), demo);
        // The flag is set only after the schema and seed are loaded, so a database marked as a
        // template holds a complete ERP.
        Exec(admin.get(), "ALTER DATABASE \"" + name + "\" WITH IS_TEMPLATE true");
    }
    ready.insert(name);
    return name;
}

// The pid keeps names apart across parallel processes, and the counter keeps them apart within one
// process.
std::string UniqueName() {
    static std::atomic<int> counter{0};
    return "pa_erp_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

// The SQLite path needs no server: it creates the ERP in its own folder and keeps the handle open.
FreshErp::FreshErp(pa::db::BackendKind kind, bool demo) : kind_(kind) {
    if (kind == pa::db::BackendKind::Sqlite) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pa_erp_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        erp::CreateSqlite(folder_, demo);
        sqlite_ = erp::OpenSqlite(folder_);
        return;
    }
    // The PostgreSQL path copies the template into a uniquely named database, configures it, and
    // then opens the connection the test will use.
    const std::string server = ServerConninfo();
    const std::string tpl = EnsureTemplate(server, demo);
    const std::string name = UniqueName();
    Conn admin = Connect(server);
    Exec(admin.get(), "CREATE DATABASE \"" + name + "\" TEMPLATE \"" + tpl + "\"");
    dbname_ = name;
    erp::ConfigurePostgresDatabase(location());
    Conn conn = Connect(location());
    // Ownership moves to the raw pg_, which the destructor closes.
    pg_ = conn.release();
}

FreshErp::~FreshErp() {
    // The shared connection is built on the native handles, so it is dropped before they are
    // closed.
    connection_.reset();
    if (sqlite_)
        sqlite3_close(sqlite_);
    if (pg_)
        PQfinish(pg_);
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
    // The database is dropped over a fresh admin connection with FORCE, which ends sessions the
    // test left open.
    if (!dbname_.empty()) {
        try {
            Conn admin = Connect(ServerConninfo());
            Exec(admin.get(), "DROP DATABASE IF EXISTS \"" + dbname_ + "\" WITH (FORCE)");
        } catch (const std::exception&) {
            // The server is gone: the throw-away cluster goes with it.
        }
    }
}

PA_HandleBanco FreshErp::handle() const {
    if (kind_ == pa::db::BackendKind::Sqlite)
        return {PA_BANCO_SQLITE, sqlite_};
    return {PA_BANCO_POSTGRESQL, pg_};
}

// The handle is adopted lazily and only once; every later call returns the same shared connection.
std::shared_ptr<pa::db::Connection> FreshErp::connection() {
    if (!connection_)
        connection_ = kind_ == pa::db::BackendKind::Sqlite ? pa::db::AdoptSqlite(sqlite_)
                                                           : pa::db::AdoptPostgres(pg_);
    return connection_;
}

std::string FreshErp::location() const {
    return kind_ == pa::db::BackendKind::Sqlite ? folder_.string() : pgConninfoOf(dbname_);
}

std::string FreshErp::pgConninfoOf(const std::string& dbname) const {
    return ConninfoOf(ServerConninfo(), dbname);
}

// FAIL() returns from SetUp, so a failed construction never reaches the attach with a null erp_.
void ErpTest::SetUp() {
    try {
        erp_ = std::make_unique<FreshErp>(GetParam());
    } catch (const std::exception& e) {
        FAIL() << "cannot create the test ERP: " << e.what();
    }
    pa::db::Session::instance().attach(pa::db::kDataBase, erp_->connection());
}

// The session drops its names before erp_ closes the handles behind them.
void ErpTest::TearDown() {
    pa::db::Session::instance().clear();
    erp_.reset();
}

std::string BackendName(const ::testing::TestParamInfo<pa::db::BackendKind>& info) {
    return info.param == pa::db::BackendKind::Sqlite ? "sqlite" : "postgres";
}

// Lifts item 1011's quantity so that no box is refused, then reuses one prepared insert and
// changes only :id; e.g. primeira 500 with caixas 3 inserts ids 500, 501 and 502.
void CaixasEsperando(long primeira, int caixas) {
    pa::db::Query(pa::db::kDataBase,
                  "update ornix_pcp.item_tabela_pcp set quantidade_produzir = 1000000 "
                  "where id_item_tabela_pcp = 1011")
        .execSQL();
    pa::db::Query insere(pa::db::kDataBase,
                         "insert into ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                         "sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, quantidade, "
                         "amostra) values (:id, 1, 1001, 101, 1011, 4, 'N')");
    for (int i = 0; i < caixas; ++i) {
        insere.param("id").setAsInteger(primeira + i);
        insere.execSQL();
    }
}

}  // namespace pa::test
