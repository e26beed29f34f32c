/*
 * Exercises Query on the kDataBase connection that BackendTest attaches, once for each backend. It
 * covers binding parameters by name in any case, reading typed fields back, walking and locating
 * rows, error reporting, and editing the text with addLine and setSQL. It also covers two threads
 * sharing the connection, and the Oracle-like null ordering and exact division the dialect adds.
 * SessionTest covers case-insensitive connection names, lazy opening through setOpener with a
 * preparation step run once, and clearing the session without closing an adopted handle.
 */
#include "db/query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "backends.h"
#include "db/errors.h"

namespace pa::db {
namespace {

using test::BackendTest;
using ::testing::HasSubstr;

class QueryTest : public BackendTest {
  protected:
    // Every test opens a fresh native handle, so this temp table starts empty. PostgreSQL gets
    // timestamp(3) to keep milliseconds and bytea; SQLite gets date and blob.
    void SetUp() override {
        BackendTest::SetUp();
        Query(kDataBase,
              isPostgres() ? "create temp table box (id numeric, name varchar(40), pieces integer,"
                             " made timestamp(3), day date, photo bytea)"
                           : "create temp table box (id numeric, name varchar(40), pieces integer,"
                             " made date, day date, photo blob)")
            .execSQL();
    }

    void insert(double id, const std::string& name, int pieces, TDateTime made) {
        Query q(kDataBase,
                "insert into box (id, name, pieces, made, day) values (:id, :name, :pieces, "
                ":made, :day)");
        q.param("id").setAsFloat(id);
        q.param("name").setAsString(name);
        q.param("pieces").setAsInteger(pieces);
        q.param("made").setAsDateTime(made);
        q.param("DAY").setAsDate(made);
        EXPECT_EQ(q.execSQL(), 1);
    }
};

TEST_P(QueryTest, BindsByNameAndReadsEveryTypeBack) {
    const TDateTime made = EncodeDateTime({2026, 12, 15, 14, 30, 5, 250});
    insert(1234567.0, "Costela bovina ção", 12, made);

    // :id and :ID are one parameter, so setting "Id" once binds both occurrences.
    Query q(kDataBase, "select ID, name, pieces, made, day from box where id = :id or id = :ID");
    q.param("Id").setAsFloat(1234567.0);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.recordCount(), 1u);
    EXPECT_DOUBLE_EQ(q.fieldByName("id").asFloat(), 1234567.0);
    EXPECT_EQ(q.fieldByName("NAME").asString(), "Costela bovina ção");
    EXPECT_EQ(q.fieldByName("pieces").asInteger(), 12);
    EXPECT_EQ(q.fieldByName("made").type(), FieldType::DateTime);
    EXPECT_NEAR(q.fieldByName("made").asDateTime(), made, 1e-6);
    EXPECT_DOUBLE_EQ(q.fieldByName("day").asDateTime(), DateOf(made));
}

TEST_P(QueryTest, NullAndEmptyParametersBindNull) {
    Query q(kDataBase, "insert into box (id, name) values (:id, :name)");
    q.param("id").setAsFloat(7);
    // An explicit null value of type Text; both the field's isNull and its value's isNull must
    // report it.
    q.param("name").setValue(db::ParamType::Text, Value::null());
    q.execSQL();
    Query r(kDataBase, "select name from box where id = 7");
    r.open();
    EXPECT_TRUE(r.fieldByName("name").isNull());
    EXPECT_TRUE(r.fieldByName("name").value().isNull());
}

TEST_P(QueryTest, WalksLocatesAndReportsEof) {
    // TDateTime values are day numbers, so 46000 + i gives a different day per row.
    for (int i = 1; i <= 3; ++i)
        insert(i, "n" + std::to_string(i), i * 10, 46000 + i);
    Query q(kDataBase, "select id, pieces from box order by id");
    q.open();
    std::vector<int64_t> seen;
    for (q.first(); !q.eof(); q.next())
        seen.push_back(q.fieldByName("pieces").asInteger());
    EXPECT_EQ(seen, (std::vector<int64_t>{10, 20, 30}));
    // locate matches the column name in any case and compares the integer Value 2 with the numeric
    // id. It also moves the current row, so fieldByName then reads row 2; 9.0 is absent and gives
    // false.
    EXPECT_TRUE(q.locate("ID", Value(2)));
    EXPECT_EQ(q.fieldByName("pieces").asInteger(), 20);
    EXPECT_FALSE(q.locate("id", Value(9.0)));
}

// The second query on the same connection shows that a server error leaves the connection usable
// for the next statement.
TEST_P(QueryTest, ServerErrorsReachTheCallerWithTheServersText) {
    Query q(kDataBase, "select * from missing_table_x");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("missing_table_x"));
    }
    // The connection is still usable after the error.
    Query ok(kDataBase, "select 1 as one");
    ok.open();
    EXPECT_EQ(ok.fieldByName("ONE").asInteger(), 1);
}

