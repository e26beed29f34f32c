// Transactions on both backends: commit and rollback, statements of other threads joining the
// open transaction, a failing statement that undoes only itself, nesting; PostgreSQL's prepared
// statements; SQLite's journal settings; a database that goes away and comes back.
#include "db/transaction.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "backends.h"
#include "db/errors.h"
#include "db/query.h"

namespace pa::db {
namespace {

using test::BackendTest;

long long Count(const std::string& table) {
    Query q(kDataBase, "select count(*) as n from " + table);
    q.open();
    return q.fieldByName("n").asInteger();
}

void Insert(const std::string& table, int id) {
    Query q(kDataBase, "insert into " + table + " (id) values (:id)");
    q.param("id").setAsInteger(id);
    q.execSQL();
}

class TransactionTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        Query(kDataBase, "create temp table box (id integer primary key)").execSQL();
    }
};

TEST_P(TransactionTest, CommitKeepsTheWorkAndEndingWithoutCommitUndoesIt) {
    const struct {
        bool commit;
        long long rows;
    } cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases) {
        Query(kDataBase, "delete from box").execSQL();
        {
            Transaction t;
            Insert("box", 1);
            Insert("box", 2);
            if (c.commit)
                t.commit();
        }
        EXPECT_EQ(Count("box"), c.rows) << c.commit;
    }
}

TEST_P(TransactionTest, AFailingStatementUndoesOnlyItself) {
    Transaction t;
    Insert("box", 1);
    EXPECT_THROW(Insert("box", 1), DatabaseError);
    EXPECT_THROW(Query(kDataBase, "select * from no_such_table_z").open(), DatabaseError);
    Insert("box", 2);
    t.commit();
    EXPECT_EQ(Count("box"), 2);
}

// A statement whose failure the caller never goes on from spares its savepoint on PostgreSQL: its
// failure leaves the transaction aborted there (SQLite goes on), and the rollback that follows
// leaves the session as it was before the transaction.
TEST_P(TransactionTest, AStatementThatEndsTheTransactionOnFailureHasNoSavepoint) {
    {
        Transaction t;
        Insert("box", 1);
        Query duplicate(kDataBase, "insert into box (id) values (1)");
        duplicate.setFailureUndoes(FailureUndoes::Transaction);
        EXPECT_THROW(duplicate.execSQL(), DatabaseError);
        if (GetParam() == BackendKind::Postgres)
            EXPECT_THROW(Count("box"), DatabaseError) << "the transaction goes on";
        else
            EXPECT_EQ(Count("box"), 1);
    }
    EXPECT_EQ(Count("box"), 0);
    Insert("box", 2);
    EXPECT_EQ(Count("box"), 1);
}

// The connection's lock is not held across the transaction: another thread's statement runs
// while it is open, and commits or rolls back with it.
TEST_P(TransactionTest, AnotherThreadsStatementsJoinTheOpenTransaction) {
    for (const bool commit : {true, false}) {
        Query(kDataBase, "delete from box").execSQL();
        {
            Transaction t;
            Insert("box", 1);
            auto other = std::async(std::launch::async, [] { Insert("box", 2); });
            ASSERT_EQ(other.wait_for(std::chrono::seconds(60)), std::future_status::ready)
                << "the other thread's statement waits for the transaction";
            other.get();
            if (commit)
                t.commit();
        }
        EXPECT_EQ(Count("box"), commit ? 2 : 0) << commit;
    }
}

TEST_P(TransactionTest, ANestedTransactionJoinsTheOutermost) {
    {
        Transaction outer;
        Insert("box", 1);
        Transaction inner;
        Insert("box", 2);
        inner.commit();
    }
    EXPECT_EQ(Count("box"), 0) << "the inner commit is the outer one's";
    {
        Transaction outer;
        { Transaction inner; }
        Insert("box", 3);
        outer.commit();
    }
    EXPECT_EQ(Count("box"), 1) << "an inner one ended without commit leaves the outer open";
}

PA_DB_BOTH_BACKENDS(TransactionTest);

class PostgresStatements : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(native_.ok());
        Session::instance().attach(kDataBase, native_.adopt());
    }
    void TearDown() override { Session::instance().clear(); }
    static double Select(const std::string& column, double x) {
        Query q(kDataBase, "select :x as " + column);
        q.param("x").setAsFloat(x);
        q.open();
        return q.fieldByName(column).asFloat();
    }
    static long long Prepared(const std::string& where) {
        Query q(kDataBase, "select count(*) as n from pg_prepared_statements where " + where);
        q.open();
        return q.fieldByName("n").asInteger();
    }
    test::NativeHandle native_{BackendKind::Postgres};
};

