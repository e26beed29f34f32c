// The production cycle driven by a scripted link on a fresh demo ERP, on SQLite and PostgreSQL:
// the rows a recorded box leaves, one error row per failing box, order choice, dates, item
// closing and the unexpected-failure path.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <utility>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "common/datetime.h"
#include "common/number_text.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "erp/erp.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "routines/rotinas_banco.h"
#include "tests/production/casos_erp.h"
#include "tests/production/disco_cheio.h"
#include "tests/production/duas_estacoes.h"
#include "tests/production/outra_conexao.h"
#include "tests/production/roteiro.h"
#include "tests/production/sem_quantidade_mantida.h"
#include "tests/support/fresh_erp.h"
#include "tests/support/servidor_proprio.h"

namespace pa::production {
namespace {

using test::Leitura;
using test::Registro;
using test::TAmbienteRoteiro;
using test::TOutraConexao;

constexpr double kNulo = -1;  // an expected Null column

void Exec(const std::string& sql) {
    db::Query q(db::kDataBase, sql);
    q.execSQL();
}

std::unique_ptr<db::Query> Abrir(const std::string& sql) {
    auto q = std::make_unique<db::Query>(db::kDataBase, sql);
    q->open();
    return q;
}

double Coluna(const db::Query& q, const char* nome) {
    const auto f = q.fieldByName(nome);
    return f.isNull() ? kNulo : f.asFloat();
}

// Runs the cycle over the readings; the station stops when they run out.
void Rodar(TAmbienteRoteiro& ambiente, std::vector<Leitura> leituras,
           FornecedorEsteira esteira = FornecedorEsteira::Torfresma) {
    ambiente.leituras.assign(leituras.begin(), leituras.end());
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", esteira});
    ciclo.Execute();
}

// A label step that records the hand-offs it gets; it can fail the box label as a failed
// hand-off does.
class TEtiquetaRegistrada : public TEtapaEtiqueta {
  public:
    bool falharCaixa = false;
    std::vector<std::string> chamadas;
    std::function<void()> aoImprimir;  // runs as the box label is handed over
    ResultadoEtiqueta ImprimirEtiquetaCaixa(const CaixaEtiqueta& caixa, int qtd,
                                            const std::string& numeroCaixa) override {
        chamadas.push_back("caixa " + std::to_string(qtd) + " " + numeroCaixa);
        if (aoImprimir)
            aoImprimir();
        return falharCaixa ? ResultadoEtiqueta::FalhaImpressao : ResultadoEtiqueta::Impressa;
    }
    bool ImpressaoErro(const CaixaErroEtiqueta& caixa, int qtd, double idioma,
                       const std::string& NumeroCaixa) override {
        chamadas.push_back("erro " + std::to_string(qtd) + " " + FloatToStr(idioma) + " " +
                           NumeroCaixa);
        return true;
    }
};

// A lot step that takes every box as a sample.
class TSeparacaoAmostra : public TEtapaSeparacaoLote {
  public:
    void SepararLote(TCicloProducao& ciclo) override { ciclo.caixa.vERRO = kErro0020; }
};

const char* const kRegistros =
    "select id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, "
    "id_tabela_pcp, data_producao, usuario_criacao, string_plc, mensagem_erro, "
    "origem_automatica from ornix_pcp.producao_automatica order by id_producao_automatica";

// A box of product 123456 (order 101, item 1011: gross 20 kg, pieces 1 to 6, tare 0.93 kg for
// four pieces: 0.8 box + 0.05 outer wrapping + 4 x 0.02).
std::string CaixaContraFile(long preEtiqueta = 1234501, const std::string& gramas = "18930",
                            const std::string& pecas = "04") {
    return Registro(123456, preEtiqueta, pecas, gramas);
}

class CicloTest : public pa::test::ErpTest {};

TEST_P(CicloTest, RecordedBoxLeavesOneEntryLotAndItsProductionRecord) {
    TAmbienteRoteiro ambiente;
    const std::string registro = CaixaContraFile();
    Rodar(ambiente, {{registro}});

    const TDateTime hoje = Date();
    auto lote = Abrir("select * from ornix_pcp.lote_entrada");
    ASSERT_EQ(lote->recordCount(), 1u);
    const struct {
        const char* coluna;
        double valor;
    } numeros[] = {
        {"peso", 18.0},
        {"quantidade", 4},
        {"tara_total", 0.93},
        {"tara_embalagem", 0.13},
        {"tara_caixa", 0.8},
        {"tipo_movimento", 10},
        {"estorno", 0},
        {"segunda_via", 0},
        {"reprocessamento", 0},
        {"reimpressao", 0},
        {"producao", 1},
        {"liberado", 0},
        {"codigo_almoxarifado", 1},
        {"id_idioma", 1},
        {"id_tabela_pcp", 101},
        {"id_item_tabela_pcp", 1011},
        {"id_parametro_lote", 0},
        {"id_linha_producao", 1},
        {"codigo_sif", 1234},
        {"utiliza_processo_producao", 0},
        {"peso_recipiente", 0},
        {"qtde_vara", 0},
        {"tara_total_vara", 0},
        {"id_ordem_venda", kNulo},
        {"peso_padrao_real", kNulo},
        {"id_processo", 1},
        {"sequencial_produto", 1001},
    };
    for (const auto& n : numeros)
        EXPECT_NEAR(Coluna(*lote, n.coluna), n.valor, 1e-9) << n.coluna;
    const struct {
        const char* coluna;
        std::string valor;
    } textos[] = {
        {"numero_caixa", "00000001007"},
        {"especie_movimento", "EP"},
        {"tipo_embalagem", "1"},
        {"sexo", "M"},
        {"origem", "P"},
        {"nome_terminal", "ESTACAO01"},
        {"usuario_criacao", UsuarioAtual()},
    };
    for (const auto& t : textos)
        EXPECT_EQ(lote->fieldByName(t.coluna).asString(), t.valor) << t.coluna;
    EXPECT_EQ(lote->fieldByName("data_producao").asDateTime(), hoje);
    EXPECT_EQ(lote->fieldByName("data_impressa").asDateTime(), hoje);
    EXPECT_EQ(lote->fieldByName("data_validade").asDateTime(), hoje + 60);
    EXPECT_FALSE(lote->fieldByName("data_abate").isNull());
    EXPECT_FALSE(lote->fieldByName("data_etiqueta").isNull());

    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 1u);
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kMensagemLoteGerado);
    EXPECT_EQ(Coluna(*registros, "id_lote_entrada"), Coluna(*lote, "id_lote_entrada"));
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), 1234501);
    EXPECT_EQ(Coluna(*registros, "id_tabela_pcp"), 101);
    EXPECT_EQ(Coluna(*registros, "id_linha_producao"), 1);
    EXPECT_EQ(Coluna(*registros, "origem_automatica"), 1);
    EXPECT_EQ(registros->fieldByName("string_plc").asString(), registro);
    EXPECT_EQ(registros->fieldByName("data_producao").asDateTime(), hoje);
    EXPECT_EQ(registros->fieldByName("usuario_criacao").asString(), UsuarioAtual());

    EXPECT_EQ(ambiente.respostas, std::vector<std::string>{kRespostaOk});
    EXPECT_EQ(ambiente.eventos,
              (std::vector<std::string>{"Monitoragem:Inicio do Execute ", "Aguardando",
                                        "Sincronizar", std::string("Resposta:") + kRespostaOk,
                                        "Aguardando", "Atualizar"}));
    EXPECT_EQ(ambiente.falhas, 0);
}

