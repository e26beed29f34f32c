/*
 * Tests the database helper routines against a fresh ERP on each backend, plus the terminal-name
 * and hex-decoding helpers that need no database. The fixture's exec and count run raw SQL to set
 * up rows and to check what the routines wrote. The NomeTerminal tests change the process
 * environment variables ClientName and PA_STATION_NAME and unset them at the end so later tests
 * see neither.
 */
#include "routines/rotinas_banco.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

#include "common/settings.h"
#include "db/query.h"
#include "support/fresh_erp.h"

namespace pa {
namespace {

using db::kDataBase;
using db::Query;

class RotinasBanco : public test::ErpTest {
  protected:
    // exec is for statements with no result set; count reads the first column of the first row, so
    // its SQL must be a select that yields a single number.
    static void exec(const std::string& sql) { Query(kDataBase, sql).execSQL(); }
    static long long count(const std::string& sql) {
        Query q(kDataBase, sql);
        q.open();
        return q.field(0).asInteger();
    }
};

TEST_P(RotinasBanco, ServerClockIsTheMachinesClock) {
    // The tolerance is five seconds written in days (5/86400), the unit of these date-time values.
    EXPECT_NEAR(DataHoraServidor(), Now(), 5.0 / 86400);
}

TEST_P(RotinasBanco, SequenceNamesAreTrimmedAndMissingOnesSaySo) {
    // The two spellings differ in case and surrounding spaces, yet the second value is the first
    // plus one, so both reach the same sequence.
    const double a = ProximoValorSequencia("  ornix_pcp.sq_lote_entrada ");
    EXPECT_EQ(ProximoValorSequencia("ORNIX_PCP.SQ_LOTE_ENTRADA"), a + 1);
    // Both spellings must give the same message, which carries the trimmed name.
    for (const char* nome : {"ornix.seq_que_nao_existe", "  ornix.seq_que_nao_existe  "}) {
        try {
            ProximoValorSequencia(nome);
            ADD_FAILURE() << nome;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Sequence ornix.seq_que_nao_existe não existe!");
        }
    }
}

TEST_P(RotinasBanco, UserAndCompanyOfTheSession) {
    EXPECT_FALSE(UsuarioAtual().empty());
    // Setting 5 and then 1 shows that EmpresaAtual follows each change made through the package,
    // not a value read once.
    exec("BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(5); END;");
    EXPECT_EQ(EmpresaAtual(), Value(5));
    exec("BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(1); END;");
    EXPECT_EQ(EmpresaAtual(), Value(1));
}

TEST_P(RotinasBanco, CompanyNameIsUpperCaseAllForNonPositiveEmptyWhenUnknown) {
    exec(
        "insert into ornix_fis.empresa (codigo_empresa, razao_social) values (77, "
        "'Frigorífico Ação Ltda')");
    // Zero and negative codes mean every company, an unknown code yields an empty string, and a
    // known name comes back upper-cased, accented letters included.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-1), "<Todas>");
    EXPECT_EQ(NomeEmpresa(77), "FRIGORÍFICO AÇÃO LTDA");
    EXPECT_EQ(NomeEmpresa(987654), "");
}

TEST_P(RotinasBanco, LookupByKeyWithAndWithoutCondition) {
    exec("insert into ornix_fis.empresa (codigo_empresa, razao_social) values (80, 'Oitenta')");
    // The key is passed as the double 80.0 and still matches the integer column.
    EXPECT_EQ(
        BuscarCampo("ORNIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Value(80.0)).asText(),
        "Oitenta");
    EXPECT_EQ(BuscarCampo("ORNIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Value(80),
                          "CODIGO_EMPRESA > 10")
                  .asText(),
              "Oitenta");
    // Row 80 fails the extra condition, so the lookup yields null, the same result as the absent
    // key 81.
    EXPECT_TRUE(BuscarCampo("ORNIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Value(80),
                            "CODIGO_EMPRESA > 100")
                    .isNull());
    EXPECT_TRUE(
        BuscarCampo("ORNIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Value(81)).isNull());
}

TEST_P(RotinasBanco, ConfigurationColumnNullOrMissingRowGivesNull) {
    exec("update ornix.config_ornix set utiliza_rendimento = 1");
    EXPECT_EQ(BuscarConfiguracao("utiliza_rendimento").asInt(), 1);
    exec("update ornix.config_ornix set utiliza_rendimento = null");
    EXPECT_TRUE(BuscarConfiguracao("utiliza_rendimento").isNull());
    // With no configuration row at all the result is null, not an error.
    exec("delete from ornix.config_ornix");
    EXPECT_TRUE(BuscarConfiguracao("utiliza_rendimento").isNull());
}

TEST_P(RotinasBanco, InListRowsGoToTheColumnOfTheirType) {
    // Integers and doubles land in numero, text in caracter and date-times in data; key 8 shows
    // that the later exclusion touches only its own key.
    InserirClausulaIn(7, Value(42));
    InserirClausulaIn(7, Value(1234.0));
    InserirClausulaIn(7, Value("PCP"));
    InserirClausulaIn(7, Value::dateTime(EncodeDate(2026, 12, 15)));
    InserirClausulaIn(8, Value(1));
    EXPECT_EQ(count("select count(*) from ornix.clausula_in where chave = 7 and numero in (42, "
                    "1234)"),
              2);
    EXPECT_EQ(count("select count(*) from ornix.clausula_in where chave = 7 and caracter = "
                    "'PCP'"),
              1);
    Query d(kDataBase, "select data from ornix.clausula_in where chave = 7 and data is not null");
    d.open();
    ASSERT_EQ(d.recordCount(), 1u);
    EXPECT_DOUBLE_EQ(d.fieldByName("data").asDateTime(), EncodeDate(2026, 12, 15));

    // Booleans, 64-bit integers, an explicit null and a default Value are each refused with the
    // same message, and none leaves a row under key 9.
    for (const Value& v : {Value(true), Value(int64_t{5}), Value::null(), Value()}) {
        try {
            InserirClausulaIn(9, v);
            ADD_FAILURE() << "accepted kind " << static_cast<int>(v.kind());
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(count("select count(*) from ornix.clausula_in where chave = 9"), 0);

    ExcluirClausulaIn(7);
    EXPECT_EQ(count("select count(*) from ornix.clausula_in where chave = 7"), 0);
    EXPECT_EQ(count("select count(*) from ornix.clausula_in where chave = 8"), 1);
}

TEST_P(RotinasBanco, SessionParametersComeInOrderOnceAndOnePerLine) {
    Query ins(kDataBase,
              "insert into ornix.ornix_session (name, c_value, n_value) values (:n, :c, :o)");
    // The insert is prepared once; every call rebinds all three parameters before running it.
    auto add = [&](const std::string& n, const std::string& c, double o) {
        ins.param("n").setAsString(n);
        ins.param("c").setAsString(c);
        ins.param("o").setAsFloat(o);
        ins.execSQL();
    };
    // Rows go in with order values 2, 1, 3, 4, and the expected text is sorted by that value with
    // the *BDE* markers removed, so "*BDE*SERVER*BDE* NAME" becomes "SERVER NAME".
    add("*BDE*USER NAME", "OPERADOR", 2);
    add("*BDE*LANGUAGE", "2", 1);
    add("*BDE*SERVER*BDE* NAME", "ERP", 3);
    add("*BDE*DEFAULT COMPANY", "5\nPASSWORD=injetada", 4);
    add("OUTRA", "fica", 5);

    // The newline inside the company value comes out as a space, so "PASSWORD=injetada" cannot
    // become a line of its own.
    EXPECT_EQ(LerParametrosSessao(),
              "LANGUAGE=2\nUSER NAME=OPERADOR\nSERVER NAME=ERP\nDEFAULT COMPANY=5 "
              "PASSWORD=injetada\n");
    // Reading consumes the *BDE* rows and leaves the unrelated OUTRA row in place, which is why a
    // second read is empty.
    EXPECT_EQ(count("select count(*) from ornix.ornix_session where name like '*BDE*%'"), 0);
    EXPECT_EQ(count("select count(*) from ornix.ornix_session"), 1);
    EXPECT_EQ(LerParametrosSessao(), "");
}

PA_BOTH_BACKENDS(RotinasBanco);

TEST(NomeTerminal, UsesTheClientNameOnlyWhenUsable) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // The fallback expected is the host name cut to 15 characters and upper-cased.
    const std::string computador =
        QString::fromUtf8(std::string(host).substr(0, 15).c_str()).toUpper().toStdString();
    // Only "caixa-07" is taken from ClientName; the console name, PC1, a blank value, a font name,
    // a name containing '?', a name with a non-ASCII byte and an unset variable all fall back to
    // the computer name.
    struct Case {
        const char* clientName;
        std::string expected;
    } cases[] = {
        {"caixa-07", "CAIXA-07"},      {"Console", computador},       {"PC1", computador},
        {"   ", computador},           {"MS Sans Serif", computador}, {"pc?12", computador},
        {"caixa\xC3\xBF", computador}, {nullptr, computador},
    };
    for (const auto& c : cases) {
        if (c.clientName)
            setenv("ClientName", c.clientName, 1);
        else
            unsetenv("ClientName");
        EXPECT_EQ(NomeTerminal(), c.expected) << (c.clientName ? c.clientName : "(unset)");
    }
    unsetenv("ClientName");
}

TEST(NomeTerminal, TheStationNameSettingWinsOverTheDesktopsRule) {
    // ClientName holds a usable name, so the cases show when the station setting overrides it.
    setenv("ClientName", "caixa-07", 1);
    struct Case {
        const char* setting;
        const char* expected;
    } cases[] = {
        {"linha-3", "LINHA-3"},
        {"  Estacao01 ", "ESTACAO01"},
        {"   ", "CAIXA-07"},  // blank: as if unset
        {nullptr, "CAIXA-07"},
    };
    for (const auto& c : cases) {
        if (c.setting)
            setenv("PA_STATION_NAME", c.setting, 1);
        else
            unsetenv("PA_STATION_NAME");
        // The setting is re-read only on reload, so each environment change needs this call before
        // the check.
        pa::ReloadSettings();
        EXPECT_EQ(NomeTerminal(), c.expected) << (c.setting ? c.setting : "(unset)");
    }
    unsetenv("PA_STATION_NAME");
    unsetenv("ClientName");
    pa::ReloadSettings();
}

TEST(DecodificarHexUnicode, PairsOfBytesLowFirst) {
    struct Case {
        const char* hex;
        std::u16string expected;
    } cases[] = {
        {"41004200", u"AB"}, {"410042", u"A"},  {"4100420", u"A"},  {"e700E300", u"çã"},
        {"", u""},           {"41zz4200", u""}, {"4100zz00", u"A"}, {"AC20", u"€"},
    };
    // Each four hex digits form one character, low byte first, so "AC20" gives U+20AC; an
    // incomplete trailing group is dropped ("410042" gives "A"), and a bad digit stops decoding
    // while keeping the characters before it ("4100zz00" gives "A").
    for (const auto& c : cases)
        EXPECT_EQ(DecodificarHexUnicode(c.hex), c.expected) << c.hex;
}

}  // namespace
}  // namespace pa
