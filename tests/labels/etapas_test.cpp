// A label run's own steps on a fresh demo ERP, on both backends: the box record and its undo,
// the shelf slot, slaughter lots and carcass records, a whole run through every step, and a
// failure at each step with what its undo leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "common/datetime.h"
#include "db/query.h"
#include "labels/gera_etiqueta.h"
#include "labels/prateleira.h"
#include "labels/registro_abate.h"
#include "routines/rotinas_banco.h"
#include "tests/common/temp_dir.h"
#include "tests/labels/etapas_fixture.h"

namespace pa::labels::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The shelf slot that holds the box numbered `caixa`; Null when none.
Value VagaDaCaixa(const std::string& caixa) {
    return Valor(
        "select i.id_item_prateleira from ornix_pcp.item_prateleira i "
        "join ornix_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada "
        "where l.numero_caixa = :caixa",
        {{"caixa", caixa}});
}

Value LoteDaCaixa(const std::string& caixa) {
    return Valor("select id_lote_entrada from ornix_pcp.lote_entrada where numero_caixa = :c",
                 {{"c", caixa}});
}

// Records and shelves the box on its own run object, as a run's first steps do.
TGeraEtiquetaTesteira Gravada(const TEtiqueta& e) {
    TGeraEtiquetaTesteira run(e, false);
    run.GravarLoteEntrada();
    if (e.atualizaPrateleira)
        EXPECT_TRUE(run.AtualizarPrateleira());
    return run;
}

using Etapas = EtapasTest;