// Each mistake must throw DatabaseError: an unknown parameter, opening with :id unset, and an
// unknown field.
TEST_P(QueryTest, ParameterMistakesAreErrorsNotNulls) {
    Query q(kDataBase, "select * from box where id = :id");
    EXPECT_THROW(q.param("other"), DatabaseError);
    EXPECT_THROW(q.open(), DatabaseError);  // :id never given a value
    EXPECT_THROW(q.fieldByName("nothing"), DatabaseError);
}

// addLine appends text, and the value already set for :1 must survive the second addLine. The
// string "5" is compared with the numeric id.
TEST_P(QueryTest, AddLineKeepsParametersAlreadyGiven) {
    insert(5, "cinco", 5, 46000);
    Query q(kDataBase);
    q.addLine("SELECT name FROM box WHERE id = :1");
    q.param("1").setAsString("5");
    q.addLine("AND (pieces = 5)");
    q.open();
    EXPECT_EQ(q.fieldByName("name").asString(), "cinco");
}

// Twin and TWIN clash in any case, so findField gives the first, index 1; an unknown name gives an
// empty result. After setSQL and a new open, the look-up follows the new columns.
TEST_P(QueryTest, ColumnsAreFoundByNameInAnyCaseTheFirstOfTwinsWinning) {
    insert(5, "cinco", 5, 46000);
    Query q(kDataBase, "SELECT name, id Twin, pieces TWIN FROM box WHERE id = 5");
    q.open();
    EXPECT_EQ(q.findField("NAME"), 0u);
    EXPECT_EQ(q.findField("twin"), 1u);
    EXPECT_FALSE(q.findField("nothing"));
    q.setSQL("SELECT pieces, name FROM box WHERE id = 5");
    q.open();
    EXPECT_EQ(q.findField("name"), 1u) << "the look-up follows the new result";
}

// Two threads each insert and read back 150 rows on the one shared connection, under ids 0–149 and
// 10000–10149, so the final count is 300. The ASSERT inside the lambda only returns from the
// lambda.
TEST_P(QueryTest, ThreadsSharingTheConnectionNeverInterleave) {
    constexpr int kPerThread = 150;
    auto work = [](int base) {
        for (int i = 0; i < kPerThread; ++i) {
            Query q(kDataBase, "insert into box (id, pieces) values (:id, :p)");
            q.param("id").setAsFloat(base + i);
            q.param("p").setAsInteger(i);
            q.execSQL();
            Query r(kDataBase, "select pieces from box where id = :id");
            r.param("id").setAsFloat(base + i);
            r.open();
            ASSERT_EQ(r.fieldByName("pieces").asInteger(), i);
        }
    };
    std::thread a(work, 0), b(work, 10000);
    a.join();
    b.join();
    Query c(kDataBase, "select count(*) as n from box");
    c.open();
    EXPECT_EQ(c.fieldByName("n").asInteger(), 2 * kPerThread);
}

