// Lot separation and samples through the cycle on a fresh demo ERP, on SQLite and PostgreSQL: one
// table of scenarios (destination settings, the lot and order as found, one box -> the lot it
// joins, its position, the lot's state, the sample marks and the error), the spread-sample
// divisor of 0, a failure between the lot write and the pre-label write, an order's boxes on a
// production date that is not the calendar day, and two stations packing the same product and
// date at once on PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/number_text.h"
#include "db/query.h"
#include "db/session.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/separacao_lote.h"
#include "routines/rotinas_banco.h"
#include "tests/production/casos_erp.h"
#include "tests/production/destino_lotes.h"
#include "tests/production/duas_estacoes.h"
#include "tests/production/roteiro.h"
#include "tests/support/fresh_erp.h"

namespace pa::production {
namespace {

using test::DestinoComLotes;
using test::Registro;
using test::TAmbienteRoteiro;

constexpr long kPreEtiqueta = 1234501;  // the box: product 123456 (1001), order 101, 4 pieces
constexpr double kSemValor = -1;        // an expected Null

void Executar(const std::string& sql) {
    db::Query(db::kDataBase, sql).execSQL();
}

double NumeroDe(const std::string& sql) {
    db::Query q(db::kDataBase, sql);
    q.open();
    return q.isEmpty() || q.field(0).isNull() ? kSemValor : q.field(0).asFloat();
}

std::string Texto(const std::string& sql) {
    db::Query q(db::kDataBase, sql);
    q.open();
    return q.isEmpty() ? std::string() : q.field(0).asString();
}

// A separation lot of today's date holding one order's boxes of these net weights (the ones at
// the positions in `amostras` are samples the station took), the last weighed `minutos` ago; its
// PESO_PRODUZIDO is their sum. Returns its key.
struct LoteEncontrado {
    std::vector<double> pesos;  // empty: no lot
    std::set<int> amostras;
    double totalAmostras = 2;
    int minutos = 1;
    double ordem = 101, produto = 1001, sequencia = 1;
};

double CriarLote(const LoteEncontrado& l, long& proximaPreEtiqueta) {
    const double chave = ProximoValorSequencia("ORNIX_PCP.SQ_LOTE_SEPARACAO");
    double produzido = 0;
    for (double p : l.pesos)
        produzido += p;
    db::Query lote(db::kDataBase,
                   "insert into ornix_pcp.lote_separacao (id_lote_separacao, codigo_empresa, "
                   "data_lote, sequencial_produto, sequencia_lote, peso_limite_lote, "
                   "peso_produzido, total_amostras, situacao) values (:chave, 1, trunc(sysdate), "
                   ":produto, :sequencia, 100, :produzido, :amostras, 'A')");
    lote.param("chave").setAsFloat(chave);
    lote.param("produto").setAsFloat(l.produto);
    lote.param("sequencia").setAsFloat(l.sequencia);
    lote.param("produzido").setAsFloat(produzido);
    lote.param("amostras").setAsFloat(l.totalAmostras);
    lote.execSQL();
    db::Query pre(db::kDataBase,
                  "insert into ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                  "sequencial_produto, id_tabela_pcp, quantidade, peso_liquido, amostra, "
                  "amostra_automatica, id_lote_separacao, sequencia_etiqueta, data_criacao) "
                  "values (:id, 1, :produto, :ordem, 4, :peso, :amostra, :automatica, :lote, "
                  ":posicao, sysdate - :minutos / 1440)");
    for (size_t i = 0; i < l.pesos.size(); ++i) {
        const bool amostra = l.amostras.count(static_cast<int>(i) + 1) > 0;
        pre.param("id").setAsFloat(static_cast<double>(proximaPreEtiqueta++));
        pre.param("produto").setAsFloat(l.produto);
        pre.param("ordem").setAsFloat(l.ordem);
        pre.param("peso").setAsFloat(l.pesos[i]);
        pre.param("amostra").setAsString(amostra ? "S" : "N");
        pre.param("automatica").setAsFloat(amostra ? 1 : 0);
        pre.param("lote").setAsFloat(chave);
        pre.param("posicao").setAsFloat(static_cast<double>(i + 1));
        pre.param("minutos").setAsFloat(l.minutos);
        pre.execSQL();
    }
    return chave;
}

// Runs the cycle with the lot step over the readings; the station stops when they run out.
void RodarComLotes(TAmbienteRoteiro& ambiente, std::vector<test::Leitura> leituras) {
    ambiente.leituras.assign(leituras.begin(), leituras.end());
    TEtapaEtiqueta etiqueta;
    TSeparacaoLote separacao;
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma}, etiqueta,
                         separacao);
    ciclo.Execute();
}