TEST_P(Etapas, TheEntryLotTakesEveryColumnOfTheLabelWithItsNullRules) {
    struct Caso {
        double pesoPadrao, recepcao;
        long double peso;
        double pecas;
        const char* leitura;
        Value pesoPadraoGravado, recepcaoGravada;
        const char* stringPlc;
    } casos[] = {
        {0, 0, 12.345L, 7, "PL123", Value::null(), Value::null(), "PL123%07%12345g"},
        {12.5, 42, 12.5L, 4, "1234501", Value(12.5), Value(42), "1234501%04%12500g"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        TEtiqueta e = CaixaDemo("R" + std::to_string(++n));
        e.atualizaPrateleira = false;
        e.geraProducaoAutomatica = true;
        e.pesoPadraoReal = c.pesoPadrao;
        e.idRecepcaoOrigem = Value(c.recepcao);
        e.pesoLiquido = c.peso;
        e.PreEtiquetaQtdePecas = c.pecas;
        e.PreEtiquetasLeitura = c.leitura;
        e.dataProducao = Date() + 0.75;  // a time of day: the lot keeps the date only
        e.dataAbate = Value::dateTime(Date() - 1 + 0.5);
        e.sexo = Value("M");
        e.idProcesso = 1;
        e.agruparProcesso = "G1";
        e.utilizaProcessoProducao = true;
        TGeraEtiquetaTesteira run(e, false);
        run.GravarLoteEntrada();
        const Value chave = run.Etiqueta().idLoteEntradaGerado;
        ASSERT_FALSE(chave.isNullOrEmpty());

        db::Query lote(db::kDataBase,
                       "select numero_caixa, data_producao, peso, quantidade, producao, "
                       "peso_padrao_real, id_recepcao_origem, data_abate, sexo, codigo_sif, "
                       "id_processo, agruparprocesso, utiliza_processo_producao, "
                       "id_recipiente_industrial, id_rastreio_origem, data_validade, "
                       "nome_terminal, id_item_tabela_pcp from ornix_pcp.lote_entrada "
                       "where id_lote_entrada = :id");
        lote.param("id").setValue(db::ParamType::Float, chave);
        lote.open();
        ASSERT_EQ(lote.recordCount(), 1u);
        EXPECT_EQ(lote.fieldByName("numero_caixa").asString(), "R" + std::to_string(n));
        EXPECT_EQ(lote.fieldByName("data_producao").asDateTime(), Date());
        EXPECT_DOUBLE_EQ(lote.fieldByName("peso").asFloat(), static_cast<double>(c.peso));
        EXPECT_EQ(lote.fieldByName("quantidade").asInteger(), 4);
        EXPECT_EQ(lote.fieldByName("producao").asInteger(), 0);  // the run sets it, not the step
        EXPECT_EQ(lote.fieldByName("peso_padrao_real").value().isNull(),
                  c.pesoPadraoGravado.isNull());
        if (!c.pesoPadraoGravado.isNull())
            EXPECT_DOUBLE_EQ(lote.fieldByName("peso_padrao_real").asFloat(), 12.5);
        EXPECT_EQ(lote.fieldByName("id_recepcao_origem").value().isNull(),
                  c.recepcaoGravada.isNull());
        if (!c.recepcaoGravada.isNull())
            EXPECT_EQ(lote.fieldByName("id_recepcao_origem").asInteger(), 42);
        EXPECT_EQ(lote.fieldByName("data_abate").asDateTime(), Date() - 1);
        EXPECT_EQ(lote.fieldByName("sexo").asString(), "M");
        EXPECT_EQ(lote.fieldByName("codigo_sif").asInteger(), 1234);
        EXPECT_EQ(lote.fieldByName("id_processo").asInteger(), 1);
        EXPECT_EQ(lote.fieldByName("agruparprocesso").asString(), "G1");
        EXPECT_EQ(lote.fieldByName("utiliza_processo_producao").asInteger(), 1);
        EXPECT_TRUE(lote.fieldByName("id_recipiente_industrial").isNull());
        EXPECT_TRUE(lote.fieldByName("id_rastreio_origem").isNull());
        EXPECT_EQ(lote.fieldByName("data_validade").asDateTime(), Date() + 60);
        EXPECT_EQ(lote.fieldByName("nome_terminal").asString(), "ESTACAO01");
        EXPECT_EQ(lote.fieldByName("id_item_tabela_pcp").asInteger(), 1011);

        db::Query producao(db::kDataBase,
                           "select string_plc, mensagem_erro, origem_automatica, id_pre_etiqueta, "
                           "data_producao, usuario_criacao from ornix_pcp.producao_automatica "
                           "where id_lote_entrada = :id");
        producao.param("id").setValue(db::ParamType::Float, chave);
        producao.open();
        ASSERT_EQ(producao.recordCount(), 1u);
        EXPECT_EQ(producao.field(0).asString(), c.stringPlc);
        EXPECT_EQ(producao.field(1).asString(), "Gerado Lote Entrada (Saída de Produção)");
        EXPECT_EQ(producao.field(2).asInteger(), 0);
        EXPECT_EQ(producao.field(3).asInteger(), 1234501);
        EXPECT_EQ(producao.field(4).asDateTime(), Date() + 0.75);
        EXPECT_FALSE(producao.field(5).isNull());
    }
}

// The ERP's trigger on the entry lots reads the package's state while the box is deleted: the
// reason reaches its log, and once the undo is over the state is back to 0 and another deletion
// leaves no log row. The state is the session's own: a second session reads 0 meanwhile.
TEST_P(Etapas, TheUndoDeletesTheBoxWhileTheErpReadsWhy) {
    TGeraEtiquetaTesteira run = Gravada(CaixaDemo("U1"));
    EXPECT_EQ(VagaDaCaixa("U1").asInt(), 11);
    const Value chave = run.Etiqueta().idLoteEntradaGerado;
    const Value vaga = VagaDaCaixa("U1");
    ASSERT_FALSE(vaga.isNull());

    run.DesfazerEtiqueta("04-Falha na impressão");
    EXPECT_TRUE(LoteDaCaixa("U1").isNull());
    EXPECT_TRUE(Valor("select id_lote_entrada from ornix_pcp.item_prateleira "
                      "where id_item_prateleira = :v",
                      {{"v", vaga}})
                    .isNull());
    db::Query log(db::kDataBase,
                  "select id_lote_entrada, numero_caixa, motivo, usuario "
                  "from ornix_pcp.lote_entrada_cancelado");
    log.open();
    ASSERT_EQ(log.recordCount(), 1u);
    EXPECT_EQ(log.field(0).asFloat(), chave.asDouble());
    EXPECT_EQ(log.field(1).asString(), "U1");
    EXPECT_EQ(log.field(2).asString(), "04-Falha na impressão");
    EXPECT_FALSE(log.field(3).isNull());
    EXPECT_EQ(
        Valor("select ornix_pcp.pkg_lote_entrada.get_cancelando_impressao() v from dual").asInt(),
        0);

    Gravada(CaixaDemo("U2"));
    Executar("delete from ornix_pcp.lote_entrada where numero_caixa = 'U2'");
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada_cancelado").asInt(), 1);

    SegundaSessao("Estacao2");
    Executar("begin ornix_pcp.pkg_lote_entrada.set_cancelando_impressao(1); end;");
    db::Query outra("Estacao2",
                    "select ornix_pcp.pkg_lote_entrada.get_cancelando_impressao() v from dual");
    outra.open();
    EXPECT_EQ(outra.field(0).asInteger(), 0);
    Executar("begin ornix_pcp.pkg_lote_entrada.set_cancelando_impressao(0); end;");
}

// The undo takes back what its run wrote: a run that recorded nothing issues no statement, however
// its flags ask for a box, a shelf slot and a reprocessing.
TEST_P(Etapas, AnUndoWithNothingRecordedIssuesNoStatement) {
    TEtiqueta e = CaixaDemo("N1");
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = Value(900);
    // Without a database behind the run's alias, any statement would fail.
    e.dataBaseName = "SemBanco";
    TGeraEtiquetaTesteira semBanco(e, false);
    EXPECT_NO_THROW(semBanco.DesfazerEtiqueta("04-Falha na impressão"));
}

// The earlier box, reprocessed today by another run: booked out of its account, marked.
void CaixaJaReprocessada() {
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, tipo_movimento, especie_movimento, reprocessamento, "
        "cancelado) values (900, 'ANTIGA', :d, 1001, 17.5, 10, 'EP', 1, 1)",
        {{"d", Value::dateTime(Date() - 3)}});
    for (const char* es : {"E", "S"})
        Executar(
            "insert into ornix_pcp.conta_corrente_lote (id_conta_corrente_lote, "
            "id_lote_entrada, entrada_saida, data_criacao) values "
            "(ornix_pcp.sq_conta_corrente_lote.nextval, 900, :es, :d)",
            {{"es", es}, {"d", Value::dateTime(Date() + 1.0 / 24)}});
}