TEST_P(CicloTest, StandardWeightRecordsTheNetWeightAndKeepsTheMeasuredOne) {
    // Picanha: standard weight 10 kg (-0.2/+0.3), tare 0.86 kg for six pieces.
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{Registro(200100, 1234504, "06", "10960")}});
    auto lote = Abrir(
        "select peso, peso_padrao_real, tara_total, id_tabela_pcp "
        "from ornix_pcp.lote_entrada");
    ASSERT_EQ(lote->recordCount(), 1u);
    EXPECT_NEAR(Coluna(*lote, "peso"), 10.0, 1e-9);
    EXPECT_NEAR(Coluna(*lote, "peso_padrao_real"), 10.1, 1e-9);
    EXPECT_NEAR(Coluna(*lote, "tara_total"), 0.86, 1e-9);
    EXPECT_EQ(Coluna(*lote, "id_tabela_pcp"), 102);
}

TEST_P(CicloTest, ItemOwnProductionDateWinsAndTheShelfLifeFollowsIt) {
    Exec(
        "update ornix_pcp.item_tabela_pcp set data_producao = to_date('10/01/2026', "
        "'DD/MM/YYYY') where id_item_tabela_pcp = 1011");
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{CaixaContraFile()}});
    auto lote = Abrir(
        "select data_producao, data_impressa, data_validade "
        "from ornix_pcp.lote_entrada");
    ASSERT_EQ(lote->recordCount(), 1u);
    EXPECT_EQ(lote->fieldByName("data_producao").asDateTime(), EncodeDate(2026, 1, 10));
    EXPECT_EQ(lote->fieldByName("data_impressa").asDateTime(), EncodeDate(2026, 1, 10));
    EXPECT_EQ(lote->fieldByName("data_validade").asDateTime(), EncodeDate(2026, 3, 11));
}

// Order 103 is programmed for yesterday: it is a candidate only while the production day that
// starts late in the evening has not yet begun.
TEST_P(CicloTest, ProductionDayDecidesTheProgrammedOrders) {
    Exec(
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
        "id_linha_producao, situacao, data_programacao, prioridade, operacao, data_criacao) "
        "values (103, 1, 'Desossa de ontem', 1, 'A', trunc(sysdate) - 1, 0, 'P', sysdate)");
    Exec(
        "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, id_processo, prioridade_producao, quantidade_produzir, "
        "tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas) "
        "values (1031, 103, 1001, 'A', 1, 1, 50, 'U', 1, 6)");
    const struct {
        const char* inicioDia;
        double ordem;
    } casos[] = {{"trunc(sysdate) + 0.9993", 103}, {"trunc(sysdate)", 101}};
    long pre = 1234501;
    for (const auto& c : casos) {
        Exec(std::string("update ornix_pcp.parametros set hora_inicio_dia = ") + c.inicioDia);
        TAmbienteRoteiro ambiente;
        Rodar(ambiente, {{CaixaContraFile(pre)}});
        auto lote = Abrir(
            "select id_tabela_pcp from ornix_pcp.lote_entrada "
            "where numero_caixa is not null order by id_lote_entrada desc");
        ASSERT_FALSE(lote->isEmpty()) << c.inicioDia;
        EXPECT_EQ(Coluna(*lote, "id_tabela_pcp"), c.ordem) << c.inicioDia;
        ++pre;
    }
}

// Order 105 is open on the line but programmed for tomorrow: only the priority list (used by a
// line of process type "I") holds it.
TEST_P(CicloTest, ProcessTypeIUsesThePriorityList) {
    Exec(
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
        "id_linha_producao, situacao, data_programacao, prioridade, operacao, origem, "
        "data_criacao) values (105, 1, 'Industrializados', 1, 'A', trunc(sysdate) + 1, 0, "
        "'P', 'I', sysdate)");
    Exec(
        "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, id_processo, prioridade_producao, quantidade_produzir, "
        "tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, dias_validade) "
        "values (1051, 105, 1001, 'A', 1, 1, 50, 'U', 1, 6, 30)");
    const struct {
        const char* tipo;
        double ordem;
        const char* origem;
    } casos[] = {{"D", 101, "P"}, {"I", 105, "I"}};
    long pre = 1234501;
    for (const auto& c : casos) {
        Exec(std::string("update ornix_pcp.linha_producao set tipo_processo = '") + c.tipo +
             "' where id_linha_producao = 1");
        TAmbienteRoteiro ambiente;
        Rodar(ambiente, {{CaixaContraFile(pre++)}});
        auto lote = Abrir(
            "select id_tabela_pcp, origem from ornix_pcp.lote_entrada "
            "order by id_lote_entrada desc");
        ASSERT_FALSE(lote->isEmpty()) << c.tipo;
        EXPECT_EQ(Coluna(*lote, "id_tabela_pcp"), c.ordem) << c.tipo;
        EXPECT_EQ(lote->fieldByName("origem").asString(), c.origem) << c.tipo;
    }
}

// Another open order of line 1 programmed for today, with an item of product 123456 (1001).
void OutraOrdem(int ordem, int prioridade, const char* turno, int item, int prioridadeItem) {
    Exec(
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
        "id_linha_producao, id_turno, situacao, data_programacao, prioridade, operacao, "
        "data_criacao) values (" +
        std::to_string(ordem) + ", 1, 'Outra desossa', 1, " + turno + ", 'A', trunc(sysdate), " +
        std::to_string(prioridade) + ", 'P', sysdate)");
    Exec(
        "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, id_processo, prioridade_producao, quantidade_produzir, "
        "tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas) values (" +
        std::to_string(item) + ", " + std::to_string(ordem) + ", 1001, 'A', 1, " +
        std::to_string(prioridadeItem) + ", 50, 'U', 1, 6)");
}

