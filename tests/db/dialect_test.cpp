/*
 * Checks how RenderSql turns Oracle-style SQL text into SQLite and PostgreSQL statements. Named
 * parameters become numbered ones. Oracle functions, sequences, package calls and PL/SQL blocks
 * become plain statements, and one input can yield several statements. A table of cases compares
 * the rendered text for each backend. Separate tests cover parameter naming, the shared per-text
 * results of CachedRendering and CachedParamNames, and the DialectError raised for constructs with
 * no rendering, whose message must quote the construct.
 */
#include "db/dialect.h"

#include <gtest/gtest.h>

#include "db/errors.h"

namespace pa::db {
namespace {

// One input, plus the exact SQL expected for each backend, with one string for each statement the
// input renders into; an empty vector would mean the input renders into nothing.
struct Case {
    const char* oracle;
    std::vector<std::string> sqlite;
    std::vector<std::string> postgres;
};

class DialectRendering : public ::testing::TestWithParam<Case> {};

// Keeps only each statement's SQL text, so the table compares text and ignores the parameter
// lists.
std::vector<std::string> texts(const std::vector<RenderedStatement>& v) {
    std::vector<std::string> out;
    for (const auto& s : v)
        out.push_back(s.sql);
    return out;
}

// The input is streamed with every failure, so a failing row of the table can be told apart from
// the others.
TEST_P(DialectRendering, RendersForEachBackend) {
    const Case& c = GetParam();
    EXPECT_EQ(texts(RenderSql(c.oracle, BackendKind::Sqlite)), c.sqlite) << c.oracle;
    EXPECT_EQ(texts(RenderSql(c.oracle, BackendKind::Postgres)), c.postgres) << c.oracle;
}

// Traced cases: ":id" and ":ID" both become ?1/$1 and ":other" becomes 2, so names match without
// regard to case and a repeat reuses its number. SQLite joins schema, package and routine with
// "__", while PostgreSQL keeps the schema and joins only the package and routine. A bare DELETE
// gains FROM. SQLite alone gets explicit NULLS LAST/FIRST on each order key that lacks one, inside
// windows and subqueries too. It also turns FETCH into LIMIT and drops FOR UPDATE. Both backends
// multiply the left side of "/" by 1.0, but not inside comments.
INSTANTIATE_TEST_SUITE_P(
    Oracle, DialectRendering,
    ::testing::Values(
        Case{"select a from t where id = :id and x = :ID or y = :other",
             {"select a from t where id = ?1 and x = ?1 or y = ?2"},
             {"select a from t where id = $1 and x = $1 or y = $2"}},
        Case{"select SYSDATE \"Data\" from DUAL",
             {"select sysdate() \"Data\" from DUAL"},
             {"select localtimestamp(0) \"Data\" from DUAL"}},
        Case{"select user \"USER\" from dual",
             {"select ora_user() \"USER\" from dual"},
             {"select upper(session_user) \"USER\" from dual"}},
        Case{"SELECT ornix.seq_lote.NEXTVAL SEQUENCIAL FROM DUAL",
             {"SELECT nextval('ornix.seq_lote') SEQUENCIAL FROM DUAL"},
             {"SELECT nextval('ornix.seq_lote') SEQUENCIAL FROM DUAL"}},
        Case{"select ORNIX.PKG_ORNIX.Get_Empresa EMPRESA from dual",
             {"select ornix__pkg_ornix__get_empresa() EMPRESA from dual"},
             {"select ornix.pkg_ornix__get_empresa() EMPRESA from dual"}},
        Case{"select ornix_pcp.peso_bruto_produto(:p) from dual",
             {"select ornix_pcp__peso_bruto_produto(?1) from dual"},
             {"select ornix_pcp.peso_bruto_produto($1) from dual"}},
        Case{"BEGIN ORNIX.SET_NLS_PARAMETERS; END;",
             {"SELECT ornix__set_nls_parameters()"},
             {"SELECT ornix.set_nls_parameters()"}},
        Case{" begin \n   ornix_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
             {"SELECT ornix_ven__pkg_layout_exp__setar_data_utilizacao(?1)"},
             {"SELECT ornix_ven.pkg_layout_exp__setar_data_utilizacao($1)"}},
        Case{"BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(:empresa); ornix.set_nls_parameters; END;",
             {"SELECT ornix__pkg_ornix__set_empresa(?1)", "SELECT ornix__set_nls_parameters()"},
             {"SELECT ornix.pkg_ornix__set_empresa($1)", "SELECT ornix.set_nls_parameters()"}},
        Case{"BEGIN ORNIX_FIS.PKG_CTB.ZERA(:e); DELETE ORNIX_FIS.INCONSISTENCIA; END;",
             {"SELECT ornix_fis__pkg_ctb__zera(?1)", "DELETE FROM ORNIX_FIS.INCONSISTENCIA"},
             {"SELECT ornix_fis.pkg_ctb__zera($1)", "DELETE FROM ORNIX_FIS.INCONSISTENCIA"}},
        Case{"delete ornix.ornix_session where name like '*BDE*%'",
             {"delete FROM ornix.ornix_session where name like '*BDE*%'"},
             {"delete FROM ornix.ornix_session where name like '*BDE*%'"}},
        Case{"DELETE FROM t WHERE CHAVE = :Chave",
             {"DELETE FROM t WHERE CHAVE = ?1"},
             {"DELETE FROM t WHERE CHAVE = $1"}},
        Case{"INSERT INTO ORNIX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
             {"INSERT INTO ORNIX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( ?1 , ?2 )"},
             {"INSERT INTO ORNIX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )"}},
        // Literals, quoted names and comments pass through untouched.
        Case{"select ':x', \"USER\", 'sysdate' -- :y user\nfrom t /* :z */ where a = :a;",
             {"select ':x', \"USER\", 'sysdate' -- :y user\nfrom t /* :z */ where a = ?1"},
             {"select ':x', \"USER\", 'sysdate' -- :y user\nfrom t /* :z */ where a = $1"}},
        Case{"select to_char(sysdate, 'dd/mm/yyyy hh24:mi:ss') from dual",
             {"select to_char(sysdate(), 'dd/mm/yyyy hh24:mi:ss') from dual"},
             {"select to_char(localtimestamp(0), 'dd/mm/yyyy hh24:mi:ss') from dual"}},
        Case{"select t.usuario, o.id from ornix.t t join ornix_pcp.op o on o.id = t.id",
             {"select t.usuario, o.id from ornix.t t join ornix_pcp.op o on o.id = t.id"},
             {"select t.usuario, o.id from ornix.t t join ornix_pcp.op o on o.id = t.id"}},
        // Nulls sort as Oracle sorts them (last ascending, first descending) unless the statement
        // places them itself; PostgreSQL already does.
        Case{"select a from t order by a, b desc, c asc, d nulls first, e desc nulls last",
             {"select a from t order by a NULLS LAST, b desc NULLS FIRST, c asc NULLS LAST, "
              "d nulls first, e desc nulls last"},
             {"select a from t order by a, b desc, c asc, d nulls first, e desc nulls last"}},
        Case{"select row_number() over (partition by x order by nvl(y, 0) desc, z) n,\n"
             "  (select max(v) from u order by w) m from t where s = 'order by q' -- order by r\n"
             "order by t.prioridade /* c */, decode(n, 1, 0, 1)",
             {"select row_number() over (partition by x order by nvl(y, 0) desc NULLS FIRST, z "
              "NULLS LAST) n,\n  (select max(v) from u order by w NULLS LAST) m from t where s = "
              "'order by q' -- order by r\norder by t.prioridade NULLS LAST /* c */, decode(n, "
              "1, 0, 1) NULLS LAST"},
             {"select row_number() over (partition by x order by nvl(y, 0) desc, z) n,\n"
              "  (select max(v) from u order by w) m from t where s = 'order by q' -- order by "
              "r\norder by t.prioridade /* c */, decode(n, 1, 0, 1)"}},
        Case{"select sum(a) over (order by b rows between 1 preceding and current row) s from t "
             "union select c from u order by 1 limit 5",
             {"select sum(a) over (order by b NULLS LAST rows between 1 preceding and current "
              "row) s from t union select c from u order by 1 NULLS LAST limit 5"},
             {"select sum(a) over (order by b rows between 1 preceding and current row) s from t "
              "union select c from u order by 1 limit 5"}},
        // A row limit: Oracle and PostgreSQL write FETCH FIRST, SQLite LIMIT.
        Case{"select a from t union all select b from u order by 1 desc fetch first 500 rows "
             "only",
             {"select a from t union all select b from u order by 1 desc NULLS FIRST LIMIT 500 "},
             {"select a from t union all select b from u order by 1 desc fetch first 500 rows "
              "only"}},
        Case{"select a from t fetch next :n row only",
             {"select a from t LIMIT ?1 "},
             {"select a from t fetch next $1 row only"}},
        // A row lock: SQLite's IMMEDIATE transaction holds the one write lock already.
        Case{"select id from t where id = :id for update",
             {"select id from t where id = ?1 "},
             {"select id from t where id = $1 for update"}},
        Case{"select id from t order by id FOR UPDATE NOWAIT",
             {"select id from t order by id NULLS LAST "},
             {"select id from t order by id FOR UPDATE NOWAIT"}},
        // Oracle's division is exact, also of two integers.
        Case{"select a/b, nvl(q, 0) * t / 100 from t /* / */ where d = to_date('01/02', 'DD/MM')",
             {"select a* 1.0 /b, nvl(q, 0) * t * 1.0 / 100 from t /* / */ where d = "
              "to_date('01/02', 'DD/MM')"},
             {"select a* 1.0 /b, nvl(q, 0) * t * 1.0 / 100 from t /* / */ where d = "
              "to_date('01/02', 'DD/MM')"}},
        Case{"BEGIN INSERT INTO t (a) SELECT b FROM u ORDER BY b; END;",
             {"INSERT INTO t (a) SELECT b FROM u ORDER BY b NULLS LAST"},
             {"INSERT INTO t (a) SELECT b FROM u ORDER BY b"}}));

// SET ROLE renders into no statement on SQLite. On PostgreSQL the IDENTIFIED BY clause is dropped
// together with its :senha parameter, so the statement has no parameters left and the role name
// comes out in lower case.
TEST(Dialect, SetRoleDropsThePasswordAndIsNothingOnSqlite) {
    const char* sql = "SET ROLE ORNIX_USER IDENTIFIED BY :senha";
    EXPECT_TRUE(RenderSql(sql, BackendKind::Sqlite).empty());
    auto pg = RenderSql(sql, BackendKind::Postgres);
    ASSERT_EQ(pg.size(), 1u);
    EXPECT_EQ(pg[0].sql, "SET ROLE ornix_user");
    EXPECT_TRUE(pg[0].params.empty());
}

// Names come back in upper case and in the order they first appear. :B repeats :b, so it is not
// added again. ':c' is inside a literal and is skipped, and :a1 is a name of its own, giving B, A,
// A1.
TEST(Dialect, ParamNamesAreDistinctUpperCaseInOrder) {
    EXPECT_EQ(ParamNames("select :b, :a, ':c', :B from t where x = :a1"),
              (std::vector<std::string>{"B", "A", "A1"}));
}

// CachedRendering hands back a shared result per text and backend. A second call returns an equal
// pointer, its SQL matches an uncached RenderSql, and the two backends get different results.
// CachedParamNames shares its result the same way.
TEST(Dialect, EachTextIsRenderedOnceAndShared) {
    const std::string sql = "select :b from t where a = :a and d = sysdate";
    for (auto kind : {BackendKind::Sqlite, BackendKind::Postgres}) {
        const auto first = CachedRendering(sql, kind);
        EXPECT_EQ(CachedRendering(sql, kind), first) << "the same text rendered again";
        ASSERT_EQ(first->size(), 1u);
        EXPECT_EQ((*first)[0].sql, RenderSql(sql, kind)[0].sql);
    }
    EXPECT_NE(CachedRendering(sql, BackendKind::Sqlite)->front().sql,
              CachedRendering(sql, BackendKind::Postgres)->front().sql);
    EXPECT_EQ(*CachedParamNames(sql), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(CachedParamNames(sql), CachedParamNames(sql));
    // A text that cannot be rendered throws DialectError from the cached path just as it does from
    // RenderSql.
    EXPECT_THROW(CachedRendering("select * from t where rownum = 1", BackendKind::Sqlite),
                 DialectError);
}

// Each construct is refused on both backends. The check only asks that e.what() contain the given
// fragment, so the message must quote the offending text: an outer join (+), ROWNUM, CURRVAL, FOR
// UPDATE OF or WAIT, a PL/SQL assignment or IF, and the blank text, whose message must contain
// "vazio".
TEST(Dialect, RefusesWhatItCannotRenderNamingTheConstruct) {
    struct Bad {
        const char* sql;
        const char* names;
    } cases[] = {
        {"select * from a, b where a.id = b.id(+)", "(+)"},
        {"select * from t where rownum = 1", "ROWNUM"},
        {"select ornix.seq.CURRVAL from dual", "CURRVAL"},
        {"select a from t for update of a", "FOR UPDATE OF"},
        {"select a from t for update wait 5", "FOR UPDATE WAIT"},
        {"BEGIN x := 1; END;", "x := 1"},
        {"BEGIN if x then y; end if; END;", "if x then"},
        {"   ", "vazio"},
    };
    for (const auto& b : cases) {
        for (auto kind : {BackendKind::Sqlite, BackendKind::Postgres}) {
            try {
                RenderSql(b.sql, kind);
                // Reached only when RenderSql returned normally. Any exception other than
                // DialectError escapes the loop and fails the test.
                ADD_FAILURE() << "rendered: " << b.sql;
            } catch (const DialectError& e) {
                EXPECT_NE(std::string(e.what()).find(b.names), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace pa::db