// What the earlier box 900 holds: its marks and its account rows.
std::string EstadoCaixa900() {
    return Valor(
               "select reprocessamento + 10 * cancelado from ornix_pcp.lote_entrada "
               "where id_lote_entrada = 900")
               .asText() +
           " marks, " +
           Valor("select count(*) from ornix_pcp.conta_corrente_lote where id_lote_entrada = 900")
               .asText() +
           " account rows";
}

// A reprocessing box whose own insert fails (its key is already another box's): the undo leaves
// that other box, the earlier box's marks and its account as they were.
TEST_P(Etapas, AReprocessingBoxWhoseInsertFailedUndoesNothingOfOthers) {
    CaixaJaReprocessada();
    const double proxima = ProximoValorSequencia("ornix_pcp.sq_lote_entrada") + 1;
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa) values (:l, 'OUTRA')",
        {{"l", proxima}});
    TEtiqueta e = CaixaDemo("RP2");
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = Value(900);
    TGeraEtiquetaTesteira run(e, false);
    EXPECT_THROW(run.GravarLoteEntrada(), EAbort);

    ASSERT_EQ(mensagens.large().size(), 1u);
    EXPECT_THAT(mensagens.large()[0].text, StartsWith("Problemas ao gerar Etiqueta Testeira!"));
    EXPECT_EQ(Valor("select numero_caixa from ornix_pcp.lote_entrada where id_lote_entrada = :l",
                    {{"l", proxima}})
                  .asText(),
              "OUTRA");
    EXPECT_EQ(EstadoCaixa900(), "11 marks, 2 account rows");
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada_cancelado").asInt(), 0);
}

// A reprocessed box takes the earlier one out of stock (marked, booked out of its account); its
// undo puts the earlier box back and removes exactly one account row: today's newest.
TEST_P(Etapas, AReprocessedBoxsUndoRemovesTodaysNewestAccountRowOnly) {
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, tipo_movimento, especie_movimento) values "
        "(900, 'ANTIGA', :d, 1001, 17.5, 10, 'EP')",
        {{"d", Value::dateTime(Date() - 3)}});
    const char* conta =
        "insert into ornix_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, "
        "entrada_saida, data_criacao) values (ornix_pcp.sq_conta_corrente_lote.nextval, 900, "
        "'E', :d)";
    Executar(conta, {{"d", Value::dateTime(Date() - 1 + 0.5)}});   // yesterday
    Executar(conta, {{"d", Value::dateTime(Date() + 1.0 / 24)}});  // today, 01:00
    TEtiqueta e = CaixaDemo("RP1");
    e.atualizaPrateleira = false;
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = Value(900);
    TGeraEtiquetaTesteira run(e, false);
    run.GravarLoteEntrada();

    EXPECT_EQ(Valor("select reprocessamento + 10 * cancelado from ornix_pcp.lote_entrada "
                    "where id_lote_entrada = 900")
                  .asInt(),
              11);
    db::Query saida(db::kDataBase,
                    "select id_lote_entrada, id_nota_fiscal, id_pallet, sequencial_produto, "
                    "codigo_almoxarifado, numero_caixa, data_movimento, peso, "
                    "id_lote_entrada_origem, tipo_movimento, especie_movimento, observacao, "
                    "entrada_saida, quantidade from ornix_pcp.conta_corrente_lote "
                    "where entrada_saida = 'S'");
    saida.open();
    ASSERT_EQ(saida.recordCount(), 1u);
    EXPECT_EQ(saida.field(0).asInteger(), 900);
    EXPECT_TRUE(saida.field(1).isNull());
    EXPECT_TRUE(saida.field(2).isNull());
    EXPECT_EQ(saida.field(3).asInteger(), 1001);
    EXPECT_EQ(saida.field(4).asInteger(), 1);  // the material's store: the box has none
    EXPECT_EQ(saida.field(5).asString(), "ANTIGA");
    EXPECT_EQ(saida.field(6).asDateTime(), Date() - 3);
    EXPECT_DOUBLE_EQ(saida.field(7).asFloat(), 17.5);
    EXPECT_EQ(saida.field(8).asInteger(), 900);
    EXPECT_EQ(saida.field(9).asInteger(), 10);
    EXPECT_EQ(saida.field(10).asString(), "EP");
    EXPECT_TRUE(saida.field(11).isNull());
    EXPECT_EQ(saida.field(13).asInteger(), 0);

    run.DesfazerEtiqueta("03-Erro ao Imprimir Etiqueta.");
    EXPECT_EQ(Valor("select reprocessamento + 10 * cancelado from ornix_pcp.lote_entrada "
                    "where id_lote_entrada = 900")
                  .asInt(),
              0);
    db::Query restantes(db::kDataBase,
                        "select entrada_saida from ornix_pcp.conta_corrente_lote "
                        "order by id_conta_corrente_lote");
    restantes.open();
    ASSERT_EQ(restantes.recordCount(), 2u);  // yesterday's and today's earlier row stay
    EXPECT_EQ(restantes.field(0).asString(), "E");
    restantes.next();
    EXPECT_EQ(restantes.field(0).asString(), "E");
    EXPECT_TRUE(LoteDaCaixa("RP1").isNull());

    // Taken back once: a second undo of the box removes nothing more.
    run.DesfazerEtiqueta("04-Falha na impressão");
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.conta_corrente_lote").asInt(), 2);
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada_cancelado").asInt(), 1);
}