// Another candidate order for product 123456 on line 1, which does not let the operator choose
// the order: the box still goes to order 101 and its item 1011.
TEST_P(CicloTest, TheBoxGoesToTheVisibleOrderThatKeepsTheItemRow) {
    const struct {
        const char* nome;
        int ordem, prioridade;
        const char* turno;
        int item, prioridadeItem;
    } casos[] = {
        // The same priority as 101: only 101 keeps its item row (item priority 1 before 2), and
        // the order without one sorts after it.
        {"mesma prioridade", 106, 1, "1", 1061, 2},
        // First by priority, but of shift 2, which never comes: it takes no item row from 101.
        {"outro turno", 107, 0, "2", 1071, 1},
    };
    Exec(
        "insert into ornix_pcp.turno_linha_producao (id_turno, id_linha_producao, descricao, "
        "hora_inicio, hora_fim) values (2, 1, 'Turno que nunca chega', '24:00', '24:01')");
    for (const auto& c : casos) {
        Exec("delete from ornix_pcp.lote_entrada");
        Exec("delete from ornix_pcp.producao_automatica");
        OutraOrdem(c.ordem, c.prioridade, c.turno, c.item, c.prioridadeItem);
        TAmbienteRoteiro ambiente;
        Rodar(ambiente, {{CaixaContraFile()}});
        auto lote = Abrir("select id_tabela_pcp, id_item_tabela_pcp from ornix_pcp.lote_entrada");
        ASSERT_EQ(lote->recordCount(), 1u)
            << c.nome << ": " << Abrir(kRegistros)->fieldByName("mensagem_erro").asString();
        EXPECT_EQ(Coluna(*lote, "id_tabela_pcp"), 101) << c.nome;
        EXPECT_EQ(Coluna(*lote, "id_item_tabela_pcp"), 1011) << c.nome;
    }
}

// The ERP keeps each item's produced quantity (erp/README.md), or, stripped of its triggers and
// of the routine that says so, leaves the cycle to sum the item's entry lots; either way the item
// closes at the same box.
enum class Quantidade { MantidaPeloErp, SomadaPeloCiclo };

class CicloQuantidadeTest
    : public ::testing::TestWithParam<std::tuple<db::BackendKind, Quantidade>> {
  protected:
    void SetUp() override {
        erp_ = std::make_unique<pa::test::FreshErp>(std::get<0>(GetParam()));
        db::Session::instance().attach(db::kDataBase, erp_->connection());
        if (std::get<1>(GetParam()) == Quantidade::SomadaPeloCiclo)
            test::SemQuantidadeMantida(*erp_);
    }
    void TearDown() override {
        db::Session::instance().clear();
        erp_.reset();
    }

    std::unique_ptr<pa::test::FreshErp> erp_;
};

TEST_P(CicloQuantidadeTest, UnitsItemClosesWithItsLastBox) {
    Exec(
        "update ornix_pcp.item_tabela_pcp set quantidade_produzir = 2 "
        "where id_item_tabela_pcp = 1011");
    TAmbienteRoteiro ambiente;
    Rodar(ambiente,
          {{CaixaContraFile(1234501)}, {CaixaContraFile(1234502)}, {CaixaContraFile(1234503)}});
    auto item = Abrir(
        "select situacao from ornix_pcp.item_tabela_pcp "
        "where id_item_tabela_pcp = 1011");
    EXPECT_EQ(item->fieldByName("situacao").asString(), "C");
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 3u);
    registros->next();
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kMensagemLoteGerado);
    registros->next();
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kErro0006);
}

TEST_P(CicloQuantidadeTest, WeightItemClosesOnceItsQuantityIsReached) {
    // One standard-weight box records 10 kg.
    const struct {
        double produzir;
        const char* situacao;
    } casos[] = {{10.05, "A"}, {10.0, "C"}};
    for (const auto& c : casos) {
        Exec("delete from ornix_pcp.lote_entrada");
        Exec("delete from ornix_pcp.producao_automatica");
        Exec("update ornix_pcp.item_tabela_pcp set situacao = 'A', quantidade_produzir = " +
             std::to_string(c.produzir).substr(0, 5) + " where id_item_tabela_pcp = 1021");
        TAmbienteRoteiro ambiente;
        Rodar(ambiente, {{Registro(200100, 1234504, "06", "10960")}});
        auto item = Abrir(
            "select situacao from ornix_pcp.item_tabela_pcp "
            "where id_item_tabela_pcp = 1021");
        EXPECT_EQ(item->fieldByName("situacao").asString(), c.situacao) << c.produzir;
    }
}

// Where the ERP keeps the figure the cycle reads it instead of summing the item's entry lots:
// an item the ERP says holds 49 of its 50 boxes closes with the first box recorded.
TEST_P(CicloQuantidadeTest, TheErpsFigureIsReadWhereTheErpKeepsIt) {
    Exec(
        "update ornix_pcp.item_tabela_pcp set quantidade_produzida = 49 "
        "where id_item_tabela_pcp = 1011");
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{CaixaContraFile(1234501)}});
    auto item =
        Abrir("select situacao from ornix_pcp.item_tabela_pcp where id_item_tabela_pcp = 1011");
    EXPECT_EQ(item->fieldByName("situacao").asString(),
              std::get<1>(GetParam()) == Quantidade::MantidaPeloErp ? "C" : "A");
}

INSTANTIATE_TEST_SUITE_P(
    Db, CicloQuantidadeTest,
    ::testing::Combine(::testing::Values(db::BackendKind::Sqlite, db::BackendKind::Postgres),
                       ::testing::Values(Quantidade::MantidaPeloErp, Quantidade::SomadaPeloCiclo)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == db::BackendKind::Sqlite ? "sqlite"
                                                                              : "postgres") +
               (std::get<1>(info.param) == Quantidade::MantidaPeloErp ? "_mantida" : "_somada");
    });

TEST_P(CicloTest, AsuanLineNeverClosesAnItem) {
    Exec(
        "update ornix_pcp.item_tabela_pcp set quantidade_produzir = 1 "
        "where id_item_tabela_pcp = 1011");
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{CaixaContraFile()}}, FornecedorEsteira::Asuan);
    auto item = Abrir(
        "select situacao from ornix_pcp.item_tabela_pcp "
        "where id_item_tabela_pcp = 1011");
    EXPECT_EQ(item->fieldByName("situacao").asString(), "A");
    EXPECT_TRUE(ambiente.respostas.empty());
}

TEST_P(CicloTest, PiecesEqualToTheTraceableRemainderPassOneMoreFails) {
    // Two heads deboned into order 101, two pieces per head: four pieces may be produced.
    Exec(
        "update ornix_pec.destino_abate set utiliza_controle_peca = 1 "
        "where id_destino_abate = 1");
    Exec(
        "update ornix_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 2 "
        "where id_item_tabela_pcp = 1011");
    Exec(
        "insert into ornix_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
        "id_linha_producao, data_producao) values (1, 101, 1, trunc(sysdate))");
    Exec(
        "insert into ornix_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
        "sequencial_produto, quantidade, peso, data_pesagem) "
        "values (1, 1, 1001, 2, 500, sysdate)");
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{CaixaContraFile(1234501, "19030", "05")},
                     {CaixaContraFile(1234502, "18930", "04")},
                     {CaixaContraFile(1234503, "18910", "01")}});
    auto registros = Abrir(kRegistros);
    std::vector<std::string> mensagens;
    for (; !registros->eof(); registros->next())
        mensagens.push_back(registros->fieldByName("mensagem_erro").asString());
    EXPECT_EQ(mensagens, (std::vector<std::string>{kErro0017, kMensagemLoteGerado, kErro0017}));
}