// Both backends sort Nulls where Oracle does: after every value ascending, before them
// descending, also inside a window's ordering.
TEST_P(QueryTest, NullsSortAsOracleSortsThem) {
    insert(1, "b", 1, 46000);
    insert(2, "a", 2, 46000);
    // Row 3 has null name and pieces. Ascending name gives a(2), b(1), null(3); descending puts
    // the null first: 3, 1, 2. With pieces descending, the null row gets n = 1, hence 3, 2, 1.
    Query(kDataBase, "insert into box (id) values (3)").execSQL();
    const struct {
        const char* sql;
        std::vector<double> ids;
    } casos[] = {
        {"select id from box order by name, id", {2, 1, 3}},
        {"select id from box order by name desc, id", {3, 1, 2}},
        {"select id from box order by name nulls first, id", {3, 2, 1}},
        {"select id from (select id, row_number() over (order by pieces desc) n from box) x "
         "order by n",
         {3, 2, 1}},
    };
    for (const auto& c : casos) {
        Query q(kDataBase, c.sql);
        q.open();
        std::vector<double> ids;
        for (; !q.eof(); q.next())
            ids.push_back(q.field(0).asFloat());
        EXPECT_EQ(ids, c.ids) << c.sql;
    }
}

// With pieces = 5: 5/2 is 2.5, not 2; 50*5/100 is 250/100 = 2.5; 1/86400 is not 0; and -7/2 is
// -3.5, not -3.
TEST_P(QueryTest, DivisionIsExactAsOraclesIs) {
    insert(1, "a", 5, 46000);
    Query q(kDataBase,
            "select pieces / 2 metade, 50 * pieces / 100 fracao, 1 / 86400 segundo, "
            "-7 / 2 negativo from box");
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName("metade").asFloat(), 2.5);
    EXPECT_DOUBLE_EQ(q.fieldByName("fracao").asFloat(), 2.5);
    EXPECT_NEAR(q.fieldByName("segundo").asFloat(), 1.0 / 86400, 1e-12);
    EXPECT_DOUBLE_EQ(q.fieldByName("negativo").asFloat(), -3.5);
}

PA_DB_BOTH_BACKENDS(QueryTest);

class SessionTest : public BackendTest {};

// After clear, the name no longer resolves and the query throws. The native handle must still
// work, showing that clear leaves an adopted handle open.
TEST_P(SessionTest, NamesAreCaseInsensitiveAndAdoptionNeverCloses) {
    Query q("DATA_BASE", "select 2 as two");
    q.open();
    EXPECT_EQ(q.fieldByName("two").asInteger(), 2);
    Session::instance().clear();
    EXPECT_THROW(Query("data_base", "select 1").open(), DatabaseError);
    // The host's handle is still open and working.
    if (isPostgres()) {
        EXPECT_EQ(PQstatus(native_->pg()), CONNECTION_OK);
    } else {
        EXPECT_EQ(sqlite3_exec(native_->sqlite(), "select 1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
}

// The opener runs at the first query after clear, then the second callback, which itself issues a
// Query on kDataBase. The log shows each ran once across two queries.
TEST_P(SessionTest, OwnConnectionIsPreparedBeforeTheFirstStatement) {
    Session::instance().clear();
    std::vector<std::string> log;
    Session::instance().setOpener(
        kDataBase,
        [&] {
            log.push_back("open");
            return native_->adopt();
        },
        [&] {
            log.push_back("after");
            Query(kDataBase, "create temp table prepared (x integer)").execSQL();
        });
    Query q(kDataBase, "select count(*) as n from prepared");
    q.open();
    EXPECT_EQ(q.fieldByName("n").asInteger(), 0);
    Query(kDataBase, "select 1").open();
    EXPECT_EQ(log, (std::vector<std::string>{"open", "after"}));
}

// The preparation's DatabaseError reaches the first query. The connection stays attached, and the
// next query does not reopen it, so opened stays 1.
TEST_P(SessionTest, FailedPreparationReachesTheQueryAndKeepsTheConnection) {
    Session::instance().clear();
    int opened = 0;
    Session::instance().setOpener(
        kDataBase,
        [&] {
            ++opened;
            return native_->adopt();
        },
        [] { Query(kDataBase, "select * from no_such_table_y").open(); });
    EXPECT_THROW(Query(kDataBase, "select 1").open(), DatabaseError);
    EXPECT_TRUE(Session::instance().isAttached(kDataBase));
    Query(kDataBase, "select 1").open();
    EXPECT_EQ(opened, 1);
}

PA_DB_BOTH_BACKENDS(SessionTest);

}  // namespace
}  // namespace pa::db