// Boxes of 18 kg net of order 101 at the scale, one per pre-label from `primeira`.
std::vector<test::Leitura> Caixas(long primeira, int quantas) {
    std::vector<test::Leitura> caixas;
    for (int i = 0; i < quantas; ++i)
        caixas.emplace_back(Registro(123456, primeira + i, "04", "18930"));
    return caixas;
}

std::string UltimaMensagem() {
    return Texto(
        "select mensagem_erro from ornix_pcp.producao_automatica "
        "order by id_producao_automatica desc");
}

std::string DaCaixa(const char* coluna) {
    return std::string("select ") + coluna +
           " from ornix_pcp.pre_etiqueta where id_pre_etiqueta = " + std::to_string(kPreEtiqueta);
}

// Every lot weighs what its pre-labels weigh.
std::string LotesQueNaoSomamSuasCaixas() {
    return Texto(
        "select min(l.id_lote_separacao) from ornix_pcp.lote_separacao l "
        "where abs(l.peso_produzido - nvl((select sum(p.peso_liquido) "
        "from ornix_pcp.pre_etiqueta p where p.id_lote_separacao = l.id_lote_separacao), 0)) "
        "> 0.0005");
}

struct Cenario {
    const char* nome;
    std::string destino;  // destination 30's settings over its base
    std::vector<std::string> preparo;
    LoteEncontrado lote;  // L, the last lot of the product and date
    std::string gramas;   // the box's gross weight; its tare is 0.93 kg
    // The box's outcome.
    char escolhido;  // 'L' joins L, 'N' a new lot, '-' no lot
    double sequenciaLote, posicao;
    std::string situacao, situacaoL;  // of the box's lot and of L afterwards
    std::string amostra;
    double ultima;
    std::string mensagem;
};

void PrintTo(const Cenario& c, std::ostream* os) {
    *os << c.nome;
}

const std::string kGravada = kMensagemLoteGerado;
// Three spread samples with the first and the last box: n = 3 + 1 + 1 - 1 = 4, a step of 25 kg.
const std::string kEspalhadaN4 =
    "qtde_caixa_coleta_lote = 3, coleta_primeira_caixa_lote = 1, coleta_ultima_caixa_lote = 1";
const std::string kOutraOrdem130 =
    "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
    "id_linha_producao, situacao, data_programacao, prioridade, operacao, data_criacao) "
    "values (130, 1, 'Contra filé do cliente', 1, 'A', trunc(sysdate), 5, 'P', sysdate)";
const std::string kItemDa130 =
    "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
    "sequencial_produto, situacao, id_processo, quantidade_produzir, tipo_unidade_medida, "
    "qtd_minima_pecas, qtd_maxima_pecas, id_ordem_venda) "
    "values (1301, 130, 1001, 'A', 1, 50, 'U', 1, 6, 900)";
const std::string kLote4DeOutroProduto =
    "insert into ornix_pcp.lote_separacao (id_lote_separacao, data_lote, sequencial_produto, "
    "sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, situacao) "
    "values (500, trunc(sysdate), 1002, 4, 100, 0, 0, 'A')";
