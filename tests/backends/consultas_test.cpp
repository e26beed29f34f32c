// Every statement of the station's windows, cycle and label hand-off, run on SQLite and on
// PostgreSQL over one fixture (the demo ERP plus Nulls, ties, empty strings, decimal commas and
// dates at day boundaries): the rows and their order must be the same on both. A column that must
// differ is named with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/text_encoding.h"
#include "db/query.h"
#include "db/session.h"
#include "labels/etapa_etiqueta_caixa.h"
#include "production/ciclo_producao.h"
#include "production/separacao_lote.h"
#include "station/consultas_estacao.h"
#include "support/fresh_erp.h"
#include "tests/production/roteiro.h"

namespace pa {
namespace {

// Checks that the station's statements give identical results on SQLite and PostgreSQL. SetUp
// builds a fresh ERP per backend, attaches each under its session name and runs the same fixture
// on both. The test then runs every Consulta on each session with the same bindings. Linhas
// renders each row as upper-cased column names with values normalized by Texto, skipping any
// column a Consulta declares free. The two vectors of lines must be equal, so row count, order and
// every value are compared.
constexpr const char* kSqlite = "diferencial_sqlite";
constexpr const char* kPostgres = "diferencial_postgres";

// One binding. Its name is upper-cased before being matched to the statement's parameter names, so
// case in the test does not matter.
struct Vinculo {
    const char* nome;
    db::ParamType tipo;
    Value valor;
};

// A named statement with its bindings. colunaLivre and porque stay null unless a column is allowed
// to differ.
struct Consulta {
    std::string nome;
    std::string sql;
    std::vector<Vinculo> vinculos;
    // A column whose value must differ between the backends, and why.
    const char* colunaLivre = nullptr;
    const char* porque = nullptr;
};

// A value as both backends must give it: numbers and date-times (days) to six decimals.
std::string Texto(const db::Field& f) {
    const Value v = f.value();
    switch (v.kind()) {
        // Empty and Null both print <null>, so a backend that gives one where the other gives the
        // other still matches.
        case Value::Kind::Empty:
        case Value::Kind::Null:
            return "<null>";
        // Text is quoted, so an empty string prints '' and stays distinct from <null>.
        case Value::Kind::Text:
            return "'" + v.asText() + "'";
        case Value::Kind::Bytes:
            return "<bytes>";
        // Numbers and date-times print with six decimals, which hides integer versus real column
        // types: 4 and 4.0 both give 4.000000. One second is 1/86400 of a day, about 0.0000116,
        // which six decimals still show.
        default: {
            char numero[64];
            std::snprintf(numero, sizeof numero, "%.6f", v.asDouble());
            return numero;
        }
    }
}

// The rows of the statement on one backend, a line per row.
std::vector<std::string> Linhas(const char* banco, const Consulta& c) {
    db::Query q(banco, c.sql);
    // Every parameter the statement names must have a binding; bindings it does not name are
    // ignored.
    for (const std::string& nome : q.paramNames()) {
        const Vinculo* v = nullptr;
        // If two bindings match the same parameter, the last one wins.
        for (const Vinculo& candidato : c.vinculos)
            if (UpperCase(candidato.nome) == nome)
                v = &candidato;
        // A missing binding fails the test and gives no rows for this backend.
        if (!v) {
            ADD_FAILURE() << c.nome << ": no value for :" << nome;
            return {};
        }
        q.param(nome).setValue(v->tipo, v->valor);
    }
    q.open();
    std::vector<std::string> linhas;
    // Rows keep the backend's order, so ties that an ORDER BY resolves differently on each backend
    // are caught.
    for (q.first(); !q.eof(); q.next()) {
        std::string linha;
        for (size_t i = 0; i < q.fields().size(); ++i) {
            // Upper-cased so the case in which either backend reports a column name does not
            // matter.
            const std::string coluna = UpperCase(q.fields()[i].name);
            if (c.colunaLivre && coluna == UpperCase(c.colunaLivre))
                continue;
            // Each cell is NAME=value followed by a space, and a row's line keeps the column
            // order.
            linha += coluna + "=" + Texto(q.field(i)) + " ";
        }
        linhas.push_back(linha);
    }
    return linhas;
}

class Diferencial : public ::testing::Test {
  protected:
    // Each test gets two new databases. The fixture statements run one by one, each on SQLite and
    // then on PostgreSQL, so both see the same data in the same order.
    void SetUp() override {
        sqlite_ = std::make_unique<test::FreshErp>(db::BackendKind::Sqlite);
        postgres_ = std::make_unique<test::FreshErp>(db::BackendKind::Postgres);
        // These session names are what Linhas passes to db::Query.
        db::Session::instance().attach(kSqlite, sqlite_->connection());
        db::Session::instance().attach(kPostgres, postgres_->connection());
        for (const char* sql : kFixture)
            for (const char* banco : {kSqlite, kPostgres})
                db::Query(banco, sql).execSQL();
    }
    // Detaches both connections before the FreshErp members are destroyed.
    void TearDown() override { db::Session::instance().clear(); }