// Internal labels printed before the box get its key.
TEST_P(Etapas, InternalLabelsGetTheNewBoxsKey) {
    Executar(
        "insert into ornix_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) "
        "values (71, 'I71')");
    Executar(
        "insert into ornix_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) "
        "values (72, 'I72')");
    db::Query internas(db::kDataBase,
                       "select id_etiqueta_interna ID from ornix_pcp.etiqueta_interna "
                       "where id_lote_entrada is null order by 1");
    internas.open();
    TEtiqueta e = CaixaDemo("I1");
    e.atualizaPrateleira = false;
    e.Q_EtiquetaInterna = &internas;
    TGeraEtiquetaTesteira run(e, false);
    run.GravarLoteEntrada();
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.etiqueta_interna where id_lote_entrada = :l",
                    {{"l", run.Etiqueta().idLoteEntradaGerado}})
                  .asInt(),
              2);
    EXPECT_TRUE(internas.active());
    EXPECT_TRUE(internas.isEmpty());  // reopened
}

// ---- shelves ---------------------------------------------------------------------------------

// Occupies slots of the demo's shelves with boxes that exist only for the slots' sake.
void Ocupar(std::initializer_list<int> vagas) {
    for (int v : vagas)
        Executar(
            "update ornix_pcp.item_prateleira set id_lote_entrada = :l "
            "where id_item_prateleira = :v",
            {{"l", 100000 + v}, {"v", v}});
}

TEST_P(Etapas, TheShelfSlotFollowsTheSequenceOrFillsTheGaps) {
    // A fourth product shelf number in the lowest corridor: slots with ordem 1 to 5.
    Executar(
        "insert into ornix_pcp.prateleira (id_prateleira, numero_prateleira, corredor, "
        "sequencial_produto) values (4, 3, 0, 1001)");
    for (int ordem = 1; ordem <= 5; ++ordem)
        Executar(
            "insert into ornix_pcp.item_prateleira (id_item_prateleira, id_prateleira, "
            "ordem) values (:id, 4, :o)",
            {{"id", 40 + ordem}, {"o", ordem}});
    struct Caso {
        std::string tipo;
        std::vector<int> ocupadas;
        double esperada;  // 0: no slot
    } casos[] = {
        // nothing occupied: ordem 1 of the lowest corridor
        {"P", {}, 41},
        // no shelf number full, the occupied reach ordem 4: ordem 5 exists only on shelf 4
        {"P", {41, 42, 43, 44}, 45},
        // shelf number 3 (corridor 0) full: the lowest free ordem of the first shelf number by
        // corridor that has one (shelf 1, corridor 1, ordem 2 since its ordem 1 is taken)
        {"P", {41, 42, 43, 44, 45, 11}, 12},
        // a gap in the full shelf number itself comes first (corridor 0)
        {"P", {42, 43, 44, 45, 11}, 41},
        // general shelves: ordem 1 of shelf 9
        {"A", {}, 31},
        {"A", {31, 32}, 33},
        // any other kind: no slot, nothing changes
        {"X", {}, 0},
    };
    int n = 0;
    for (const Caso& c : casos) {
        Executar("update ornix_pcp.item_prateleira set id_lote_entrada = null");
        for (int v : c.ocupadas)
            Ocupar({v});
        TEtiqueta e = CaixaDemo("S" + std::to_string(++n));
        e.tipoPrateleira = c.tipo;
        Gravada(e);
        EXPECT_EQ(VagaDaCaixa(e.numeroCaixa).asDouble(), c.esperada) << c.tipo << " case " << n;
        EXPECT_EQ(Valor("select count(*) from ornix_pcp.item_prateleira "
                        "where id_lote_entrada is not null")
                      .asInt(),
                  static_cast<int64_t>(c.ocupadas.size() + (c.esperada == 0 ? 0 : 1)))
            << "case " << n;
    }
}