// A field of the controller's record that does not convert is the box's error: its row and
// its "400: " reply, and the next box is recorded. The positions count characters, not bytes.
TEST_P(CicloTest, AFieldThatDoesNotConvertIsTheBoxsErrorAndTheNextBoxIsRecorded) {
    const std::string resto = CaixaContraFile(1234501).substr(9);
    const struct {
        std::string registro;
        std::string mensagem;
    } casos[] = {
        {CaixaContraFile(1234501, "18930", "ab"), MensagemNaoInteiro("ab")},
        {"00012A456" + resto, MensagemNaoInteiro("00012A456")},
        {"00000100\xc3\xa9" + resto, MensagemNaoInteiro("00000100\xc3\xa9")},
    };
    std::vector<std::pair<std::string, std::string>> esperados;  // string_plc, mensagem_erro
    long proxima = 1234501;
    for (const auto& c : casos) {
        TAmbienteRoteiro ambiente;
        Rodar(ambiente, {{c.registro}, {CaixaContraFile(proxima++)}});
        EXPECT_EQ(ambiente.falhas, 0) << c.registro;
        EXPECT_EQ(ambiente.respostas,
                  (std::vector<std::string>{kPrefixoRespostaErro + c.mensagem, kRespostaOk}));
        esperados.emplace_back(c.registro, c.mensagem);
    }
    std::vector<std::pair<std::string, std::string>> erros;
    for (auto q = Abrir("select string_plc, mensagem_erro from ornix_pcp.producao_automatica "
                        "where id_lote_entrada is null order by id_producao_automatica");
         !q->eof(); q->next())
        erros.emplace_back(q->fieldByName("string_plc").asString(),
                           q->fieldByName("mensagem_erro").asString());
    EXPECT_EQ(erros, esperados);
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 3u);
}

// A database error in the middle of the second box: its failure record carries its own order
// (101), not the one of the box recorded before it (102).
TEST_P(CicloTest, DatabaseErrorMidBoxRecordsTheFailureWithThisBoxsOrder) {
    const bool sqlite = GetParam() == db::BackendKind::Sqlite;
    TAmbienteRoteiro ambiente;
    Leitura quebrada{CaixaContraFile(1234501)};
    quebrada.antes = [sqlite] {
        Exec(sqlite ? "delete from ornix_pcp.sequencia where nome like '%sq_lote_entrada'"
                    : "drop sequence ornix_pcp.sq_lote_entrada");
    };
    Rodar(ambiente,
          {{Registro(200100, 1234504, "06", "10960")}, quebrada, {CaixaContraFile(1234502)}});
    EXPECT_EQ(ambiente.falhas, 1);
    EXPECT_EQ(ambiente.leituras.size(), 1u);
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 2u);
    registros->next();
    EXPECT_FALSE(registros->fieldByName("mensagem_erro").asString().empty());
    EXPECT_EQ(Coluna(*registros, "id_tabela_pcp"), 101);
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), 1234501);
    EXPECT_EQ(Coluna(*registros, "id_lote_entrada"), kNulo);
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 1u);
}

// Another session counts the box's rows as each reply leaves: the "200" and the "400" of its
// label failure go out only once the box and both its records are committed.
TEST_P(CicloTest, LabelFailureAnswersOkThenTheErrorOnceCommittedAndPrintsTheErrorLabel) {
    TOutraConexao outra(*erp_);
    TAmbienteRoteiro ambiente;
    std::vector<std::string> vistos;
    ambiente.aoResponder = [&](const std::string& resposta) {
        vistos.push_back(
            resposta + " " +
            std::to_string(outra.Contar("select count(*) from ornix_pcp.lote_entrada")) + " " +
            std::to_string(outra.Contar("select count(*) from ornix_pcp.producao_automatica")));
    };
    ambiente.leituras.push_back({CaixaContraFile()});
    TEtiquetaRegistrada etiqueta;
    etiqueta.falharCaixa = true;
    TEtapaSeparacaoLote separacao;
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma}, etiqueta,
                         separacao);
    ciclo.Execute();

    EXPECT_EQ(vistos,
              (std::vector<std::string>{std::string(kRespostaOk) + " 1 2",
                                        std::string(kPrefixoRespostaErro) + kErro9992 + " 1 2"}));
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 2u);
    const double lote = Coluna(*registros, "id_lote_entrada");
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kMensagemLoteGerado);
    registros->next();
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kErro9992);
    EXPECT_EQ(Coluna(*registros, "id_lote_entrada"), lote);
    EXPECT_EQ(Coluna(*registros, "id_tabela_pcp"), 101);
    // The error label gets the item's language and the key of the error record.
    EXPECT_EQ(etiqueta.chamadas,
              (std::vector<std::string>{
                  "caixa 1 00000001007",
                  "erro 1 1 " + FloatToStr(Coluna(*registros, "id_producao_automatica"))}));
}

TEST_P(CicloTest, ErrorLabelOnlyWhereTheLineAsksForIt) {
    const struct {
        int imprime;
        size_t etiquetas;
    } casos[] = {{1, 1}, {0, 0}};
    long pre = 1234501;
    for (const auto& c : casos) {
        Exec("update ornix_pcp.linha_producao set imprime_etiqueta_erro = " +
             std::to_string(c.imprime) + " where id_linha_producao = 1");
        TAmbienteRoteiro ambiente;
        ambiente.leituras.push_back({CaixaContraFile(pre++, "00000")});
        TEtiquetaRegistrada etiqueta;
        TEtapaSeparacaoLote separacao;
        TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma},
                             etiqueta, separacao);
        ciclo.Execute();
        EXPECT_EQ(etiqueta.chamadas.size(), c.etiquetas) << c.imprime;
    }
}

TEST_P(CicloTest, LotStepErrorKeepsTheBoxOutOfStock) {
    TAmbienteRoteiro ambiente;
    ambiente.leituras.push_back({CaixaContraFile()});
    TEtapaEtiqueta etiqueta;
    TSeparacaoAmostra separacao;
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma}, etiqueta,
                         separacao);
    ciclo.Execute();
    EXPECT_TRUE(Abrir("select * from ornix_pcp.lote_entrada")->isEmpty());
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 1u);
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kErro0020);
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), 1234501);
    EXPECT_EQ(Coluna(*registros, "id_tabela_pcp"), 101);
    EXPECT_FALSE(registros->fieldByName("data_producao").isNull());
}

TEST_P(CicloTest, UnknownPreLabelKeepsThePreviousBoxsLine) {
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{CaixaContraFile()}, {CaixaContraFile(9999999)}});
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 2u);
    registros->next();
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kErro0004);
    EXPECT_EQ(Coluna(*registros, "id_linha_producao"), 1);
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), kNulo);
}