const std::string kItemDe36Kg =
    "update ornix_pcp.item_tabela_pcp set quantidade_produzir = 2 where id_item_tabela_pcp = 1011";
const std::vector<double> k95Em10 = {9.5, 9.5, 9.5, 9.5, 9.5, 9.5, 9.5, 9.5, 9.5, 9.5};

// Each row: the name, the destination, what is prepared, the lot L as found, the box's grams;
// then the lot the box gets, that lot's number when new, the box's position, the lot's and L's
// SITUACAO, AMOSTRA, ULTIMA_ETIQUETA_LOTE and the box's record.
// clang-format off
const Cenario kCenarios[] = {
    {"destino_sem_separacao", "utiliza_separacao_lote = 0", {}, {}, "6930",
     '-', kSemValor, kSemValor, "", "", "N", kSemValor, kGravada},
    // Lot 4 of the day is another product's: this product's first lot is number 5.
    {"primeira_caixa_do_dia_e_amostra", "coleta_primeira_caixa_lote = 1", {kLote4DeOutroProduto}, {}, "6930",
     'N', 5, 1, "A", "", "S", 0, kErro0020},
    // 95 kg in the lot and its two samples taken: 95 + 6 = 101 > 100 opens lot 2.
    {"lote_de_100_com_95_e_amostras_completas", "", {}, {k95Em10, {1, 6}}, "6930",
     'N', 2, 1, "A", "F", "N", 1, kGravada},
    // One sample missing: the box joins the full lot, now 101 kg and closed ("F").
    {"lote_de_100_com_95_e_uma_amostra_faltando", "", {}, {k95Em10, {1}}, "6930",
     'L', kSemValor, 11, "F", "F", "N", 0, kGravada},
    // 85 kg, average 10.63: 85 + 6 = 91 fits, but 91 + 10.63 > 100 closes the lot.
    {"lote_com_85_fecha_sem_caber_outra_media", "", {}, {{10, 10, 10, 10, 10, 10, 10, 15}, {}}, "6930",
     'L', kSemValor, 9, "F", "F", "N", 0, kGravada},
    {"lote_com_50_segue_aberto", "", {}, {{10, 10, 10, 10, 10}, {}}, "6930",
     'L', kSemValor, 6, "A", "A", "N", 0, kGravada},
    // 70 minutes since the order's last box, longer than 0.0417 days (an hour).
    {"pausa_de_70_minutos", "", {}, {{10, 10}, {}, 2, 70}, "6930",
     'N', 2, 1, "A", "F", "N", 0, kGravada},
    // The first spread sample is the first box that finds 25 kg in the lot, the second 50 kg.
    {"espalhada_n4_com_24", kEspalhadaN4, {}, {{8, 8, 8}, {1}, 5}, "6930",
     'L', kSemValor, 4, "A", "A", "N", 0, kGravada},
    {"espalhada_n4_primeira_aos_25", kEspalhadaN4, {}, {{8, 8, 9}, {1}, 5}, "6930",
     'L', kSemValor, 4, "A", "A", "S", 0, kErro0020},
    {"espalhada_n4_segunda_nao_aos_49", kEspalhadaN4, {}, {{8, 8, 9, 8, 8, 8}, {1, 4}, 5}, "6930",
     'L', kSemValor, 7, "A", "A", "N", 0, kGravada},
    {"espalhada_n4_segunda_aos_50", kEspalhadaN4, {}, {{8, 8, 9, 8, 8, 9}, {1, 4}, 5}, "6930",
     'L', kSemValor, 7, "A", "A", "S", 0, kErro0020},
    // 90 kg and an average of 10: this box makes the lot's 100 kg, the last box's sample.
    {"ultima_caixa_do_lote",
     "coleta_ultima_caixa_lote = 1, coleta_aleatoria_caixa_lote = 0, qtde_caixa_coleta_lote = 0",
     {}, {{10, 10, 10, 10, 10, 10, 10, 10, 10}, {}, 1}, "6930",
     'L', kSemValor, 10, "F", "F", "S", 0, kErro0020},
    // Sampling without a rule that can take a box in the middle of a lot.
    {"coleta_sem_regra_para_o_meio_do_lote", "coleta_aleatoria_caixa_lote = 0", {}, {{10, 10}, {}}, "6930",
     'L', kSemValor, 3, "A", "A", "N", 0, kErro0018},
    // Order 130 of the same product, destination, line and date has started with 20 kg of its
    // 1254.5 kg lot limit: every box of order 101 waits until it is finished.
    {"outra_op_iniciada_erro_0022", "controle_lote_por_op = 1, qtde_maxima_kg_lote = 1254.5",
     {kOutraOrdem130, kItemDa130}, {{20}, {}, 2, 1, 130}, "6930",
     '-', kSemValor, kSemValor, "", "A", "N", kSemValor,
     "ERROR_0022: Operação não permitida! A O.P ( 130 ), falta pesar 1.234,50 Kg, é necessário "
     "concluir a mesma!"},
    // The item's 2 boxes of 18 kg make 36 kg: 30 kg in the lot and a box of 7 kg exceed it.
    {"op_com_o_peso_programado_erro_0021", "controle_lote_por_op = 1", {kItemDe36Kg}, {{15, 15}, {}}, "7930",
     '-', kSemValor, kSemValor, "", "A", "N", kSemValor, kErro0021},
    // 95 kg of the destination's 100 kg already in lots for the order: a box of 6 kg is too much.
    {"op_sem_restante_para_a_caixa_erro_0021", "controle_lote_por_op = 1", {}, {{50, 45}, {}}, "6930",
     '-', kSemValor, kSemValor, "", "A", "N", kSemValor, kErro0021},
};
// clang-format on