// Two stations that choose the same free slot: the second finds it taken when it writes, and
// chooses again instead of overwriting the first station's box.
TEST_P(Etapas, TwoStationsTakingTheSameSlotKeepBothBoxes) {
    SegundaSessao("Estacao2");
    const auto vagaA = EscolherVaga(db::kDataBase, "P", 1001);
    const auto vagaB = EscolherVaga("Estacao2", "P", 1001);
    ASSERT_TRUE(vagaA && vagaB);
    ASSERT_EQ(*vagaA, *vagaB);
    TEtiqueta b = CaixaDemo("B1");
    b.atualizaPrateleira = false;
    b.dataBaseName = "Estacao2";
    TGeraEtiquetaTesteira runB(b, false);
    runB.GravarLoteEntrada();
    const double loteB = runB.Etiqueta().idLoteEntradaGerado.asDouble();
    EXPECT_TRUE(OcuparVaga("Estacao2", *vagaB, loteB));
    EXPECT_FALSE(OcuparVaga(db::kDataBase, *vagaA, 424242));  // taken meanwhile
    EXPECT_EQ(VagaDaCaixa("B1").asDouble(), *vagaB);

    Gravada(CaixaDemo("A1"));
    const Value vagaDeA = VagaDaCaixa("A1");
    ASSERT_FALSE(vagaDeA.isNull());
    EXPECT_NE(vagaDeA.asDouble(), *vagaB);
    EXPECT_EQ(VagaDaCaixa("B1").asDouble(), *vagaB);
}

// Two stations shelving at once on two sessions, three boxes each on the product's six slots:
// every box gets a slot of its own, also when the other station fills the last slot of a shelf
// number while this one chooses. Rounds, since the interleaving is the scheduler's.
TEST_P(Etapas, TwoStationsShelvingAtOnceGiveEveryBoxASlotOfItsOwn) {
    SegundaSessao("Estacao2");
    auto estacao = [](std::string banco, std::string prefixo) {
        for (int i = 0; i < 3; ++i) {
            TEtiqueta e = CaixaDemo(prefixo + std::to_string(i));
            e.dataBaseName = banco;
            TGeraEtiquetaTesteira run(e, false);
            run.GravarLoteEntrada();
            EXPECT_TRUE(run.AtualizarPrateleira());
        }
    };
    for (int rodada = 1; rodada <= 20; ++rodada) {
        SCOPED_TRACE("round " + std::to_string(rodada));
        Executar("update ornix_pcp.item_prateleira set id_lote_entrada = null");
        Executar("delete from ornix_pcp.lote_entrada");
        std::thread a(estacao, std::string(db::kDataBase), "PA");
        std::thread b(estacao, std::string("Estacao2"), "PB");
        a.join();
        b.join();
        EXPECT_EQ(Valor("select count(distinct i.id_lote_entrada) from ornix_pcp.item_prateleira i "
                        "join ornix_pcp.prateleira p on p.id_prateleira = i.id_prateleira "
                        "join ornix_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada "
                        "where p.sequencial_produto = 1001")
                      .asInt(),
                  6);
    }
    EXPECT_TRUE(mensagens.large().empty());
}

// ---- slaughter lots and carcass records --------------------------------------------------------