TEST_P(CicloTest, EmptyReadingWithoutErrorWritesNothing) {
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{""}});
    EXPECT_TRUE(Abrir(kRegistros)->isEmpty());
    EXPECT_TRUE(ambiente.respostas.empty());
}

// A statement the ERP refuses only for recorded boxes: the box fails after its entry lot was
// inserted, when the turn is rolled back.
void RecusarCaixasGravadas(pa::test::FreshErp& erp, bool recusar) {
    const auto h = erp.handle();
    if (erp.kind() == db::BackendKind::Sqlite) {
        const char* sql = recusar ? "create trigger ornix_pcp.pa_recusa before insert on "
                                    "producao_automatica when new.mensagem_erro = 'Gerado Lote "
                                    "Entrada' begin select raise(abort, 'recusado'); end"
                                  : "drop trigger ornix_pcp.pa_recusa";
        ASSERT_EQ(sqlite3_exec(static_cast<sqlite3*>(h.nativo), sql, nullptr, nullptr, nullptr),
                  SQLITE_OK);
    } else {
        const char* sql = recusar ? "alter table ornix_pcp.producao_automatica add constraint "
                                    "pa_recusa check (mensagem_erro <> 'Gerado Lote Entrada')"
                                  : "alter table ornix_pcp.producao_automatica drop constraint "
                                    "pa_recusa";
        PGresult* r = PQexec(static_cast<PGconn*>(h.nativo), sql);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
}

// The failure record of a box rolled back after its entry-lot key was taken names no entry lot,
// so the same pre-label is recorded when it comes back instead of being refused as used.
TEST_P(CicloTest, ABoxThatFailsLateLeavesNothingButItsFailureAndCanComeBack) {
    RecusarCaixasGravadas(*erp_, true);
    TAmbienteRoteiro falha;
    Rodar(falha, {{CaixaContraFile()}});
    EXPECT_EQ(falha.falhas, 1);
    EXPECT_TRUE(falha.respostas.empty());
    EXPECT_TRUE(Abrir("select * from ornix_pcp.lote_entrada")->isEmpty());
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 1u);
    EXPECT_EQ(Coluna(*registros, "id_lote_entrada"), kNulo);
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), 1234501);

    RecusarCaixasGravadas(*erp_, false);
    TAmbienteRoteiro volta;
    Rodar(volta, {{CaixaContraFile()}});
    EXPECT_EQ(volta.respostas, std::vector<std::string>{kRespostaOk});
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 1u);
}

// An Asuan controller hears "0" (Sincronizar) only for a box being processed, never for a
// record the link already failed.
TEST_P(CicloTest, SincronizarOnlyForARecordTheLinkGaveWithoutError) {
    const struct {
        const char* nome;
        Leitura leitura;
        long sincronizacoes;
    } casos[] = {
        {"caixa", {CaixaContraFile()}, 1},
        {"erro_do_link", {"00000000000000000000000000000g", kErro9997}, 0},
    };
    for (const auto& c : casos) {
        TAmbienteRoteiro ambiente;
        Rodar(ambiente, {c.leitura}, FornecedorEsteira::Asuan);
        EXPECT_EQ(std::count(ambiente.eventos.begin(), ambiente.eventos.end(), "Sincronizar"),
                  c.sincronizacoes)
            << c.nome;
    }
}

// The database goes away in the middle of a box (PostgreSQL: its session ended while the label
// is printed; SQLite: another program holds the write lock beyond the busy timeout). The
// station shows the outage, waits, reopens the session, records the box once and answers it;
// the next box goes through as usual.
TEST_P(CicloTest, DatabaseOutageIsWaitedForAndTheBoxRecordedOnce) {
    const bool postgres = GetParam() == db::BackendKind::Postgres;
    TOutraConexao outra(*erp_);
    TAmbienteRoteiro ambiente;
    Leitura primeira{CaixaContraFile(1234501)};
    if (!postgres)
        primeira.antes = [&] { outra.Derrubar(); };
    ambiente.leituras = {primeira, {CaixaContraFile(1234502)}};
    ambiente.aoAguardar = [&] {
        outra.Liberar();
        return true;
    };
    TEtiquetaRegistrada etiqueta;
    bool derrubada = false;
    etiqueta.aoImprimir = [&] {
        if (postgres && !derrubada)
            outra.Derrubar();
        derrubada = true;
    };
    TEtapaSeparacaoLote separacao;
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma}, etiqueta,
                         separacao);
    ciclo.Execute();

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(ambiente.respostas, (std::vector<std::string>{kRespostaOk, kRespostaOk}));
    EXPECT_EQ(ambiente.esperas.size(), 1u);
    const auto indisponivel =
        std::find_if(ambiente.eventos.begin(), ambiente.eventos.end(),
                     [](const std::string& e) { return e.rfind("Indisponivel:", 0) == 0; });
    ASSERT_NE(indisponivel, ambiente.eventos.end());
    EXPECT_NE(std::find(indisponivel, ambiente.eventos.end(), "Restabelecido"),
              ambiente.eventos.end());
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 2u);
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 2u);
    for (; !registros->eof(); registros->next())
        EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kMensagemLoteGerado);
}

// A connection whose COMMIT is carried out by the server and then, once, its answer lost with
// the connection, as when the server stops at that moment.
class TConexaoSemConfirmacao : public db::Connection {
  public:
    explicit TConexaoSemConfirmacao(std::shared_ptr<db::Connection> base)
        : base_(std::move(base)) {}
    db::BackendKind kind() const override { return base_->kind(); }
    db::ResultSet execute(const db::RenderedStatement& stmt,
                          const std::vector<db::BoundParam>& params,
                          db::FailureUndoes undoes) override {
        return base_->execute(stmt, params, undoes);
    }
    void begin() override {
        RecursiveMutexLock lock(base_->mutex());
        base_->begin();
    }
    void commit() override {
        {
            RecursiveMutexLock lock(base_->mutex());
            base_->commit();
        }
        if (std::exchange(perder_, false))
            throw db::UnavailableError("server closed the connection unexpectedly");
    }
    void rollback() override {
        RecursiveMutexLock lock(base_->mutex());
        base_->rollback();
    }
    bool reconnect() override { return false; }

  private:
    std::shared_ptr<db::Connection> base_;
    bool perder_ = true;
};

// The server committed the box and the connection went before it said so: the box is recorded
// once and answered "200", not taken again as a box already used.
TEST_P(CicloTest, ABoxWhoseCommitsAnswerWasLostIsRecordedOnceAndAnsweredAsRecorded) {
    db::Session::instance().attach(db::kDataBase,
                                   std::make_shared<TConexaoSemConfirmacao>(erp_->connection()));
    TAmbienteRoteiro ambiente;
    ambiente.aoAguardar = [] { return true; };
    Rodar(ambiente, {{CaixaContraFile(1234501)}, {CaixaContraFile(1234502)}});

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(ambiente.respostas, (std::vector<std::string>{kRespostaOk, kRespostaOk}));
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 2u);
    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 2u);
    for (; !registros->eof(); registros->next())
        EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kMensagemLoteGerado);
}

