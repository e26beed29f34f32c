// One-row select by key and one-row insert through Query, beside the same statements through
// the raw client calls (prepared per statement), on each backend; rates are per wall second.
// PostgreSQL needs PA_TEST_PG (./dev bench sets it).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "db/query.h"

namespace {

using pa::db::Query;

// Keys 0..999 are seeded in both backends, and every select key is taken modulo kRows so it always
// names an existing row; for example, iteration 1234 looks up id 234.
constexpr int kRows = 1000;
const char* kSelect = "select name from box where id = :id";
const char* kInsert = "insert into box (id, name) values (:id, :name)";

// Built once on first call by the static initialiser and shared by the Query and raw SQLite
// benchmarks: an in-memory database with kRows rows, each inserted by its own statement.
sqlite3* sqliteDb() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d, "create table box (id integer primary key, name text)", nullptr, nullptr,
                     nullptr);
        for (int i = 0; i < kRows; ++i)
            sqlite3_exec(d, ("insert into box values (" + std::to_string(i) + ", 'n')").c_str(),
                         nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

// Built once on first call, from PA_TEST_PG or an empty conninfo (libpq's defaults); the table is
// dropped and refilled with ids 0..999 so each run starts from the same rows.
PGconn* pgDb() {
    static PGconn* c = [] {
        const char* info = std::getenv("PA_TEST_PG");
        PGconn* p = PQconnectdb(info ? info : "");
        PQclear(PQexec(p,
                       "drop table if exists box; create table box (id numeric primary key, "
                       "name text); insert into box select g, 'n' from generate_series(0, 999) g"));
        return p;
    }();
    return c;
}

// Iterations reported as a rate are divided by the elapsed time, which is wall time because every
// benchmark is registered with UseRealTime.
void rate(benchmark::State& s) {
    s.counters["stmts/s"] = benchmark::Counter(double(s.iterations()), benchmark::Counter::kIsRate);
}

// Reattached at the start of each Query benchmark, so the SQLite and PostgreSQL captures each run
// on their own shared connection.
void attach(bool pg) {
    auto& session = pa::db::Session::instance();
    session.attach(pa::db::kDataBase,
                   pg ? pa::db::AdoptPostgres(pgDb()) : pa::db::AdoptSqlite(sqliteDb()));
}

void BM_QuerySelect(benchmark::State& s, bool pg) {
    attach(pg);
    int i = 0;
    for (auto _ : s) {
        // A new Query each iteration, so its statement is prepared every time, like the raw loops
        // that prepare and finalize per statement.
        Query q(pa::db::kDataBase, kSelect);
        q.param("id").setAsFloat(i++ % kRows);
        q.open();
        benchmark::DoNotOptimize(q.fieldByName("name").asString());
    }
    rate(s);
}

void BM_QueryInsert(benchmark::State& s, bool pg) {
    attach(pg);
    // Static, so keys keep rising across the repeated calls the library makes to size a run and
    // across both captures; starting at 1,000,000 keeps clear of the seeded ids and of the raw
    // loops' ranges from 2,000,000 and 3,000,000.
    static int next = 1'000'000;
    for (auto _ : s) {
        Query q(pa::db::kDataBase, kInsert);
        q.param("id").setAsFloat(next++);
        q.param("name").setAsString("caixa");
        q.execSQL();
    }
    rate(s);
}

void BM_RawSqliteSelect(benchmark::State& s) {
    sqlite3* db = sqliteDb();
    int i = 0;
    for (auto _ : s) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select name from box where id = ?1", -1, &st, nullptr);
        // Bound as a double, matching the Query path's setAsFloat.
        sqlite3_bind_double(st, 1, i++ % kRows);
        // The name is copied only when a row comes back.
        if (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
    }
    rate(s);
}

void BM_RawSqliteInsert(benchmark::State& s) {
    sqlite3* db = sqliteDb();
    // Own static counter so raw inserts never reuse a key from this or an earlier call.
    static int next = 2'000'000;
    for (auto _ : s) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "insert into box (id, name) values (?1, ?2)", -1, &st, nullptr);
        sqlite3_bind_double(st, 1, next++);
        sqlite3_bind_text(st, 2, "caixa", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    rate(s);
}

void BM_RawPqSelect(benchmark::State& s) {
    PGconn* c = pgDb();
    int i = 0;
    for (auto _ : s) {
        std::string id = std::to_string(i++ % kRows);
        const char* v[] = {id.c_str()};
        // The key's parameter gets a fixed type OID; the name's 0 below lets the server infer its
        // type. Both values are sent as text.
        const Oid t[] = {701};
        PGresult* r =
            PQexecParams(c, "select name from box where id = $1", 1, t, v, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(std::string(PQgetvalue(r, 0, 0)));
        PQclear(r);
    }
    rate(s);
}

void BM_RawPqInsert(benchmark::State& s) {
    PGconn* c = pgDb();
    static int next = 3'000'000;
    for (auto _ : s) {
        std::string id = std::to_string(next++);
        const char* v[] = {id.c_str(), "caixa"};
        const Oid t[] = {701, 0};
        PQclear(PQexecParams(c, "insert into box (id, name) values ($1, $2)", 2, t, v, nullptr,
                             nullptr, 0));
    }
    rate(s);
}

// SQLite pairs first, then PostgreSQL, each Query benchmark beside its raw counterpart.
BENCHMARK_CAPTURE(BM_QuerySelect, sqlite, false)->UseRealTime();
BENCHMARK(BM_RawSqliteSelect)->UseRealTime();
BENCHMARK_CAPTURE(BM_QueryInsert, sqlite, false)->UseRealTime();
BENCHMARK(BM_RawSqliteInsert)->UseRealTime();
BENCHMARK_CAPTURE(BM_QuerySelect, postgres, true)->UseRealTime();
BENCHMARK(BM_RawPqSelect)->UseRealTime();
BENCHMARK_CAPTURE(BM_QueryInsert, postgres, true)->UseRealTime();
BENCHMARK(BM_RawPqInsert)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