TEST_F(PostgresStatements, ARepeatedStatementIsPreparedOncePerSession) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Select("pa_repetida", i), i);
    EXPECT_EQ(Prepared("statement = 'select $1 as pa_repetida'"), 1);
    // The host discards its session's prepared statements: they are prepared again.
    PQclear(PQexec(native_.pg(), "DEALLOCATE ALL"));
    EXPECT_EQ(Select("pa_repetida", 7), 7);
}

// A host and the library (each with its own database layer) wrap the same handle, one wrapper
// after the other: every one prepares its statements under names of its own.
TEST_F(PostgresStatements, SeveralConnectionsOnOneHandleNameTheirOwn) {
    for (int i = 0; i < 4; ++i) {
        Session::instance().attach(kDataBase, native_.adopt());
        EXPECT_EQ(Select("pa_repetida", i), i);
    }
    EXPECT_EQ(Prepared("statement = 'select $1 as pa_repetida'"), 4);
}

TEST_F(PostgresStatements, TheSessionKeepsABoundedNumberOfThem) {
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(Select("c" + std::to_string(i), i), i);
    EXPECT_LE(Prepared("name like 'pa\\_comando\\_%'"), 256);
    EXPECT_GE(Prepared("name like 'pa\\_comando\\_%'"), 40);
}

// What a transaction commits is on disk before the commit returns, whatever the session's
// default: a session that does not wait for the server's log (off) waits inside the library's
// transactions; the stronger settings of a server with standbys stay; the session's own setting
// is untouched outside.
TEST_F(PostgresStatements, ATransactionWaitsForTheLogWhateverTheSessionsDefault) {
    const struct {
        const char* padrao;
        const char* naTransacao;
    } casos[] = {{"off", "on"}, {"on", "on"}, {"local", "local"}, {"remote_apply", "remote_apply"}};
    const auto atual = [] {
        Query q(kDataBase, "select current_setting('synchronous_commit') as valor");
        q.open();
        return q.fieldByName("valor").asString();
    };
    for (const auto& c : casos) {
        Query(kDataBase, std::string("set synchronous_commit = ") + c.padrao).execSQL();
        {
            Transaction t;
            EXPECT_EQ(atual(), c.naTransacao) << c.padrao;
            t.commit();
        }
        EXPECT_EQ(atual(), c.padrao);
    }
}

// The server's errors by their SQLSTATE: a session it cannot keep and a shortage of its resources
// are the database being unavailable (the statement may succeed later), a full disk among them
// told apart; any other error is the statement's own.
TEST_F(PostgresStatements, ResourceShortagesAreTheDatabaseUnavailableAFullDiskToldApart) {
    PQclear(
        PQexec(native_.pg(),
               "create function pg_temp.pa_falhar(estado text) returns int language plpgsql"
               " as $$ begin raise exception 'falha %', estado using errcode = estado; end $$"));
    enum Tipo { SemEspaco, Indisponivel, Comando };
    const struct {
        const char* estado;
        Tipo tipo;
    } casos[] = {{"53100", SemEspaco},    {"53000", Indisponivel}, {"53200", Indisponivel},
                 {"53300", Indisponivel}, {"08006", Indisponivel}, {"57P03", Indisponivel},
                 {"23505", Comando},      {"P0001", Comando},      {"42P01", Comando}};
    for (const auto& c : casos) {
        Query q(kDataBase, "select pg_temp.pa_falhar(:estado) as n");
        q.param("estado").setAsString(c.estado);
        try {
            q.open();
            ADD_FAILURE() << c.estado << " raised nothing";
        } catch (const DiskFullError& e) {
            EXPECT_EQ(c.tipo, SemEspaco) << c.estado;
            EXPECT_EQ(e.sqlState, c.estado);
        } catch (const UnavailableError&) {
            EXPECT_EQ(c.tipo, Indisponivel) << c.estado;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(c.tipo, Comando) << c.estado;
            EXPECT_EQ(std::string(e.what()), std::string("falha ") + c.estado);
        }
    }
}

// A scratch SQLite database file with one attached schema file, as the ERP keeps its schemas.
class SqliteFiles {
  public:
    SqliteFiles() {
        char pattern[] = "/tmp/pa-db-test.XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~SqliteFiles() { std::filesystem::remove_all(folder_); }
    sqlite3* open() const {
        sqlite3* db = nullptr;
        sqlite3_open((folder_ / "main.db").c_str(), &db);
        const std::string attach = "attach database '" + (folder_ / "pcp.db").string() + "' as pcp";
        sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
        return db;
    }

  private:
    std::filesystem::path folder_;
};

std::string Pragma(sqlite3* db, const std::string& pragma) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &st, nullptr);
    std::string value;
    if (sqlite3_step(st) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return value;
}