// A stop request while the database is away ends the station without a record, a reply or a
// failure: the box was never taken.
TEST_P(CicloTest, AStopWhileTheDatabaseIsAwayLeavesTheBoxUntouched) {
    TOutraConexao outra(*erp_);
    TAmbienteRoteiro ambiente;
    Leitura caixa{CaixaContraFile()};
    caixa.antes = [&] { outra.Derrubar(); };
    Rodar(ambiente, {caixa});
    outra.Liberar();
    db::Session::instance().reconnect(db::kDataBase);

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_TRUE(ambiente.respostas.empty());
    EXPECT_EQ(ambiente.esperas.size(), 1u);
    EXPECT_EQ(std::count(ambiente.eventos.begin(), ambiente.eventos.end(), "Restabelecido"), 0);
    EXPECT_TRUE(Abrir(kRegistros)->isEmpty());
    EXPECT_TRUE(Abrir("select * from ornix_pcp.lote_entrada")->isEmpty());
}

PA_BOTH_BACKENDS(CicloTest);

// Two stations of one line are given the same boxes at the same moment: each box is recorded
// once, by one of them, and the other answers that the box is already used.
class CicloDuasEstacoes : public test::DuasEstacoesTest {};

TEST_F(CicloDuasEstacoes, TheSameBoxAtTwoStationsIsRecordedOnce) {
    constexpr long kPrimeira = 4100000;
    constexpr int kCaixas = 100;
    pa::test::CaixasEsperando(kPrimeira, kCaixas);
    std::vector<Leitura> caixas;
    for (int i = 0; i < kCaixas; ++i)
        caixas.emplace_back(Registro(123456, kPrimeira + i, "04", "18930"));
    TAmbienteRoteiro ambiente;
    EXPECT_TRUE(RodarEmDuasEstacoes(
        [](TAmbienteRoteiro& a, std::vector<Leitura> l) { Rodar(a, std::move(l)); }, ambiente,
        caixas, caixas));
    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(Coluna(*Abrir("select count(*) n from ornix_pcp.lote_entrada"), "n"), kCaixas);
    EXPECT_EQ(Coluna(*Abrir("select count(*) n from (select id_pre_etiqueta "
                            "from ornix_pcp.producao_automatica where id_lote_entrada is not null "
                            "group by id_pre_etiqueta having count(*) > 1) d"),
                     "n"),
              0);
    db::Query usadas(
        db::kDataBase,
        "select count(*) n from ornix_pcp.producao_automatica where mensagem_erro = :m");
    usadas.param("m").setAsString(kErro0005);
    usadas.open();
    EXPECT_EQ(Coluna(usadas, "n"), kCaixas);
}

// Only a server drops a session under a reader: an embedded database in WAL mode lets its
// readers through whatever lock another program holds.
class CicloServidorTest : public pa::test::ErpTest {};

// A serial station's link looks the pre-label up before it weighs. When that look-up meets the
// outage, the station waits for the database and reads the box again: the re-scanned box is
// recorded and answered once.
TEST_P(CicloServidorTest, AnOutageMetByTheLinkReadsTheBoxAgain) {
    TOutraConexao outra(*erp_);
    TAmbienteRoteiro ambiente;
    Leitura consulta{CaixaContraFile()};
    consulta.antes = [&] {
        outra.Derrubar();
        Abrir("select id_linha_producao from ornix_pcp.pre_etiqueta where id_pre_etiqueta = 1");
    };
    ambiente.aoAguardar = [] { return true; };
    Rodar(ambiente, {consulta, {CaixaContraFile()}});

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(ambiente.respostas, std::vector<std::string>{kRespostaOk});
    EXPECT_EQ(std::count(ambiente.eventos.begin(), ambiente.eventos.end(), "Restabelecido"), 1);
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 1u);
}

// A session whose default does not wait for the server's log (as the test server's own does not)
// still commits the box waiting for it: its "200" survives a crash of the server. The setting is
// read inside the box's own transaction, by a trigger on its entry lot.
TEST_P(CicloServidorTest, ABoxIsCommittedDurablyWhateverTheSessionsDefault) {
    auto* estacao = static_cast<PGconn*>(erp_->handle().nativo);
    test::ExecNativo(estacao, "set synchronous_commit = off");
    test::ExecNativo(estacao, "create table ornix_pcp.pa_sincronia (valor text)");
    test::ExecNativo(
        estacao,
        "create function ornix_pcp.pa_anotar_sincronia() returns trigger language plpgsql"
        " as $$ begin insert into ornix_pcp.pa_sincronia"
        " values (current_setting('synchronous_commit')); return new; end $$");
    test::ExecNativo(estacao,
                     "create trigger pa_anotar_sincronia after insert on ornix_pcp.lote_entrada for"
                     " each row execute function ornix_pcp.pa_anotar_sincronia()");
    TAmbienteRoteiro ambiente;
    Rodar(ambiente, {{CaixaContraFile()}});

    EXPECT_EQ(ambiente.respostas, std::vector<std::string>{kRespostaOk});
    auto anotado = Abrir("select valor from ornix_pcp.pa_sincronia");
    ASSERT_EQ(anotado->recordCount(), 1u);
    EXPECT_EQ(anotado->fieldByName("valor").asString(), "on");
    EXPECT_EQ(Abrir("select current_setting('synchronous_commit') as valor from dual")
                  ->fieldByName("valor")
                  .asString(),
              "off")
        << "the session's own setting stays";
}

INSTANTIATE_TEST_SUITE_P(Db, CicloServidorTest, ::testing::Values(db::BackendKind::Postgres),
                         pa::test::BackendName);