TEST_P(Etapas, SlaughterLotPiecesAreAddedPerLotAndTheListIsRecordedOnce) {
    TEtiqueta e = CaixaDemo("L1");
    e.atualizaPrateleira = false;
    e.atualizaLoteAbate = 1;
    e.qtdEtiquetas = 2;
    e.listaLoteAbate = std::make_shared<std::vector<TLoteAbate>>(
        std::vector<TLoteAbate>{{Value(1), Value(2)}, {Value(2), Value(1)}, {Value(1), Value(3)}});
    TGeraEtiquetaTesteira run(e, false);
    run.Execute();
    db::Query q(db::kDataBase,
                "select l.numero_caixa, a.id_lote_abate, a.quantidade_peca "
                "from ornix_pcp.lote_entrada_lote_abate a join ornix_pcp.lote_entrada l "
                "on l.id_lote_entrada = a.id_lote_entrada order by a.id_lote_abate");
    q.open();
    ASSERT_EQ(q.recordCount(), 2u);
    EXPECT_EQ(q.field(0).asString(), "L1");
    EXPECT_EQ(q.field(1).asInteger(), 1);
    EXPECT_EQ(q.field(2).asInteger(), 5);
    q.next();
    EXPECT_EQ(q.field(1).asInteger(), 2);
    EXPECT_EQ(q.field(2).asInteger(), 1);
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada").asInt(), 2);
    EXPECT_EQ(run.Etiqueta().listaLoteAbate, nullptr);
}

TEST_P(Etapas, TheCarcassRecordsOfTheTagsFirstFourCharactersAreMarked) {
    Executar("update ornix_pec.registro_abate set imprimiu = 1 where id_registro_abate = 2");
    Executar(
        "insert into ornix_pec.registro_abate (id_registro_abate, id_lote_abate, "
        "data_abate, codigo_empresa, cracha, imprimiu) values (4, 1, :d, 1, '0001-C', 0)",
        {{"d", Value::dateTime(Date() - 1)}});
    struct Caso {
        bool segundaVia;
        const char* esperado;  // imprimiu/segunda_via of records 1 to 4
    } casos[] = {
        // a second copy marks only what was printed: record 2
        {true, "00/11/00/00"},
        // printed copy: every record of the carcass that day
        {false, "10/11/00/00"},
        // a second copy now finds 1 and 2 printed
        {true, "11/11/00/00"},
    };
    for (const Caso& c : casos) {
        TEtiqueta e = CaixaDemo("C1");
        e.cracha = "0001-X";
        e.dataAbate = Value::dateTime(Date());
        e.seta2ViaImpressa = c.segundaVia;
        MarcarRegistroAbate(e, db::kDataBase);
        db::Query q(db::kDataBase,
                    "select nvl(imprimiu, 0), nvl(segunda_via, 0), usuario_segunda_via "
                    "from ornix_pec.registro_abate order by id_registro_abate");
        q.open();
        std::string marcas;
        for (; !q.eof(); q.next())
            marcas += (marcas.empty() ? "" : "/") + std::to_string(q.field(0).asInteger()) +
                      std::to_string(q.field(1).asInteger());
        EXPECT_EQ(marcas, c.esperado);
    }
    EXPECT_FALSE(Valor("select usuario_segunda_via from ornix_pec.registro_abate "
                       "where id_registro_abate = 2")
                     .isNull());
    // Never printed, then a second copy: printed, not second copy.
    Executar("update ornix_pec.registro_abate set imprimiu = 0, segunda_via = 0");
    TEtiqueta e = CaixaDemo("C2");
    e.cracha = "0002-Z";
    e.dataAbate = Value::dateTime(Date());
    e.seta2ViaImpressa = true;
    MarcarRegistroAbate(e, db::kDataBase);
    EXPECT_EQ(Valor("select 10 * imprimiu + segunda_via from ornix_pec.registro_abate "
                    "where id_registro_abate = 3")
                  .asInt(),
              10);
}

// ---- whole runs --------------------------------------------------------------------------------

class Execucoes : public EtapasTest {
  protected:
    pa::test::TempDir pasta;
    std::string porta = (pasta.path() / "porta").string();

    // The box of CaixaDemo checked, recorded with its production row and slaughter lots,
    // shelved, printed with the demo's export layout to a file port and its carcass marked.
    TEtiqueta Completa(const std::string& caixa) {
        TEtiqueta e = CaixaDemo(caixa);
        e.validaTesteira = true;
        e.geraProducaoAutomatica = true;
        e.imprimeTesteira = true;
        e.idLayoutImpressao = 3;
        e.portaImpressora = porta;
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = std::make_shared<std::vector<TLoteAbate>>(
            std::vector<TLoteAbate>{{Value(1), Value(3)}, {Value(2), Value(1)}});
        e.setaImpressaoClassificacaoFinalRastreabilidade = true;
        e.cracha = "0001-A";
        e.dataAbate = Value::dateTime(Date());
        return e;
    }
};