    // Beside the demo: order 110 ties with 101 on priority, has an empty description and an item
    // without priority whose lot number has a decimal comma; order 111 has no priority, was
    // programmed for yesterday and labels its item a second before today; production records at
    // the edges of yesterday and today.
    static constexpr const char* kFixture[] = {
        "insert into ornix_pcp.parametro_lote (id_parametro_lote, descricao, numero_lote, "
        "operacao_lote) values (9, '', '12,5', 'RP')",
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
        "id_linha_producao, id_turno, situacao, data_programacao, prioridade, operacao, "
        "data_criacao) values (110, 1, '', 1, null, 'A', trunc(sysdate), 1, 'P', sysdate)",
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
        "id_linha_producao, id_turno, situacao, data_programacao, prioridade, operacao, "
        "data_criacao) values (111, 1, 'Sem prioridade', 1, 1, 'A', trunc(sysdate) - 1, "
        "null, 'P', sysdate)",
        "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, id_processo, prioridade_producao, quantidade_produzir, "
        "tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, id_parametro_lote, "
        "data_etiqueta, tara_embalagem) values (1101, 110, 1001, 'A', null, null, 12.5, 0.5, "
        "'U', 1, 6, 9, trunc(sysdate), 0.125)",
        "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, id_processo, prioridade_producao, quantidade_produzir, "
        "tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, data_etiqueta) values (1111, "
        "111, 1001, 'A', 1, 1, 50, 'K', 1, 6, trunc(sysdate) - 1.0 / 86400)",
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, tara_total, "
        "quantidade, id_tabela_pcp, data_etiqueta) values (900, '', 12.345, null, 4, 110, "
        "trunc(sysdate))",
        "insert into ornix_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
        "id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_criacao, mensagem_erro, "
        "origem_automatica) values (901, 1, 1234501, 900, 110, trunc(sysdate) - 1.0 / 86400, "
        "'ontem', 1)",
        "insert into ornix_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
        "id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_criacao, mensagem_erro, "
        "origem_automatica) values (902, null, 1234502, null, null, trunc(sysdate), '', 1)",
        "insert into ornix_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
        "id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_criacao, mensagem_erro, "
        "origem_automatica) values (903, 2, 99, null, null, trunc(sysdate) + 86399.0 / 86400, "
        "'ERROR_0004: fim do dia', 1)",
        "insert into ornix.clausula_in (chave, numero) values (9, 101)",
        "insert into ornix.clausula_in (chave, numero) values (9, 110)",
        "insert into ornix.clausula_in (chave, numero) values (9, 111)",
        // Order 122's two boxes in its maminha lot, weighed at 10:30 and 10:31, the second a
        // sample; their destination's lot label mask.
        "update ornix_pcp.pre_etiqueta set data_criacao = trunc(sysdate) + 10.5 / 24 "
        "where id_pre_etiqueta = 1234601",
        "update ornix_pcp.pre_etiqueta set data_criacao = trunc(sysdate) + 631.0 / 1440, "
        "amostra = 'S', amostra_automatica = 1, user_separacao_amostra = 'ORNIX', "
        "data_separacao_amostra = trunc(sysdate) + 631.0 / 1440 where id_pre_etiqueta = 1234602",
        "update ornix_pec.destino_abate set formatacao_lote = 'LOTE/DD.MM.AA PRODUTO' "
        "where id_destino_abate = 4",
    };