// The station's PostgreSQL server stops (at once, as in a crash) while a box is on its way, and
// stays down through several attempts, as long as the longest pause would have grown without its
// cap; then it starts again. The box waits and is answered at the first attempt after the start,
// whose pause is never longer than the cap: a station resumes within a short pause of its server.
TEST(CicloServidorParado, ABoxWaitingForAStoppedServerIsTakenAtTheFirstAttemptAfterItStarts) {
    pa::test::ServidorProprio servidor;
    PGconn* estacao = PQconnectdb(servidor.CriarErp().c_str());
    ASSERT_EQ(PQstatus(estacao), CONNECTION_OK) << PQerrorMessage(estacao);
    db::Session::instance().attach(db::kDataBase, db::AdoptPostgres(estacao));

    constexpr size_t kTentativasParado = 8;  // 0.25 s doubled 7 times is 32 s
    TAmbienteRoteiro ambiente;
    ambiente.leituras = {{CaixaContraFile()}};
    ambiente.aoAguardar = [&] {
        if (ambiente.esperas.size() == kTentativasParado) {
            servidor.Iniciar();
            ambiente.eventos.push_back("ServidorIniciado");
        }
        return ambiente.esperas.size() <= kTentativasParado;
    };
    TEtiquetaRegistrada etiqueta;
    etiqueta.aoImprimir = [&] {
        if (etiqueta.chamadas.size() == 1) {
            servidor.Parar();
            ambiente.eventos.push_back("ServidorParado");
        }
    };
    TEtapaSeparacaoLote separacao;
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma}, etiqueta,
                         separacao);
    ciclo.Execute();

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(ambiente.respostas, std::vector<std::string>{kRespostaOk});
    EXPECT_EQ(ambiente.esperas.size(), kTentativasParado) << "no pause after the server started";
    // A controller waits at most a couple of seconds more than its server was away.
    for (const auto espera : ambiente.esperas)
        EXPECT_LE(espera, std::chrono::seconds(2));
    std::vector<std::string> marcos;
    for (const std::string& e : ambiente.eventos)
        if (e == "ServidorParado" || e == "ServidorIniciado" || e == "Restabelecido" ||
            e.rfind("Indisponivel:", 0) == 0 || e.rfind("Resposta:", 0) == 0)
            marcos.push_back(e.rfind("Indisponivel:", 0) == 0 ? "Indisponivel" : e);
    EXPECT_EQ(marcos,
              (std::vector<std::string>{"ServidorParado", "Indisponivel", "ServidorIniciado",
                                        std::string("Resposta:") + kRespostaOk, "Restabelecido"}));
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 1u);
    db::Session::instance().clear();
    PQfinish(estacao);
}

// A disk that fills and is freed again under the station's ERP. SQLite: the ERP lives on a small
// tmpfs of its own, filled to the last block by a file that is removed when space returns (the
// logs are checkpointed and truncated first, so the next commit must grow one). PostgreSQL: the
// server answers as on a full disk (ServidorSemEspaco).
class TDiscoCheio {
  public:
    explicit TDiscoCheio(db::BackendKind kind) : kind_(kind) {
        if (kind == db::BackendKind::Postgres) {
            erp_ = std::make_unique<pa::test::FreshErp>(kind);
            db::Session::instance().attach(db::kDataBase, erp_->connection());
            return;
        }
        std::string modelo = (std::filesystem::temp_directory_path() / "pa_disco_XXXXXX").string();
        if (!mkdtemp(modelo.data()))
            throw std::runtime_error("cannot create a temporary folder");
        pasta_ = modelo;
        if (mount("tmpfs", pasta_.c_str(), "tmpfs", 0, "size=8m") != 0)
            throw std::runtime_error(std::string("cannot mount a small tmpfs (needs root): ") +
                                     std::strerror(errno));
        montado_ = true;
        erp::CreateSqlite(pasta_ / "erp", true);
        sqlite_ = erp::OpenSqlite(pasta_ / "erp");
        db::Session::instance().attach(db::kDataBase, db::AdoptSqlite(sqlite_));
    }
    ~TDiscoCheio() {
        db::Session::instance().clear();
        erp_.reset();
        if (sqlite_)
            sqlite3_close(sqlite_);
        if (montado_)
            umount2(pasta_.c_str(), MNT_DETACH);
        std::error_code ignorado;
        if (!pasta_.empty())
            std::filesystem::remove_all(pasta_, ignorado);
    }
    TDiscoCheio(const TDiscoCheio&) = delete;
    TDiscoCheio& operator=(const TDiscoCheio&) = delete;

    void Encher() {
        if (kind_ == db::BackendKind::Postgres) {
            test::ServidorSemEspaco(static_cast<PGconn*>(erp_->handle().nativo));
            return;
        }
        sqlite3* outra = erp::OpenSqlite(pasta_ / "erp");
        EXPECT_EQ(sqlite3_exec(outra, "pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(outra);
        sqlite3_close(outra);
        std::FILE* f = std::fopen((pasta_ / "enchimento").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bloco(4096, 'x');
        while (std::fwrite(bloco.data(), 1, bloco.size(), f) == bloco.size() && std::fflush(f) == 0)
            continue;
        std::fclose(f);
    }
    void Liberar() {
        if (kind_ == db::BackendKind::Postgres)
            test::ServidorComEspaco(static_cast<PGconn*>(erp_->handle().nativo));
        else
            std::filesystem::remove(pasta_ / "enchimento");
    }

  private:
    db::BackendKind kind_;
    std::unique_ptr<pa::test::FreshErp> erp_;
    std::filesystem::path pasta_;
    bool montado_ = false;
    sqlite3* sqlite_ = nullptr;
};

class CicloDiscoCheioTest : public ::testing::TestWithParam<db::BackendKind> {};

// The disk fills while a box is on the scale. That is no failure of the station: the controller
// hears "400: " with the reason at once, the status says the disk is full, and the station waits;
// once space returns the box's refusal is recorded, the next box is taken, and the refused box,
// sent again, is recorded as any new box.
TEST_P(CicloDiscoCheioTest, ABoxMetByAFullDiskIsRefusedWithTheReasonAndTheStationGoesOnWithSpace) {
    TDiscoCheio disco(GetParam());
    TAmbienteRoteiro ambiente;
    Leitura primeira{CaixaContraFile(1234501)};
    primeira.antes = [&] { disco.Encher(); };
    ambiente.aoAguardar = [&] {
        if (ambiente.esperas.size() == 2)
            disco.Liberar();  // after one more attempt on the full disk
        return ambiente.esperas.size() <= 2;
    };
    Rodar(ambiente, {primeira, {CaixaContraFile(1234502)}, {CaixaContraFile(1234501)}});

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(ambiente.esperas.size(), 2u);
    ASSERT_EQ(ambiente.respostas.size(), 3u);
    // SQLite says which write met the full disk: a file that could not grow, or another.
    const std::vector<std::string> motivos =
        GetParam() == db::BackendKind::Sqlite
            ? std::vector<std::string>{"database or disk is full",
                                       "disk I/O error: No space left on device"}
            : std::vector<std::string>{test::kMotivoServidorSemEspaco};
    const auto semEspaco =
        std::find_if(ambiente.eventos.begin(), ambiente.eventos.end(),
                     [](const std::string& e) { return e.rfind("SemEspaco:", 0) == 0; });
    ASSERT_NE(semEspaco, ambiente.eventos.end());
    const std::string motivo = semEspaco->substr(std::string("SemEspaco:").size());
    EXPECT_NE(std::find(motivos.begin(), motivos.end(), motivo), motivos.end()) << motivo;
    const std::string recusa = std::string(kErro9999) + ": " + motivo;
    EXPECT_EQ(ambiente.respostas[0], kPrefixoRespostaErro + recusa);
    EXPECT_EQ(ambiente.respostas[1], kRespostaOk);
    EXPECT_EQ(ambiente.respostas[2], kRespostaOk);
    std::vector<std::string> marcos;
    for (const std::string& e : ambiente.eventos)
        if (e.rfind("SemEspaco:", 0) == 0 || e.rfind("Indisponivel:", 0) == 0 ||
            e == "Restabelecido" || e.rfind("Resposta:", 0) == 0)
            marcos.push_back(e);
    EXPECT_EQ(marcos,
              (std::vector<std::string>{"Resposta:" + std::string(kPrefixoRespostaErro) + recusa,
                                        "SemEspaco:" + motivo, "Restabelecido",
                                        std::string("Resposta:") + kRespostaOk,
                                        std::string("Resposta:") + kRespostaOk}));

    auto registros = Abrir(kRegistros);
    ASSERT_EQ(registros->recordCount(), 3u);
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), recusa);
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), 1234501);
    EXPECT_EQ(Coluna(*registros, "id_lote_entrada"), kNulo);
    EXPECT_EQ(Coluna(*registros, "id_linha_producao"), 1);
    for (registros->next(); !registros->eof(); registros->next())
        EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), kMensagemLoteGerado);
    EXPECT_EQ(Abrir("select * from ornix_pcp.lote_entrada")->recordCount(), 2u);
}

