// The ERP's server-side routines, sequences and session tables answer as the library needs.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "db/errors.h"
#include "db/session.h"
#include "erp/erp.h"
#include "tests/erp/erp_test_util.h"
#include "tests/support/fresh_erp.h"

#include <sqlite3.h>

namespace pa::test {
namespace {

// The second session lets tests compare what two connections see. On SQLite the fixture owns the
// raw handle it adopts. On PostgreSQL the connection is handed straight to Session.
class ErpRoutines : public ErpTest {
  protected:
    // A second database session on the same ERP, attached as "Outra".
    void attachSecondSession() {
        if (GetParam() == pa::db::BackendKind::Sqlite) {
            second_ = erp::OpenSqlite(erp_->location());
            pa::db::Session::instance().attach("Outra", pa::db::AdoptSqlite(second_));
        } else {
            pa::db::Session::instance().attach("Outra", pa::db::OpenPostgres(erp_->location()));
        }
    }
    // The raw SQLite handle is closed only after ErpTest::TearDown, so the handle adopted as
    // "Outra" outlives the base teardown.
    void TearDown() override {
        ErpTest::TearDown();
        if (second_)
            sqlite3_close(second_);
    }
    sqlite3* second_ = nullptr;
};

// Oracle-style NEXTVAL ... FROM DUAL must work on both backends. Consecutive calls differ by
// exactly 1, and a sequence never used before starts at 1.
TEST_P(ErpRoutines, SequencesHandOutIncreasingValues) {
    const auto next = [] {
        return Scalar("SELECT ORNIX_PCP.SQ_LOTE_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL").asDouble();
    };
    const double first = next();
    EXPECT_EQ(next(), first + 1);
    EXPECT_EQ(Scalar("select ornix_pcp.sq_producao_automatica.nextval id from dual").asDouble(), 1);
    try {
        Scalar("SELECT ORNIX_PCP.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL");
        FAIL() << "a missing sequence gave a value";
    } catch (const pa::db::DatabaseError& e) {
        // The statement spells the sequence in upper case, but the error must name it in lower
        // case.
        EXPECT_NE(std::string(e.what()).find("sq_nao_existe"), std::string::npos) << e.what();
    }
}

// The company belongs to each session. It starts at the configured default 1, and SET_EMPRESA
// changes it for the calling session only. The second session opened afterwards still reads 1.
TEST_P(ErpRoutines, CompanyBelongsToTheSession) {
    const char* kGet = "select ORNIX.PKG_ORNIX.Get_Empresa EMPRESA from dual";
    EXPECT_EQ(Scalar(kGet).asInt(), 1) << "the configured default company";
    // 7.0 is a double, so BindAll binds it with setAsFloat.
    Exec("BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(:empresa); END;", {{"empresa", 7.0}});
    EXPECT_EQ(Scalar(kGet).asInt(), 7);
    attachSecondSession();
    EXPECT_EQ(Scalar(kGet, {}, "Outra").asInt(), 1) << "another session keeps its own company";
    // Resetting the session's NLS parameters must leave the chosen company (7) in place.
    Exec("BEGIN ORNIX.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(Scalar(kGet).asInt(), 7);
}

// Raw errors from Oracle, PostgreSQL and SQLite wordings map to the same Portuguese messages. A
// message the routine does not recognise comes back trimmed of its surrounding blanks.
TEST_P(ErpRoutines, ErrorMessagesAreTranslated) {
    const char* kTranslate = "select ornix.pkg_erro.mensagem_erro(:1) mensagem from dual";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ORA-00001: unique constraint (ORNIX.PK) violated", "Registro já cadastrado"},
        {"ERROR: duplicate key value violates unique constraint \"x\"", "Registro já cadastrado"},
        {"UNIQUE constraint failed: lote_entrada.id", "Registro já cadastrado"},
        {"null value in column \"x\" violates not-null constraint", "Campo obrigatório"},
        {"ORA-01722: número inválido: '12x'", "Número inválido."},
        {"  Falha própria da rotina  ", "Falha própria da rotina"},
    };
    for (const auto& [raw, shown] : cases) {
        SCOPED_TRACE(raw);
        // rfind(shown, 0) can only return 0 when the translation starts with shown, so this checks
        // for a prefix and allows extra detail after it.
        EXPECT_EQ(Scalar(kTranslate, {{"1", raw}}).asText().rfind(shown, 0), 0u);
    }
    // This backend's own message for a duplicate key is recognised.
    const char* kInsert =
        "insert into ornix_fis.empresa (codigo_empresa, razao_social) "
        "values (:c, 'Duplicada')";
    // raw stays empty if the insert succeeds, and the ASSERT below then stops the test.
    std::string raw;
    try {
        // Company 1 already exists as the configured default, so this insert hits the backend's
        // own duplicate-key error.
        Exec(kInsert, {{"c", 1.0}});
    } catch (const pa::db::DatabaseError& e) {
        raw = e.what();
    }
    ASSERT_FALSE(raw.empty()) << "a duplicate company was accepted";
    EXPECT_EQ(Scalar(kTranslate, {{"1", raw}}).asText(),
              "Registro já cadastrado: a chave informada já existe.");
}

TEST_P(ErpRoutines, GrossWeightOfAProduct) {
    // Demo product 1001: box 0.8 kg + outer wrapping 0.05 kg per box, 0.02 kg per piece.
    const char* kWeight =
        "select ornix_ven.peso_bruto_produto(:p, :liquido, :pecas, :caixas, :tara) peso from dual";
    struct Case {
        double product, net, pieces, boxes, orderTare;
        double expected;
    };
    // Worked from the comment above. With no net weight, 4 pieces and 1 box: 0.8 + 0.05 + 4 × 0.02
    // = 0.93. With net 10 and order tare 0.2: 10 + 0.93 + 0.2 = 11.13. With 2 boxes and no pieces:
    // 2 × (0.8 + 0.05) = 1.7.
    for (const auto& c : {Case{1001, 0, 4, 1, 0, 0.93}, Case{1001, 10, 4, 1, 0.2, 11.13},
                          Case{1001, 0, 0, 2, 0, 1.7}, Case{1003, 15, 1, 1, 0, 16.0}}) {
        SCOPED_TRACE(c.product);
        EXPECT_NEAR(Scalar(kWeight, {{"p", c.product},
                                     {"liquido", c.net},
                                     {"pecas", c.pieces},
                                     {"caixas", c.boxes},
                                     {"tara", c.orderTare}})
                        .asDouble(),
                    c.expected, 1e-9);
    }
    // A product the ERP does not know (999) yields Null rather than a weight.
    EXPECT_TRUE(
        Scalar(kWeight,
               {{"p", 999.0}, {"liquido", 0.0}, {"pecas", 1.0}, {"caixas", 1.0}, {"tara", 0.0}})
            .isNullOrEmpty());
}

// The mask's tokens AAAA/AA, MM, DD, PRODUTO and LOTE are replaced in place, and the lot is
// zero-padded to three digits (7 becomes "007"). A Null mask falls back to YYYYMMDD-PRODUTO-LOTE.
TEST_P(ErpRoutines, LotLabelTextFollowsTheDestinationsMask) {
    const char* kEtiqueta =
        "select ornix_pcp.pkg_lote_separacao.etiqueta_lote(to_date('05/03/2026', 'DD/MM/YYYY'), "
        ":produto, :lote, :mascara) etiqueta from dual";
    const struct {
        pa::Value mascara;
        const char* esperado;
    } casos[] = {
        {pa::Value::null(), "20260305-123456-007"},
        {pa::Value("AAMMDD-PRODUTO-LOTE"), "260305-123456-007"},
        {pa::Value("LOTE/DD.MM.AA PRODUTO"), "007/05.03.26 123456"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Scalar(kEtiqueta, {{"produto", 123456.0}, {"lote", 7.0}, {"mascara", c.mascara}})
                      .asText(),
                  c.esperado);
}

// Each order yields two values: its state as text, and the situation code of its history. Orders
// 101 and 201 start as "Iniciada" with codes 'S' and 'A'.
TEST_P(ErpRoutines, OrderStateFollowsItsLatestWorkPeriod) {
    const auto state = [](double order) {
        return std::pair{
            Scalar("select ORNIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(:o) s "
                   "from dual",
                   {{"o", order}})
                .asText(),
            Scalar("select ORNIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(:o) s "
                   "from dual",
                   {{"o", order}})
                .asText()};
    };
    EXPECT_EQ(state(101), (std::pair<std::string, std::string>{"Iniciada", "S"}));
    EXPECT_EQ(state(201), (std::pair<std::string, std::string>{"Iniciada", "A"}));
    // The new period starts an hour after now, which makes it the latest. Order 101 then reads as
    // stopped ('P'), even though the earlier period is still recorded.
    Exec(
        "insert into ornix_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, "
        "data_inicio, situacao) values (50, 101, SYSDATE + 1 / 24, 'P')");
    EXPECT_EQ(state(101), (std::pair<std::string, std::string>{"Parada", "P"}));
    Exec(
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao) "
        "values (900, 1, 'A')");
    // An order with no work period is "Não Iniciada" and has an empty history code.
    EXPECT_EQ(state(900), (std::pair<std::string, std::string>{"Não Iniciada", ""}));
    Exec("update ornix_pcp.tabela_pcp set situacao = 'C' where id_tabela_pcp = 101");
    // A concluded order ('C') reports "Concluída" whatever its latest period says.
    EXPECT_EQ(state(101).first, "Concluída");
}

TEST_P(ErpRoutines, OrderVisibilityFollowsTheLinesCurrentShift) {
    // nvl(..., 1) counts a Null answer as visible, so the first three cases pass on 1 whether the
    // routine returns 1 or Null.
    const char* kVisible =
        "select nvl(ornix_pcp.pkg_linha_producao.visualizaOpTurno(:o, :l, 'I'), 1) v from dual";
    EXPECT_EQ(Scalar(kVisible, {{"o", 101.0}, {"l", 1.0}}).asInt(), 1) << "whole-day shift";
    EXPECT_EQ(Scalar(kVisible, {{"o", 102.0}, {"l", 1.0}}).asInt(), 1) << "order without shift";
    EXPECT_EQ(Scalar(kVisible, {{"o", 201.0}, {"l", 2.0}}).asInt(), 1) << "line without shifts";
    // A shift that starts two hours from now (local time, as the server's clock) is not current.
    const std::time_t now = std::time(nullptr);
    std::tm start{}, end{};
    // A shift starting two hours ahead and lasting one hour is never the current one. Near
    // midnight it wraps, for example 23:10 gives 01:10–02:10, and it still excludes now.
    const std::time_t later = now + 2 * 3600, latest = now + 3 * 3600;
    localtime_r(&later, &start);
    localtime_r(&latest, &end);
    // Six bytes hold "HH:MM" plus its terminating NUL.
    char from[6], to[6];
    std::strftime(from, sizeof from, "%H:%M", &start);
    std::strftime(to, sizeof to, "%H:%M", &end);
    Exec(
        "insert into ornix_pcp.turno_linha_producao (id_turno, id_linha_producao, descricao, "
        "hora_inicio, hora_fim) values (2, 1, 'Mais tarde', :de, :ate)",
        {{"de", from}, {"ate", to}});
    Exec("update ornix_pcp.tabela_pcp set id_turno = 2 where id_tabela_pcp = 101");
    EXPECT_EQ(Scalar(kVisible, {{"o", 101.0}, {"l", 1.0}}).asInt(), 0);
}

// The blank-padded, multi-line BEGIN ... END block must be accepted as it is. The stamped use date
// must land within one minute (1/1440 of a day) of SYSDATE.
TEST_P(ErpRoutines, ProceduresRecordTheirChanges) {
    Exec(" begin \n   ornix_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
         {{"id_layout_exp", 1.0}});
    EXPECT_NEAR(Scalar("select SYSDATE - data_utilizacao d from ornix_ven.layout_exp "
                       "where id_layout_exp = 1")
                    .asDouble(),
                0.0, 1.0 / 1440);
    Exec(
        "BEGIN ornix_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca("
        ":p_id_parametro_balanca_item, :p_porta); END;",
        {{"p_id_parametro_balanca_item", 1.0}, {"p_porta", " com7 "}});
    // The stored port is trimmed and upper-cased, so " com7 " is kept as "COM7".
    EXPECT_EQ(Scalar("select porta from ornix_pcp.parametro_balanca_item "
                     "where id_parametro_balanca_item = 1")
                  .asText(),
              "COM7");
}

// The ERP keeps each item's produced quantity as entry lots come, go and change: the count of
// its recorded boxes for a units item (1011, 3011), their weight for a weight item (1021), the
// same figure the sum over the item's entry lots gives.
TEST_P(ErpRoutines, ProducedQuantityFollowsTheEntryLots) {
    // The 1 reports that the ERP itself maintains quantidade_produzida; the steps below then check
    // it.
    EXPECT_EQ(Scalar("select ornix_pcp.pkg_item_tabela_pcp.mantem_quantidade_produzida m "
                     "from dual")
                  .asInt(),
              1);
    // The weight is spliced in as SQL text, so "null" inserts a NULL weight. A NULL weight adds
    // nothing to the item's sum.
    const auto insert = [](int id, int item, const char* peso, int producao) {
        Exec(
            "insert into ornix_pcp.lote_entrada (id_lote_entrada, id_item_tabela_pcp, peso, "
            "producao) values (" +
            std::to_string(id) + ", " + std::to_string(item) + ", " + peso + ", " +
            std::to_string(producao) + ")");
    };
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"boxes recorded",
         [&] {
             insert(1, 1011, "18.93", 1);
             insert(2, 1011, "19.1", 1);
             insert(3, 1011, "18.5", 0);  // not a production box
             insert(4, 1021, "10.2", 1);
             insert(5, 1021, "0.805", 1);
             insert(6, 1021, "null", 1);
         }},
        {"a box undone",
         [] { Exec("delete from ornix_pcp.lote_entrada where id_lote_entrada in (2, 5)"); }},
        {"a weight changed",
         [] { Exec("update ornix_pcp.lote_entrada set peso = 9.7 where id_lote_entrada = 4"); }},
        {"a box moved to another item",
         [] {
             Exec(
                 "update ornix_pcp.lote_entrada set id_item_tabela_pcp = 3011 "
                 "where id_lote_entrada = 1");
         }},
        {"production switched",
         [] {
             Exec(
                 "update ornix_pcp.lote_entrada set producao = 1 - producao "
                 "where id_lote_entrada in (1, 3)");
         }},
        {"an item's unit changed",
         [] {
             Exec(
                 "update ornix_pcp.item_tabela_pcp set tipo_unidade_medida = 'K' "
                 "where id_item_tabela_pcp = 1011");
         }},
    };
    // This recomputes each figure independently of the ERP. A Null unit counts as 'U'. The
    // producao = 1 filter sits in the ON clause, so an item with no production lot still yields a
    // row, with 0.
    const char* kFigures =
        "select i.id_item_tabela_pcp, i.quantidade_produzida mantida, "
        "case when nvl(i.tipo_unidade_medida, 'U') = 'U' then count(le.id_lote_entrada) "
        "else nvl(sum(le.peso), 0) end somada "
        "from ornix_pcp.item_tabela_pcp i left join ornix_pcp.lote_entrada le "
        "on le.id_item_tabela_pcp = i.id_item_tabela_pcp and le.producao = 1 "
        "where i.id_item_tabela_pcp in (1011, 1021, 3011) "
        "group by i.id_item_tabela_pcp, i.quantidade_produzida, i.tipo_unidade_medida "
        "order by i.id_item_tabela_pcp";
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        pa::db::Query q(pa::db::kDataBase, kFigures);
        q.open();
        // Because of the LEFT JOIN, all three items are listed at every step, including those left
        // with no production lot.
        ASSERT_EQ(q.recordCount(), 3u);
        for (; !q.eof(); q.next())
            EXPECT_NEAR(q.fieldByName("mantida").asFloat(), q.fieldByName("somada").asFloat(), 1e-9)
                << "item " << q.fieldByName("id_item_tabela_pcp").asFloat();
    }
    // After the last step 1011 is measured by weight and only lot 3 is a production box, so its
    // figure is that lot's 18.5.
    EXPECT_NEAR(Scalar("select quantidade_produzida from ornix_pcp.item_tabela_pcp "
                       "where id_item_tabela_pcp = 1011")
                    .asDouble(),
                18.5, 1e-9)
        << "box 3 alone, by weight";
}