    // Owned by the fixture so the databases live for the whole test.
    std::unique_ptr<test::FreshErp> sqlite_, postgres_;
};

// The window, cycle, label step and lot separation objects are built only to take the SQL of their
// queries.
TEST_F(Diferencial, EveryStatementGivesTheSameRowsInTheSameOrder) {
    station::ConsultasEstacao janela;
    production::test::TAmbienteRoteiro ambiente;
    production::TCicloProducao ciclo(ambiente, {});
    labels::TEtapaEtiquetaCaixa etiqueta({});
    production::TSeparacaoLote lotes;
    using T = db::ParamType;
    // TDateTime counts days, so hoje - 1 below is yesterday.
    const TDateTime hoje = Date();
    // The company's production parameters, but for the server's clock as HH24:MI: it is read at
    // two moments (the two backends are two servers).
    auto ParametrosDaEmpresa = [](const char* nome, const std::string& sql) {
        // Every parameters statement binds company 1 and leaves hora_transacao out of the
        // comparison.
        return Consulta{nome,
                        sql,
                        {{"codigo_empresa", T::Float, 1}},
                        "hora_transacao",
                        "the server's clock, read at two moments"};
    };

    // The company's default and programmed orders of line 1.
    auto OrdensPadrao = [&ciclo](const char* nome, const char* produto, double processo,
                                 TDateTime dia) {
        return Consulta{nome,
                        ciclo.Q_OrdemProducaoDefault.sql(),
                        {{"codigo_produto", T::Text, produto},
                         {"id_linha_producao", T::Float, 1},
                         {"codigo_empresa", T::Float, 1},
                         {"id_processo", T::Float, processo},
                         {"data", T::Date, Value::dateTime(dia)}}};
    };
    // The pre-labels of the maminha lot of today (1234601, 1234602): of order 122, or one.
    auto PreEtiquetas = [&lotes, hoje](const char* nome, double preEtiqueta, double ordem) {
        // Product sequence 1005 and today are fixed; in the cases below either the pre-label or
        // the order is 0.
        return Consulta{nome,
                        lotes.Q_PreEtiqueta.sql(),
                        {{"SEQUENCIAL_PRODUTO", T::Float, 1005},
                         {"ID_PRE_ETIQUETA", T::Float, preEtiqueta},
                         {"ID_TABELA_PCP", T::Float, ordem},
                         {"DATA_PRODUCAO", T::Date, Value::dateTime(hoje)}}};
    };
    // The item details of an order item of product 123456 on an "P" line.
    auto Detalhes = [&ciclo](const char* nome, double ordem, const Value& item) {
        // Product 123456 with origin P. The item may be a null Value, as in the case without an
        // item.
        return Consulta{nome,
                        ciclo.Q_DetalhesProduto.sql(),
                        {{"ORDEM_PRODUCAO", T::Float, ordem},
                         {"ID_ITEM_TABELA_PCP", T::Float, item},
                         {"CODIGO_PRODUTO", T::Text, "123456"},
                         {"ORIGEM", T::Text, "P"}}};
    };
    // Each case names a statement the station runs, with literal bindings. Several cases reuse one
    // statement with other bindings to reach the fixture's ties, nulls and rows at the edges of
    // the day.
    const std::vector<Consulta> consultas = {
        {"Q_Empresa", janela.Q_Empresa.sql(), {}},
        {"MainTable hoje, todas as linhas",
         janela.MainTable.sql(),
         {{"data_criacao", T::Date, Value::dateTime(hoje)},
          {"id_linha_producao", T::Float, 0},
          {"id_producao_automatica", T::Float, 0},
          {"anterior_a", T::Float, 0},
          {"linhas", T::Integer, 500}}},
        {"MainTable hoje, linha 2, depois do primeiro registro",
         janela.MainTable.sql(),
         {{"data_criacao", T::Date, Value::dateTime(hoje)},
          {"id_linha_producao", T::Float, 2},
          {"id_producao_automatica", T::Float, 1},
          {"anterior_a", T::Float, 0},
          {"linhas", T::Integer, 500}}},
        {"MainTable hoje, a página de um registro antes do último",
         janela.MainTable.sql(),
         {{"data_criacao", T::Date, Value::dateTime(hoje)},
          {"id_linha_producao", T::Float, 0},
          {"id_producao_automatica", T::Float, 0},
          {"anterior_a", T::Float, 903},
          {"linhas", T::Integer, 1}}},
        {"MainTable ontem",
         janela.MainTable.sql(),
         {{"data_criacao", T::Date, Value::dateTime(hoje - 1)},
          {"id_linha_producao", T::Float, 0},
          {"id_producao_automatica", T::Float, 0},
          {"anterior_a", T::Float, 0},
          {"linhas", T::Integer, 500}}},
        {"Q_Processo", janela.Q_Processo.sql(), {{"ID_LINHA_PRODUCAO", T::Float, 2}}},
        ParametrosDaEmpresa("Q_Parametros da janela", janela.Q_Parametros.sql()),
        {"Q_ParametrosProducao",
         janela.Q_ParametrosProducao.sql(),
         {{"CODIGO_EMPRESA", T::Integer, 1},
          {"NOME_ESTACAO", T::Text, "ESTACAO01"},
          {"ITEM_BALANCA", T::Integer, 0}}},
        {"Q_LinhaProducao da janela",
         janela.Q_LinhaProducao.sql(),
         {{"id_linha_producao", T::Integer, 1}}},
        {"Q_LinhaProducao do ciclo",
         ciclo.Q_LinhaProducao.sql(),
         {{"id_linha_producao", T::Integer, 2}}},
        ParametrosDaEmpresa("Q_Parametros do ciclo", ciclo.Q_Parametros.sql()),
        OrdensPadrao("Q_OrdemProducaoDefault de um produto", "123456", 0, hoje),
        OrdensPadrao("Q_OrdemProducaoDefault de todos, ontem, processo 1", "0", 1, hoje - 1),
        {"Q_Prioridade_OP",
         ciclo.Q_Prioridade_OP.sql(),
         {{"codigo_produto", T::Text, "123456"},
          {"id_linha_producao", T::Float, 1},
          {"id_processo", T::Float, 0}}},
        {"Q_OrdemProducao", ciclo.Q_OrdemProducao.sql(), {{"codigo_produto", T::Text, "123456"}}},
        {"Q_OrdemProducao sem itens",
         ciclo.Q_OrdemProducao.sql(),
         {{"codigo_produto", T::Text, "200100"}}},
        Detalhes("Q_DetalhesProduto do item sem prioridade", 110, Value(1101)),
        Detalhes("Q_DetalhesProduto do item da demonstração", 101, Value(1011)),
        Detalhes("Q_DetalhesProduto sem item", 0, Value::null()),
        {"Q_ValidarEtiqueta",
         ciclo.Q_ValidarEtiqueta.sql(),
         {{"id_tabela_pcp", T::Float, 110},
          {"codigo_produto", T::Text, "123456"},
          {"id_item_tabela_pcp", T::Float, 1101},
          {"sequencial_produto", T::Float, 1001},
          {"id_ordem_venda", T::Float, Value::null()}}},
        {"Q_Tara",
         ciclo.Q_Tara.sql(),
         {{"p_qtd_pc", T::Float, 4},
          {"id_item_tabela_pcp", T::Float, 1101},
          {"codigo_produto", T::Text, "123456"}}},
        {"Q_Layout_Ordem",
         etiqueta.Q_Layout_Ordem.sql(),
         {{"layout_reprocesso", T::Text, "N"},
          {"codigo_produto", T::Float, 123456},
          {"id_tabela_pcp", T::Float, 110}}},
        {"Q_Layout", etiqueta.Q_Layout.sql(), {{"CODIGO_PRODUTO", T::Float, 123456}}},
        {"Q_DestinoOP",
         lotes.Q_DestinoOP.sql(),
         {{"id_tabela_pcp", T::Float, 122}, {"sequencial_produto", T::Float, 1005}}},
        {"Q_LoteSeparacao, o último",
         lotes.Q_LoteSeparacao.sql(),
         {{"data_producao", T::Date, Value::dateTime(hoje)},
          {"sequencial_produto", T::Float, 1005},
          {"id_lote_separacao", T::Float, 0}}},
        {"Q_LoteSeparacao, pela chave",
         lotes.Q_LoteSeparacao.sql(),
         {{"data_producao", T::Date, Value::dateTime(hoje)},
          {"sequencial_produto", T::Float, 1005},
          {"id_lote_separacao", T::Float, 1}}},
        {"Q_PreEtiquetaQtdAmostra",
         lotes.Q_PreEtiquetaQtdAmostra.sql(),
         {{"id_lote_separacao", T::Float, 1}}},
        PreEtiquetas("Q_PreEtiqueta da ordem", 0, 122),
        PreEtiquetas("Q_PreEtiqueta de uma pré-etiqueta", 1234601, 0),
        {"Q_BuscaOPAtiva",
         lotes.Q_BuscaOPAtiva.sql(),
         {{"sequencial_produto", T::Float, 1005},
          {"id_linha_producao", T::Float, 1},
          {"id_destino_abate", T::Float, 4},
          {"data_producao", T::Date, Value::dateTime(hoje)}}},
    };
    // Each statement runs on SQLite first, then on PostgreSQL, over the same fixture.
    for (const Consulta& c : consultas) {
        const std::vector<std::string> noSqlite = Linhas(kSqlite, c);
        const std::vector<std::string> noPostgres = Linhas(kPostgres, c);
        // A statement that returns nothing on both backends proves nothing, so the fixture must
        // give it at least one row on one of them.
        EXPECT_FALSE(noSqlite.empty() && noPostgres.empty()) << c.nome << ": the fixture misses it";
        // Vector equality compares the row count, the order and each rendered line; the case name
        // tells which statement differed.
        EXPECT_EQ(noSqlite, noPostgres) << c.nome;
    }
}

}  // namespace
}  // namespace pa