PA_BOTH_BACKENDS(CicloDiscoCheioTest);

// One failing box per case on a fresh demo ERP: the one error row it must leave.
struct CasoErro {
    CasoErro(const char* nome, std::vector<std::string> preparo, std::string registro,
             std::string mensagem, double preEtiqueta, double linha, double ordem,
             FornecedorEsteira esteira = FornecedorEsteira::Torfresma, std::string erroLink = {})
        : nome(nome),
          preparo(std::move(preparo)),
          registro(std::move(registro)),
          mensagem(std::move(mensagem)),
          preEtiqueta(preEtiqueta),
          linha(linha),
          ordem(ordem),
          esteira(esteira),
          erroLink(std::move(erroLink)) {}
    const char* nome;
    std::vector<std::string> preparo;  // statements run on the demo ERP first
    std::string registro;
    std::string mensagem;
    double preEtiqueta, linha, ordem;  // kNulo: Null
    FornecedorEsteira esteira;
    std::string erroLink;  // an error the link sets with the record
};

void PrintTo(const CasoErro& caso, std::ostream* os) {
    *os << caso.nome;
}

const CasoErro kCasosErro[] = {
    {"produto_zerado", {}, Registro(0, 1234501, "04", "18930"), kErro0001, kNulo, kNulo, kNulo},
    {"registro_curto", {}, "000123456", kErro0001, kNulo, kNulo, kNulo},
    {"pre_etiqueta_zerada", {}, Registro(123456, 0, "04", "18930"), kErro0001, 0, kNulo, kNulo},
    {"caixa_inexistente", {}, CaixaContraFile(9999999), kErro0004, kNulo, kNulo, kNulo},
    {"pre_etiqueta_letras", {}, "000123456ABCDEFGHIJR1 04%18930g", kErro0004, kNulo, kNulo, kNulo},
    {"caixa_ja_utilizada",
     {"insert into ornix_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, "
      "id_lote_entrada, mensagem_erro) values (900, 1234502, 900, 'Gerado Lote Entrada')"},
     CaixaContraFile(1234502),
     kErro0005,
     1234502,
     kNulo,
     kNulo},
    {"linha_inativa",
     {"update ornix_pcp.linha_producao set ativa = 0 where id_linha_producao = 1"},
     CaixaContraFile(),
     kErro0014,
     1234501,
     1,
     kNulo},
    {"amostra_nao_coletada",
     {},
     Registro(200100, 1234505, "06", "10960"),
     kErro0018,
     1234505,
     1,
     kNulo},
    {"peso_zero", {}, CaixaContraFile(1234501, "00000"), kErro0002, 1234501, 1, kNulo},
    {"peso_letras", {}, CaixaContraFile(1234501, "18a30"), kErro0002, 1234501, 1, kNulo},
    {"asuan_sem_pecas",
     {},
     CaixaContraFile(1234501, "18930", "00"),
     kErro0010,
     1234501,
     1,
     kNulo,
     FornecedorEsteira::Asuan},
    {"produto_sem_ordem",
     {},
     Registro(300200, 1234501, "01", "16000"),
     kErro0006,
     1234501,
     1,
     kNulo},
    {"produto_desconhecido",
     {},
     Registro(777777, 1234501, "01", "16000"),
     kErro0006,
     1234501,
     1,
     kNulo},
    {"peso_abaixo", {}, CaixaContraFile(1234501, "13930"), kErro0008, 1234501, 1, 101},
    {"peso_acima", {}, CaixaContraFile(1234501, "34940"), kErro0009, 1234501, 1, 101},
    {"pecas_abaixo", {}, CaixaContraFile(1234501, "18910", "00"), kErro0011, 1234501, 1, 101},
    {"pecas_acima", {}, CaixaContraFile(1234501, "18970", "07"), kErro0012, 1234501, 1, 101},
    {"peso_padrao_fora", {}, Registro(200100, 1234504, "06", "11360"), kErro0015, 1234504, 1, 102},
    {"erro_do_link",
     {},
     "00000000000000000000000000000g",
     std::string(kErro0019) + ": 12345",
     kNulo,
     kNulo,
     kNulo,
     FornecedorEsteira::Serial,
     std::string(kErro0019) + ": 12345"},
};

using CicloErroTest = test::ErpCasoTest<CasoErro>;

TEST_P(CicloErroTest, LeavesOneErrorRecordAndNoEntryLot) {
    const CasoErro& caso = this->caso();
    for (const auto& sql : caso.preparo)
        Exec(sql);
    Exec("delete from ornix_pcp.producao_automatica where id_producao_automatica <> 900");
    TAmbienteRoteiro ambiente;
    Leitura leitura{caso.registro, caso.erroLink};
    Rodar(ambiente, {leitura}, caso.esteira);

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_TRUE(Abrir("select * from ornix_pcp.lote_entrada")->isEmpty());
    auto registros = Abrir(std::string(kRegistros)
                               .replace(std::string(kRegistros).find("order by"), 0,
                                        "where id_producao_automatica <> 900 "));
    ASSERT_EQ(registros->recordCount(), 1u);
    EXPECT_EQ(registros->fieldByName("mensagem_erro").asString(), caso.mensagem);
    EXPECT_EQ(Coluna(*registros, "id_pre_etiqueta"), caso.preEtiqueta);
    EXPECT_EQ(Coluna(*registros, "id_linha_producao"), caso.linha);
    EXPECT_EQ(Coluna(*registros, "id_tabela_pcp"), caso.ordem);
    EXPECT_EQ(Coluna(*registros, "id_lote_entrada"), kNulo);
    EXPECT_EQ(registros->fieldByName("string_plc").asString(), caso.registro);
    if (caso.esteira == FornecedorEsteira::Torfresma)
        EXPECT_EQ(ambiente.respostas,
                  std::vector<std::string>{kPrefixoRespostaErro + caso.mensagem});
    else
        EXPECT_TRUE(ambiente.respostas.empty());
}

PA_CASOS_NOS_DOIS_BANCOS(CicloErroTest, CasoErro, kCasosErro);

}  // namespace
}  // namespace pa::production