TEST_P(Execucoes, AFullRunRecordsShelvesBooksSlaughterLotsPrintsAndMarksTheCarcass) {
    TGeraEtiquetaTesteira run(Completa("F1"), false);
    std::vector<std::string> relato;
    run.DefinirRelato([&](const std::string& etapa, const std::string& r) {
        relato.push_back(etapa + ": " + r);
    });
    run.Execute();
    EXPECT_TRUE(mensagens.large().empty()) << mensagens.largeTexts().front();
    EXPECT_TRUE(run.Etiqueta().retornoValidacaoTesteira);

    const Value lote = LoteDaCaixa("F1");
    ASSERT_FALSE(lote.isNull());
    EXPECT_EQ(Valor("select producao from ornix_pcp.lote_entrada where id_lote_entrada = :l",
                    {{"l", lote}})
                  .asInt(),
              1);
    EXPECT_EQ(Valor("select string_plc from ornix_pcp.producao_automatica "
                    "where id_lote_entrada = :l",
                    {{"l", lote}})
                  .asText(),
              "1234501%04%18000g");
    EXPECT_EQ(VagaDaCaixa("F1").asInt(), 11);
    db::Query abate(db::kDataBase,
                    "select id_lote_abate, quantidade_peca from ornix_pcp.lote_entrada_lote_abate "
                    "where id_lote_entrada = :l order by id_lote_abate");
    abate.param("l").setValue(db::ParamType::Float, lote);
    abate.open();
    ASSERT_EQ(abate.recordCount(), 2u);
    EXPECT_EQ(abate.field(1).asInteger(), 3);
    abate.next();
    EXPECT_EQ(abate.field(1).asInteger(), 1);
    EXPECT_EQ(Valor("select sum(imprimiu) from ornix_pec.registro_abate "
                    "where cracha like '0001%'")
                  .asInt(),
              2);
    EXPECT_EQ(Valor("select nvl(imprimiu, 0) from ornix_pec.registro_abate "
                    "where cracha = '0002-A'")
                  .asInt(),
              0);
    EXPECT_THAT(pa::test::ReadFile(porta), HasSubstr("^FDContra fil\xe9 resfriado^FS"));
    EXPECT_THAT(pa::test::ReadFile(porta), HasSubstr("^FDF1^FS"));
    EXPECT_EQ(relato, (std::vector<std::string>{
                          "numeração: caixa F1", "validação: aprovada",
                          "lote de entrada: gravado: id_lote_entrada " + lote.asText(),
                          "lotes de abate: 2 item(ns) somado(s)", "prateleira: caixa na prateleira",
                          "impressão: impressa", "resultado: etiqueta concluída"}));
}

// A failure at each step: what its undo leaves, with the step's code; the run ends there.
TEST_P(Execucoes, AFailureAtEachStepIsUndoneWithItsReasonCode) {
    const std::string semPorta = (pasta.path() / "x" / "y").string();
    Executar(
        "insert into ornix_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, "
        "sql) values (950, 'Sem linhas', 1, 0, 'select ''x'' \"A\" from dual where 1 = 0')");
    Executar(
        "insert into ornix_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, "
        "sql) values (951, 'Inativo', 0, 0, 'select 1 \"A\" from dual')");
    db::Query semId(db::kDataBase, "select 1 X from dual");
    semId.open();
    struct Caso {
        const char* etapa;
        std::function<void(TEtiqueta&)> preparar;
        const char* codigo;
        const char* mensagem;  // the start of the operator's message
        int caixasRestantes;   // boxes of that number left afterwards
        bool impressa;
    } casos[] = {
        {"dados", [](TEtiqueta& e) { e.idLayoutImpressao = 950; }, "02-",
         "Etiqueta não impressa, faça a pesagem novamente.Layout (950)", 0, false},
        {"layout", [](TEtiqueta& e) { e.idLayoutImpressao = 951; }, "03-",
         "O Layout Informado(951) encontra-se inativo!", 0, false},
        {"canal", [&](TEtiqueta& e) { e.portaImpressora = semPorta; }, "04-Falha na impressão", "",
         0, false},
        {"registro", [&](TEtiqueta& e) { e.Q_EtiquetaInterna = &semId; }, "05-",
         "Problemas ao gerar Etiqueta Testeira! \r", 0, false},
        {"prateleira",
         [](TEtiqueta& e) {
             Executar(
                 "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
                 "values (777, :c)",
                 {{"c", e.numeroCaixa}});
         },
         "01-A caixa", "", 1, false},
        {"lote de abate",
         [](TEtiqueta& e) {
             e.listaLoteAbate->push_back({Value::null(), Value(1)});
         },
         "06-", "Problemas ao gerar Etiqueta Testeira! \r", 0, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.etapa);
        mensagens.clear();
        Executar("delete from ornix_pcp.lote_entrada_cancelado");
        Executar("update ornix_pec.registro_abate set imprimiu = 0");
        std::filesystem::remove(porta);
        TEtiqueta e = Completa("E" + std::to_string(++n));
        c.preparar(e);
        TGeraEtiquetaTesteira run(e, false);
        std::vector<std::string> relato;
        run.DefinirRelato([&](const std::string& etapa, const std::string& r) {
            relato.push_back(etapa + ": " + r);
        });
        run.Execute();

        db::Query motivo(db::kDataBase,
                         "select motivo, numero_caixa from ornix_pcp.lote_entrada_cancelado");
        motivo.open();
        ASSERT_EQ(motivo.recordCount(), 1u);
        EXPECT_THAT(motivo.field(0).asString(), StartsWith(c.codigo));
        EXPECT_EQ(motivo.field(1).asString(), e.numeroCaixa);
        EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada where numero_caixa = :c",
                        {{"c", e.numeroCaixa}})
                      .asInt(),
                  c.caixasRestantes);
        EXPECT_EQ(Valor("select count(*) from ornix_pcp.item_prateleira i "
                        "where i.id_lote_entrada is not null and not exists (select 1 from "
                        "ornix_pcp.lote_entrada l where l.id_lote_entrada = i.id_lote_entrada)")
                      .asInt(),
                  0);
        if (*c.mensagem) {
            ASSERT_FALSE(mensagens.large().empty());
            EXPECT_THAT(mensagens.large()[0].text, StartsWith(c.mensagem));
        }
        EXPECT_EQ(std::filesystem::exists(porta), c.impressa);
        // A run whose box was taken back ends there: the box undone once, its carcass unmarked.
        ASSERT_FALSE(relato.empty());
        EXPECT_THAT(relato.back(), StartsWith("fim: "));
        EXPECT_FALSE(run.Etiqueta().retornoValidacaoTesteira);
        EXPECT_EQ(std::count_if(relato.begin(), relato.end(),
                                [](const std::string& r) { return r.rfind("desfazer: ", 0) == 0; }),
                  1);
        EXPECT_EQ(Valor("select count(*) from ornix_pec.registro_abate where imprimiu = 1").asInt(),
                  0);
    }
    // The undo leaves the slaughter-lot rows booked before the failure: two for each of the
    // four runs that failed after that step, two for the list that failed at its third item.
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada_lote_abate").asInt(), 10);
}