using SeparacaoLoteCenarios = test::ErpCasoTest<Cenario>;

TEST_P(SeparacaoLoteCenarios, TheBoxJoinsItsLotWithItsPositionAndSampleMarks) {
    const Cenario& c = caso();
    DestinoComLotes(c.destino);
    for (const auto& sql : c.preparo)
        Executar(sql);
    long preEtiquetas = 7000001;
    const double L = c.lote.pesos.empty() ? kSemValor : CriarLote(c.lote, preEtiquetas);
    const double lotesAntes = NumeroDe("select count(*) from ornix_pcp.lote_separacao");

    TAmbienteRoteiro ambiente;
    RodarComLotes(ambiente, {{Registro(123456, kPreEtiqueta, "04", c.gramas)}});

    EXPECT_EQ(ambiente.falhas, 0);
    EXPECT_EQ(UltimaMensagem(), c.mensagem);
    const double lote = NumeroDe(DaCaixa("id_lote_separacao"));
    switch (c.escolhido) {
        case '-':
            EXPECT_EQ(lote, kSemValor);
            EXPECT_EQ(NumeroDe("select count(*) from ornix_pcp.lote_separacao"), lotesAntes);
            break;
        case 'L':
            EXPECT_EQ(lote, L);
            break;
        default:
            EXPECT_NE(lote, kSemValor);
            EXPECT_NE(lote, L);
            EXPECT_EQ(NumeroDe("select sequencia_lote from ornix_pcp.lote_separacao "
                               "where id_lote_separacao = " +
                               FloatToStr(lote)),
                      c.sequenciaLote);
    }
    EXPECT_EQ(NumeroDe(DaCaixa("sequencia_etiqueta")), c.posicao);
    EXPECT_EQ(Texto(DaCaixa("amostra")), c.amostra);
    EXPECT_EQ(NumeroDe(DaCaixa("ultima_etiqueta_lote")), c.ultima);
    if (lote != kSemValor) {
        EXPECT_EQ(Texto("select situacao from ornix_pcp.lote_separacao where id_lote_separacao = " +
                        FloatToStr(lote)),
                  c.situacao);
        const double bruto = TryStrToFloat(c.gramas).value_or(0) / 1000;
        EXPECT_NEAR(NumeroDe(DaCaixa("peso_liquido")), bruto - 0.93, 1e-9);
        EXPECT_NEAR(NumeroDe(DaCaixa("tara")), 0.93, 1e-9);
        EXPECT_EQ(NumeroDe(DaCaixa("pecas")), 4);
        EXPECT_EQ(NumeroDe(DaCaixa("id_tabela_pcp")), 101);
        const bool amostra = c.amostra == "S";
        EXPECT_EQ(NumeroDe(DaCaixa("amostra_automatica")), amostra ? 1 : kSemValor);
        EXPECT_EQ(Texto(DaCaixa("user_separacao_amostra")), amostra ? UsuarioAtual() : "");
        EXPECT_EQ(NumeroDe(DaCaixa("data_separacao_amostra")) != kSemValor, amostra);
    }
    if (L != kSemValor)
        EXPECT_EQ(Texto("select situacao from ornix_pcp.lote_separacao where id_lote_separacao = " +
                        FloatToStr(L)),
                  c.situacaoL);
    EXPECT_EQ(LotesQueNaoSomamSuasCaixas(), "");
    const bool gravada = c.mensagem == kGravada;
    EXPECT_EQ(NumeroDe("select count(*) from ornix_pcp.lote_entrada"), gravada ? 1 : 0);
}

