// The Oracle functions and date arithmetic that the library's SQL relies on give the same
// results on both backends.
#include <gtest/gtest.h>

#include <cmath>

#include "common/datetime.h"

#include "db/errors.h"
#include "tests/erp/erp_test_util.h"
#include "tests/support/fresh_erp.h"

namespace pa::test {
namespace {

class ErpFunctions : public ErpTest {};

struct Case {
    const char* expression;
    const char* expected;  // nullptr: NULL
};

// A fixed moment at half past ten in the morning, so that fractions of a day give exact clock
// times on both backends.
constexpr const char* kStamp = "TO_DATE('15/12/2025 10:30:00', 'DD/MM/YYYY HH24:MI:SS')";

TEST_P(ErpFunctions, GiveTheErpsResults) {
    const std::string stamp = kStamp;
    // Dates count in days. For example, stamp + 1.5 adds 36 hours, from 10:30 to 22:30 on the next
    // day. Stamp minus the previous midnight is 1 day plus 10.5 hours, which is 1 + 10.5/24 =
    // 1.4375. The number masks keep a leading position for the sign, so '000000000' renders 123 as
    // " 000000123".
    const std::vector<std::pair<std::string, const char*>> cases = {
        // dates: arithmetic in days, TRUNC, TO_CHAR masks
        {"TO_CHAR(" + stamp + " + 1.5, 'DD/MM/YYYY HH24:MI:SS')", "16/12/2025 22:30:00"},
        {"TO_CHAR(" + stamp + " - 1, 'DD/MM/YYYY')", "14/12/2025"},
        {"TO_CHAR(TO_DATE('01/03/2024', 'DD/MM/YYYY') - 1, 'DD/MM/YYYY')", "29/02/2024"},
        {"TO_CHAR(" + stamp + " - TO_DATE('14/12/2025', 'DD/MM/YYYY'))", "1.4375"},
        {"TO_CHAR(TRUNC(" + stamp + "), 'DD/MM/YYYY HH24:MI:SS')", "15/12/2025 00:00:00"},
        {"TO_CHAR(TRUNC(" + stamp + ", 'MM'), 'DD/MM/YYYY')", "01/12/2025"},
        {"TO_CHAR(TRUNC(" + stamp + ", 'YYYY'), 'DD/MM/YYYY')", "01/01/2025"},
        {"TO_CHAR(" + stamp + ", 'HH24:MI')", "10:30"},
        {"TO_CHAR(" + stamp + ", 'YYYY')", "2025"},
        {"TO_CHAR(" + stamp + ", 'MM')", "12"},
        {"TO_CHAR(" + stamp + ", 'DD')", "15"},
        {"TO_CHAR(" + stamp + " + 0.5, 'HH24:MI:SS')", "22:30:00"},
        {"CASE WHEN " + stamp + " < " + stamp + " + 1 THEN 'sim' ELSE 'nao' END", "sim"},
        {"TO_CHAR(SYSDATE - SYSDATE)", "0"},
        {"CASE WHEN TRUNC(SYSDATE) <= SYSDATE AND SYSDATE < TRUNC(SYSDATE) + 1 THEN 'sim' END",
         "sim"},
        // numbers
        {"TO_CHAR(123, '000000000')", " 000000123"},
        {"TO_CHAR(12.5, '990.00')", "  12.50"},
        {"TO_CHAR(-0.5, '990.00')", "  -0.50"},
        {"TO_CHAR(1234.5, '9G999D99')", " 1,234.50"},
        {"TO_CHAR(12345, '999')", " ###"},
        {"TO_CHAR(0.5)", "0.5"},
        {"TO_CHAR(TRUNC(-1.57, 1))", "-1.5"},
        {"TO_CHAR(TRUNC(7.9))", "7"},
        {"TO_CHAR(ROUND(2.675, 2))", "2.68"},
        {"TO_CHAR(ROUND(-2.5))", "-3"},
        {"TO_CHAR(ROUND(1234.5, -2))", "1200"},
        {"TO_CHAR(MOD(-7, 3))", "-1"},
        {"TO_CHAR(MOD(7, 0))", "7"},
        {"TO_CHAR(ABS(-4))", "4"},
        {"TO_CHAR(TO_NUMBER('12.5') * 2)", "25"},
        {"TO_CHAR(GREATEST(3, 7, 5))", "7"},
        {"TO_CHAR(LEAST(3, 7, 5))", "3"},
        // texts
        {"LPAD('7', 3, '0')", "007"},
        {"LPAD('abcdef', 3)", "abc"},
        {"RPAD('ab', 4, '*')", "ab**"},
        {"SUBSTR('abcdef', 0, 2)", "ab"},
        {"SUBSTR('abcdef', -2)", "ef"},
        {"SUBSTR('ação', 2, 2)", "çã"},
        {"TO_CHAR(INSTR('abcabc', 'c', 1, 2))", "6"},
        {"TO_CHAR(INSTR('abcabc', 'b', -1))", "5"},
        {"TO_CHAR(INSTR('abc', 'z'))", "0"},
        {"UPPER('ação')", "AÇÃO"},
        {"LOWER('AÇÃO')", "ação"},
        {"TRIM('  x  ')", "x"},
        {"LTRIM('xxa', 'x')", "a"},
        {"RTRIM('a  ')", "a"},
        {"TO_CHAR(LENGTH('ação'))", "4"},
        // NULL handling
        {"NVL(NULL, 'x')", "x"},
        {"NVL('a', 'x')", "a"},
        {"TO_CHAR(NVL(CAST(NULL AS NUMERIC), CAST(2.5 AS NUMERIC)))", "2.5"},
        {"TO_CHAR(NVL(CAST(4 AS NUMERIC), CAST(2.5 AS NUMERIC)))", "4"},
        {"NVL2(NULL, 'a', 'b')", "b"},
        {"NVL2('z', 'a', 'b')", "a"},
        {"COALESCE(NULL, NULL, 'c')", "c"},
        {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
        {"DECODE(9, 1, 'um', 'outro')", "outro"},
        {"DECODE(9, 1, 'um')", nullptr},
        {"(SELECT DECODE(data_coleta_amostra, NULL, 'nulo', 'outro') FROM ornix_pcp.pre_etiqueta "
         "WHERE id_pre_etiqueta = 1234501)",
         "nulo"},
        {"TO_CHAR(DECODE(TRUNC(SYSDATE), NULL, 1, 0))", "0"},
    };
    // Each expression runs as "SELECT <expression> R FROM DUAL", and its value is compared as
    // text. SCOPED_TRACE names the failing expression, and ASSERT_NO_THROW stops the test at the
    // first expression that throws.
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        pa::Value v;
        ASSERT_NO_THROW(v = Scalar("SELECT " + expression + " R FROM DUAL"));
        // A nullptr expectation means NULL; the check accepts either a null value or empty text.
        if (expected)
            EXPECT_EQ(v.asText(), expected);
        else
            EXPECT_TRUE(v.isNullOrEmpty()) << v.asText();
    }
}

// Each text must raise a DatabaseError rather than yield a value: a number with a trailing letter,
// a day that does not exist in February, and a word where a date belongs.
TEST_P(ErpFunctions, RejectTextsThatAreNoNumberOrDate) {
    for (const char* expression : {"TO_NUMBER('12x')", "TO_DATE('31/02/2025', 'DD/MM/YYYY')",
                                   "TO_DATE('amanhã', 'DD/MM/YYYY')"}) {
        SCOPED_TRACE(expression);
        EXPECT_THROW(Scalar(std::string("SELECT ") + expression + " R FROM DUAL"),
                     pa::db::DatabaseError);
    }
}

TEST_P(ErpFunctions, SysdateIsTheServersTimeToTheSecond) {
    // SYSDATE comes back as a day count, so the tolerance of 5.0 / 86400 is five seconds against
    // the local clock.
    const double server = Scalar("select SYSDATE \"Data\" from DUAL").asDateTime();
    const double local = pa::Now();
    EXPECT_NEAR(server, local, 5.0 / 86400);
    // Multiplied by 86400 the value is in seconds, and it must lie within a millisecond of a whole
    // second, so the server's time carries no fraction of a second.
    EXPECT_NEAR(server * 86400, std::round(server * 86400), 1e-3);
}

PA_BOTH_BACKENDS(ErpFunctions);

}  // namespace
}  // namespace pa::test