TEST_P(ErpRoutines, AccountingInconsistenciesAreRecordedAndCleared) {
    Exec(
        "insert into ornix_fis.inconsistencia_contabil_pendente (codigo_empresa, data, chave, "
        "especie, documento, descricao_erro) values (1, SYSDATE, '42', 'NF', '123', 'Sem conta')");
    // The pending row, described as "Sem conta", must appear in inconsistencia_contabilizacao
    // after this call.
    Exec("BEGIN  ORNIX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(Scalar("select count(*) n from ornix_fis.inconsistencia_contabilizacao "
                     "where descricao_erro = 'Sem conta'")
                  .asInt(),
              1);
    // After the clearing call the pending table must hold no rows.
    Exec("BEGIN  ORNIX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;END;");
    EXPECT_EQ(Scalar("select count(*) n from ornix_fis.inconsistencia_contabil_pendente").asInt(),
              0);
}

// One text parameter is converted to the type of the column it lands in. "000000123" becomes the
// number 123, "15/12/2025" is read as DD/MM/YYYY, and in CARACTER the leading zeros survive. 9 is
// an integer, so it is bound with setAsInteger.
TEST_P(ErpRoutines, InListTextLandsConvertedInItsColumn) {
    const auto insert = [](const char* column, const char* text) {
        Exec(std::string("INSERT INTO ORNIX.CLAUSULA_IN ( CHAVE , \n") + column +
                 " ) \nVALUES ( :CHAVE , :DADOS )",
             {{"CHAVE", 9}, {"DADOS", text}});
    };
    insert("NUMERO", "000000123");
    insert("DATA", "15/12/2025");
    insert("CARACTER", "000000124");
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.tabela_pcp t where t.id_tabela_pcp + 22 "
                     "in (select numero from ornix.clausula_in where chave = 9)")
                  .asInt(),
              1)
        << "order 101 + 22 = 123";
    EXPECT_EQ(Scalar("select to_char(data, 'DD/MM/YYYY') d from ornix.clausula_in "
                     "where chave = 9 and data is not null")
                  .asText(),
              "15/12/2025");
    EXPECT_EQ(Scalar("select caracter from ornix.clausula_in where chave = 9 and caracter is "
                     "not null")
                  .asText(),
              "000000124");
    // Text that is not a number, and a date that does not exist (31 February), are refused with
    // DatabaseError.
    EXPECT_THROW(insert("NUMERO", "12x"), pa::db::DatabaseError);
    EXPECT_THROW(insert("DATA", "31/02/2025"), pa::db::DatabaseError);
    // The Oracle-style DELETE without FROM removes exactly 3 rows, which shows the two refused
    // inserts left nothing behind.
    EXPECT_EQ(Exec("DELETE ORNIX.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 9}}), 3);
    EXPECT_EQ(Scalar("select count(*) n from ornix.clausula_in").asInt(), 0);
}

// The pre-label, the date and the order id arrive as texts and are converted to the columns'
// types. origem_automatica is not in the insert, yet must read 1.
TEST_P(ErpRoutines, ProductionRecordTakesTextsAndMarksItselfAutomatic) {
    // The error path binds the pre-label and the production date as texts.
    Exec(
        "insert into ornix_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
        "id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, usuario_criacao, "
        "string_plc, mensagem_erro, id_tabela_pcp) values (:id_producao_automatica, "
        ":id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao, SYSDATE, USER, "
        ":string_plc, :mensagem_erro, :id_tabela_pcp)",
        {{"id_producao_automatica", 1.0},
         {"id_linha_producao", 1.0},
         {"id_pre_etiqueta", "1234501"},
         {"id_lote_entrada", pa::Value::null()},
         {"data_producao", "15/12/2025"},
         {"string_plc", "0001234560001234501R1R04%18000g"},
         {"mensagem_erro", "ERROR_0008: Peso abaixo do permitido"},
         {"id_tabela_pcp", "101"}});
    pa::db::Query q(pa::db::kDataBase,
                    "select id_pre_etiqueta, to_char(data_producao, 'DD/MM/YYYY') dia, "
                    "origem_automatica, usuario_criacao from ornix_pcp.producao_automatica");
    q.open();
    ASSERT_EQ(q.recordCount(), 1u);
    EXPECT_EQ(q.fieldByName("id_pre_etiqueta").asFloat(), 1234501);
    EXPECT_EQ(q.fieldByName("dia").asString(), "15/12/2025");
    EXPECT_EQ(q.fieldByName("origem_automatica").asInteger(), 1);
    // usuario_criacao must equal what USER reports for this session.
    EXPECT_EQ(q.fieldByName("usuario_criacao").asString(),
              Scalar("select user \"USER\" from dual").asText());
}

// The host's '*BDE*' parameter row is inserted on the default session and then queried from
// "Outra".
TEST_P(ErpRoutines, SessionParametersAreConsumedByTheLibrary) {
    Exec(
        "insert into ornix.ornix_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', "
        "1)");
    attachSecondSession();
    pa::db::Query q("Outra",
                    "select * from ornix.ornix_session where name like '*BDE*%' "
                    "order by n_value");
    q.open();
    // Only PostgreSQL asserts that the rows are private to a session. On SQLite the query runs,
    // but nothing is checked about what it returns.
    if (GetParam() == pa::db::BackendKind::Postgres)
        EXPECT_TRUE(q.isEmpty()) << "another session sees the host's parameters";
    // The delete runs on the default session and must remove exactly the one row inserted above.
    EXPECT_EQ(Exec("delete ornix.ornix_session where name like '*BDE*%'"), 1);
}

TEST_P(ErpRoutines, UserSeesThePermittedCompanies) {
    const std::string user = Scalar("select user \"USER\" from dual").asText();
    EXPECT_FALSE(user.empty());
    // The EXISTS subquery is not tied to l, so this counts every line of the permitted companies
    // (3) provided the user has any line at all.
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.linha_producao l where l.codigo_empresa in "
                     "(select codigo_empresa from ornix.empresas_permitidas) and exists (select 1 "
                     "from ornix_pcp.usuario_linha_producao u where u.usuario = TRIM(USER))")
                  .asInt(),
              3);
}