PA_CASOS_NOS_DOIS_BANCOS(SeparacaoLoteCenarios, Cenario, kCenarios);

class SeparacaoLoteTest : public pa::test::ErpTest {};

// One sample taken by the first box and none to spread: n = 0 + 1 + 0 - 1 = 0. The next box
// ends the loop as an unexpected failure whose record names the destination and its setting.
TEST_P(SeparacaoLoteTest, ASpreadWithoutAStepIsAFailureThatNamesTheSetting) {
    DestinoComLotes("coleta_primeira_caixa_lote = 1, qtde_caixa_coleta_lote = 0");
    long pre = 7000001;
    CriarLote({{10}, {1}, 1}, pre);
    TAmbienteRoteiro ambiente;
    RodarComLotes(ambiente, {{Registro(123456, kPreEtiqueta, "04", "6930")},
                             {Registro(123456, kPreEtiqueta + 1, "04", "6930")}});
    EXPECT_EQ(ambiente.falhas, 1);
    EXPECT_EQ(ambiente.leituras.size(), 1u) << "the loop must end after the failure";
    const std::string mensagem = UltimaMensagem();
    EXPECT_NE(mensagem.find("destino de abate 30"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("QTDE_CAIXA_COLETA_LOTE"), std::string::npos) << mensagem;
}

// The box's statements after the lot write fail (a column of the pre-label is gone): the turn is
// rolled back, so the lot neither counts the box nor was closed or opened for it, and the
// pre-label shows no lot.
TEST_P(SeparacaoLoteTest, AFailureBetweenTheLotAndThePreLabelLeavesNeither) {
    const struct {
        const char* nome;
        const char* lote;  // the current lot's state
    } casos[] = {
        {"continua o lote", "peso_limite_lote = 100"},
        {"abre outro lote", "peso_limite_lote = 15, total_amostras = 0"},
    };
    DestinoComLotes("");
    Executar(
        "alter table ornix_pcp.pre_etiqueta rename column user_separacao_amostra "
        "to usuario_separacao");
    long pre = 7000001;
    for (const auto& c : casos) {
        Executar("delete from ornix_pcp.lote_separacao");
        const double L = CriarLote({{10, 10}, {}}, pre);
        Executar(std::string("update ornix_pcp.lote_separacao set ") + c.lote);
        TAmbienteRoteiro ambiente;
        RodarComLotes(ambiente, {{Registro(123456, kPreEtiqueta, "04", "6930")}});
        EXPECT_EQ(ambiente.falhas, 1) << c.nome;
        EXPECT_EQ(NumeroDe("select count(*) from ornix_pcp.lote_separacao"), 1) << c.nome;
        EXPECT_EQ(NumeroDe("select peso_produzido from ornix_pcp.lote_separacao"), 20) << c.nome;
        EXPECT_EQ(Texto("select situacao from ornix_pcp.lote_separacao where id_lote_separacao = " +
                        FloatToStr(L)),
                  "A")
            << c.nome;
        EXPECT_EQ(NumeroDe(DaCaixa("id_lote_separacao")), kSemValor) << c.nome;
        EXPECT_EQ(NumeroDe(DaCaixa("sequencia_etiqueta")), kSemValor) << c.nome;
    }
}

// A box refused because no sample rule takes a box in the middle of a lot comes back: weighed
// again, it counts once, in the lot it joins again, or after a long pause in the next lot, which
// its first lot then no longer counts it in.
TEST_P(SeparacaoLoteTest, ABoxThatComesBackCountsInItsLotOnce) {
    const struct {
        const char* nome;
        bool pausa;
        double pesoL, pesoNovo;  // L's and the next lot's PESO_PRODUZIDO afterwards
    } casos[] = {
        {"no mesmo lote", false, 26, kSemValor},
        {"no lote seguinte", true, 20, 6},
    };
    DestinoComLotes("coleta_aleatoria_caixa_lote = 0");
    constexpr long kCaixa = 7200001;
    pa::test::CaixasEsperando(kCaixa, 2);
    long pre = 7000001;
    for (size_t i = 0; i < std::size(casos); ++i) {
        const auto& c = casos[i];
        Executar("update ornix_pcp.pre_etiqueta set id_lote_separacao = null");
        Executar("delete from ornix_pcp.lote_separacao");
        const std::string L = FloatToStr(CriarLote({{10, 10}, {}}, pre));
        const long caixa = kCaixa + static_cast<long>(i);
        test::Leitura deVolta(Registro(123456, caixa, "04", "6930"));
        if (c.pausa)
            deVolta.antes = [&] {
                Executar(
                    "update ornix_pcp.pre_etiqueta set data_criacao = sysdate - 70.0 / 1440 "
                    "where id_lote_separacao = " +
                    L);
            };
        TAmbienteRoteiro ambiente;
        RodarComLotes(ambiente, {{Registro(123456, caixa, "04", "6930")}, deVolta});

        EXPECT_EQ(ambiente.falhas, 0) << c.nome;
        EXPECT_EQ(ambiente.respostas,
                  (std::vector<std::string>{kPrefixoRespostaErro + std::string(kErro0018),
                                            kPrefixoRespostaErro + std::string(kErro0018)}))
            << c.nome;
        EXPECT_EQ(NumeroDe("select peso_produzido from ornix_pcp.lote_separacao "
                           "where id_lote_separacao = " +
                           L),
                  c.pesoL)
            << c.nome;
        EXPECT_EQ(NumeroDe("select peso_produzido from ornix_pcp.lote_separacao "
                           "where id_lote_separacao <> " +
                           L),
                  c.pesoNovo)
            << c.nome;
        EXPECT_EQ(LotesQueNaoSomamSuasCaixas(), "") << c.nome;
    }
}

PA_BOTH_BACKENDS(SeparacaoLoteTest);

// The boxes of one order on a production date that is not the server's calendar day: the first
// opens the date's lot as its sample, the others join it in turn.
struct DiaDiferente {
    const char* nome;
    std::string preparo;
    std::string dataProducao;  // the date the lot must carry, as SQL
};

void PrintTo(const DiaDiferente& c, std::ostream* os) {
    *os << c.nome;
}

const DiaDiferente kDiasDiferentes[] = {
    // The day starts at 23:59: until then the production date is yesterday.
    {"antes_da_hora_de_inicio_do_dia",
     "update ornix_pcp.parametros set hora_inicio_dia = trunc(sysdate) + 0.9993",
     "trunc(sysdate) - 1"},
    {"data_de_producao_do_item",
     "update ornix_pcp.item_tabela_pcp set data_producao = trunc(sysdate) - 3 "
     "where id_item_tabela_pcp = 1011",
     "trunc(sysdate) - 3"},
};

using SeparacaoLoteDiaDeProducao = test::ErpCasoTest<DiaDiferente>;

TEST_P(SeparacaoLoteDiaDeProducao, TheOrdersBoxesShareTheLotOfTheirProductionDate) {
    constexpr long kPrimeira = 7100001;
    DestinoComLotes("coleta_primeira_caixa_lote = 1");
    pa::test::CaixasEsperando(kPrimeira, 3);
    Executar(caso().preparo);
    TAmbienteRoteiro ambiente;
    RodarComLotes(ambiente, Caixas(kPrimeira, 3));

    EXPECT_EQ(ambiente.falhas, 0);
    const std::string caixas =
        " from ornix_pcp.pre_etiqueta where id_pre_etiqueta >= " + std::to_string(kPrimeira);
    EXPECT_EQ(NumeroDe("select count(distinct id_lote_separacao)" + caixas), 1);
    EXPECT_EQ(NumeroDe("select count(*) from ornix_pcp.lote_separacao where data_lote = " +
                       caso().dataProducao + " and id_lote_separacao in (select id_lote_separacao" +
                       caixas + ")"),
              1);
    EXPECT_EQ(Texto("select count(*) || ':' || min(sequencia_etiqueta) || '-' || "
                    "max(sequencia_etiqueta)" +
                    caixas),
              "3:1-3");
    EXPECT_EQ(NumeroDe("select count(*)" + caixas + " and amostra = 'S'"), 1);
    EXPECT_EQ(NumeroDe("select count(*) from ornix_pcp.lote_entrada"), 2);
    EXPECT_EQ(LotesQueNaoSomamSuasCaixas(), "");
}

PA_CASOS_NOS_DOIS_BANCOS(SeparacaoLoteDiaDeProducao, DiaDiferente, kDiasDiferentes);

// Two stations pack boxes of the same product and date at once.
class SeparacaoLoteDuasEstacoes : public test::DuasEstacoesTest {};

TEST_F(SeparacaoLoteDuasEstacoes, LotNumbersStayUniqueAndEachLotWeighsItsBoxes) {
    constexpr long kPrimeira = 4000000;
    constexpr int kPorEstacao = 150;
    DestinoComLotes("coleta_primeira_caixa_lote = 1");
    pa::test::CaixasEsperando(kPrimeira, 2 * kPorEstacao);

    TAmbienteRoteiro ambiente;
    EXPECT_TRUE(RodarEmDuasEstacoes(RodarComLotes, ambiente, Caixas(kPrimeira, kPorEstacao),
                                    Caixas(kPrimeira + kPorEstacao, kPorEstacao)));
    EXPECT_EQ(ambiente.falhas, 0);

    EXPECT_EQ(NumeroDe("select count(*) from ornix_pcp.pre_etiqueta where id_pre_etiqueta >= " +
                       std::to_string(kPrimeira) + " and id_lote_separacao is null"),
              0);
    const double lotes = NumeroDe("select count(*) from ornix_pcp.lote_separacao");
    EXPECT_GT(lotes, 10);
    EXPECT_EQ(NumeroDe("select count(distinct sequencia_lote) from ornix_pcp.lote_separacao"),
              lotes);
    EXPECT_EQ(NumeroDe("select max(sequencia_lote) from ornix_pcp.lote_separacao"), lotes);
    EXPECT_EQ(LotesQueNaoSomamSuasCaixas(), "");
}

}  // namespace
}  // namespace pa::production