// A reprocessing box that loses its shelf slot (another box carries its number) on a line whose
// printer cannot be reached: undone once, with the shelf's code, and the run ends there: no print
// is tried, no carcass is marked, and the earlier box loses exactly its one account row of this
// run.
TEST_P(Execucoes, AShelfFailureEndsTheRunWithOneUndo) {
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, tipo_movimento, especie_movimento) values "
        "(900, 'ANTIGA', :d, 1001, 17.5, 10, 'EP')",
        {{"d", Value::dateTime(Date() - 3)}});
    Executar(
        "insert into ornix_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, "
        "entrada_saida, data_criacao) values (ornix_pcp.sq_conta_corrente_lote.nextval, 900, "
        "'E', :d)",
        {{"d", Value::dateTime(Date() + 1.0 / 24)}});
    TEtiqueta e = Completa("P1");
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = Value(900);
    e.portaImpressora = (pasta.path() / "x" / "y").string();
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa) values (777, 'P1')");
    TGeraEtiquetaTesteira run(e, false);
    std::vector<std::string> relato;
    run.DefinirRelato([&](const std::string& etapa, const std::string& r) {
        relato.push_back(etapa + ": " + r);
    });
    run.Execute();

    ASSERT_FALSE(relato.empty());
    EXPECT_THAT(relato.back(), StartsWith("fim: "));
    EXPECT_EQ(std::count_if(relato.begin(), relato.end(),
                            [](const std::string& r) { return r.rfind("impressão: ", 0) == 0; }),
              0);
    db::Query motivo(db::kDataBase, "select motivo from ornix_pcp.lote_entrada_cancelado");
    motivo.open();
    ASSERT_EQ(motivo.recordCount(), 1u);
    EXPECT_THAT(motivo.field(0).asString(), StartsWith("01-"));
    EXPECT_EQ(Valor("select reprocessamento + 10 * cancelado from ornix_pcp.lote_entrada "
                    "where id_lote_entrada = 900")
                  .asInt(),
              0);
    EXPECT_EQ(Valor("select entrada_saida from ornix_pcp.conta_corrente_lote").asText(), "E");
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.conta_corrente_lote").asInt(), 1);
    EXPECT_EQ(Valor("select count(*) from ornix_pec.registro_abate where imprimiu = 1").asInt(), 0);
    EXPECT_TRUE(mensagens.large().empty()) << mensagens.largeTexts().front();
}

PA_BOTH_BACKENDS(Etapas);
PA_BOTH_BACKENDS(Execucoes);

}  // namespace
}  // namespace pa::labels::test