PA_BOTH_BACKENDS(ErpRoutines);

// On PostgreSQL the IN-list rows of one session are invisible to every other session.
class ErpSessionPrivacy : public ErpTest {};

// Each session inserts one row under the same key 9 and sees only its own row. A delete in "Outra"
// removes 1 row, its own, and leaves this session's 101 untouched.
TEST_P(ErpSessionPrivacy, InListRowsArePrivateToTheSession) {
    pa::db::Session::instance().attach("Outra", pa::db::OpenPostgres(erp_->location()));
    const auto insert = [](const std::string& db, const char* value) {
        Exec("INSERT INTO ORNIX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
             {{"CHAVE", 9}, {"DADOS", value}}, db);
    };
    insert(pa::db::kDataBase, "101");
    insert("Outra", "201");
    const char* kList = "select numero from ornix.clausula_in where chave = 9";
    EXPECT_EQ(Scalar(kList).asInt(), 101);
    EXPECT_EQ(Scalar(kList, {}, "Outra").asInt(), 201);
    EXPECT_EQ(Exec("DELETE ORNIX.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 9}}, "Outra"), 1);
    EXPECT_EQ(Scalar(kList).asInt(), 101) << "the other session's delete left this list alone";
}

// Only PostgreSQL is instantiated, so only that backend is held to session privacy.
INSTANTIATE_TEST_SUITE_P(Db, ErpSessionPrivacy, ::testing::Values(pa::db::BackendKind::Postgres),
                         BackendName);

// On PostgreSQL the ERP's functions carry no search_path of their own (a SET clause keeps the
// planner from inlining them and costs a save and restore of the setting at every call): they
// answer alike whatever the caller's search_path.
class ErpPostgresRoutines : public ErpTest {};

TEST_P(ErpPostgresRoutines, FunctionsQualifyTheirNamesAndAreInlinedOrKeepTheirPlans) {
    // proconfig is non-null exactly when a function has its own SET clause, so 0 means no ornix
    // function pins a search_path.
    EXPECT_EQ(Scalar("select count(*) n from pg_catalog.pg_proc p join pg_catalog.pg_namespace s "
                     "on s.oid = p.pronamespace where s.nspname like 'ornix%' and p.proconfig "
                     "is not null")
                  .asInt(),
              0);
    // A function that reads a table is planned once per session (PL/pgSQL), one that reads
    // none is inlined by the planner (SQL).
    const char* kLanguage =
        "select l.lanname from pg_catalog.pg_proc p join pg_catalog.pg_language l "
        "on l.oid = p.prolang where p.oid = cast(:f as regproc)";
    for (const auto& [function, language] : std::vector<std::pair<const char*, const char*>>{
             {"ornix_pcp.pkg_linha_producao__visualizaopturno", "plpgsql"},
             {"ornix_ven.peso_bruto_produto", "plpgsql"},
             {"ornix.sessao_atual", "plpgsql"},
             {"ornix_pcp.pkg_conta_corrente_lote__incluir", "plpgsql"},
             {"ornix_pcp.pkg_lote_separacao__etiqueta_lote", "sql"}})
        EXPECT_EQ(Scalar(kLanguage, {{"f", function}}).asText(), language) << function;
    // From here on, only pg_catalog resolves unqualified names in this session. Every call below
    // must therefore qualify its names inside the function to answer as before.
    Exec("SET search_path = pg_catalog");
    // These give the same answers as the package-style calls in ErpRoutines: label
    // "20260305-123456-007", weight 11.13, visibility 1 and the "Número inválido." prefix.
    EXPECT_EQ(Scalar("select ornix_pcp.pkg_lote_separacao__etiqueta_lote("
                     "'2026-03-05'::timestamp, 123456, 7, null) e")
                  .asText(),
              "20260305-123456-007");
    EXPECT_NEAR(Scalar("select ornix_ven.peso_bruto_produto(1001, 10, 4, 1, 0.2) p").asDouble(),
                11.13, 1e-9);
    EXPECT_EQ(
        Scalar("select ornix_pcp.pkg_linha_producao__visualizaopturno(101, 1, 'I') v").asInt(), 1);
    EXPECT_EQ(Scalar("select ornix.pkg_erro__mensagem_erro('ORA-01722: x') m")
                  .asText()
                  .rfind("Número inválido.", 0),
              0u);
    // The inclusion must record its creator as upper(session_user), even under this bare
    // search_path.
    Exec(
        "select ornix_pcp.pkg_conta_corrente_lote__incluir(1, null, null, null, null, null, "
        "1001, 1, '1', '2026-03-05'::timestamp, 1, 1, 1, 'P', null, 'S', 1)");
    EXPECT_EQ(Scalar("select count(*) n from ornix_pcp.conta_corrente_lote where "
                     "usuario_criacao = upper(session_user)")
                  .asInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(Db, ErpPostgresRoutines, ::testing::Values(pa::db::BackendKind::Postgres),
                         BackendName);

}  // namespace
}  // namespace pa::test