TEST(SqliteJournal, EveryDatabaseOfTheConnectionWritesAheadAndSyncsEachCommit) {
    SqliteFiles files;
    sqlite3* db = files.open();
    auto conn = AdoptSqlite(db);
    for (const char* schema : {"main", "pcp"}) {
        EXPECT_EQ(Pragma(db, std::string(schema) + ".journal_mode"), "wal") << schema;
        EXPECT_EQ(Pragma(db, std::string(schema) + ".synchronous"), "2") << schema;  // FULL
    }
    conn.reset();
    sqlite3_close(db);
}

// A database file that may not grow (its page limit reached, as a full disk does to it) refuses
// the write as a full disk; once it may grow again the write goes through.
TEST(SqliteFull, AFileThatCannotGrowIsAFullDiskUntilItCan) {
    SqliteFiles files;
    sqlite3* db = files.open();
    Session::instance().attach(kDataBase, OwnSqlite(db));
    Query(kDataBase, "create table pcp.caixa (id integer primary key, texto text)").execSQL();
    ASSERT_EQ(sqlite3_exec(db, "pragma pcp.max_page_count = 3", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto inserir = [](int id) {
        Query q(kDataBase, "insert into pcp.caixa (id, texto) values (:id, :texto)");
        q.param("id").setAsInteger(id);
        q.param("texto").setAsString(std::string(500, 'x'));
        q.execSQL();
    };
    int id = 0;
    try {
        for (; id < 100; ++id)
            inserir(id);
        ADD_FAILURE() << "the file grew past its limit";
    } catch (const DiskFullError& e) {
        EXPECT_STREQ(e.what(), "database or disk is full");
    }
    ASSERT_EQ(sqlite3_exec(db, "pragma pcp.max_page_count = 1000", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_NO_THROW(inserir(id));
    Session::instance().clear();
}

// The database goes away for a while: PostgreSQL ends the session (pg_terminate_backend from
// another connection), or another program holds SQLite's write lock beyond the busy timeout.
// The statement says the database is unavailable; once it is back, Session::reconnect reopens
// the session, runs its set-up on the new one, and the work goes through.
class OutageTest : public ::testing::TestWithParam<BackendKind> {
  protected:
    void SetUp() override {
        if (GetParam() == BackendKind::Postgres) {
            native_ = std::make_unique<test::NativeHandle>(BackendKind::Postgres);
            ASSERT_TRUE(native_->ok());
            attach(native_->adopt());
            other_ = PQconnectdb(std::getenv("PA_TEST_PG"));
            ASSERT_EQ(PQstatus(other_), CONNECTION_OK);
        } else {
            sqlite_ = files_.open();
            attach(AdoptSqlite(sqlite_));
            otherSqlite_ = files_.open();
        }
        Query(kDataBase, "create table if not exists outage_box (id integer primary key)")
            .execSQL();
        Query(kDataBase, "delete from outage_box").execSQL();
    }
    void TearDown() override {
        Session::instance().clear();
        if (other_) {
            PQclear(PQexec(other_, "drop table if exists outage_box"));
            PQfinish(other_);
        }
        if (otherSqlite_)
            sqlite3_close(otherSqlite_);
        if (sqlite_)
            sqlite3_close(sqlite_);
    }
    void attach(std::shared_ptr<Connection> conn) {
        Session::instance().attach(kDataBase, conn);
        Session::instance().setOpener(
            kDataBase, [conn] { return conn; }, [this] { ++setUps_; });
    }
    void beginOutage() {
        if (other_) {
            const std::string sql =
                "select pg_terminate_backend(" + std::to_string(PQbackendPID(native_->pg())) + ")";
            PQclear(PQexec(other_, sql.c_str()));
        } else {
            ASSERT_EQ(sqlite3_exec(otherSqlite_, "begin immediate", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
    }
    void endOutage() {
        if (otherSqlite_)
            sqlite3_exec(otherSqlite_, "rollback", nullptr, nullptr, nullptr);
    }

    SqliteFiles files_;
    sqlite3* sqlite_ = nullptr;
    sqlite3* otherSqlite_ = nullptr;
    std::unique_ptr<test::NativeHandle> native_;
    PGconn* other_ = nullptr;
    int setUps_ = 0;
};

TEST_P(OutageTest, UnavailableUntilItEndsThenReopenedWithItsSetUp) {
    beginOutage();
    EXPECT_THROW(
        {
            Transaction t;
            Insert("outage_box", 1);
            t.commit();
        },
        UnavailableError);
    endOutage();
    Session::instance().reconnect(kDataBase);
    {
        Transaction t;
        Insert("outage_box", 2);
        t.commit();
    }
    EXPECT_EQ(Count("outage_box"), 1);
    // Only a session the server dropped needs its set-up again.
    EXPECT_EQ(setUps_, GetParam() == BackendKind::Postgres ? 1 : 0);
    Session::instance().reconnect(kDataBase);
    EXPECT_EQ(setUps_, GetParam() == BackendKind::Postgres ? 1 : 0);
}

PA_DB_BOTH_BACKENDS(OutageTest);

}  // namespace
}  // namespace pa::db
