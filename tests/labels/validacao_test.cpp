// The label checks of a run on a fresh demo ERP, on both backends: each check's edge cases as one
// table of labels and the outcome the operator sees, the remaining traceable pieces of an order
// item against a hand-worked fixture, and the item closing rule of a generic order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "common/datetime.h"
#include "db/query.h"
#include "labels/gera_etiqueta.h"
#include "tests/labels/etapas_fixture.h"

namespace pa::labels::test {
namespace {

// Extends the demo ERP with paused, concluded and manual-production items of order 101, and with
// traced receptions. Each test then builds boxes from Rotulo() and reads what the operator was
// shown.
class Validacao : public EtapasTest {
  protected:
    void SetUp() override {
        EtapasTest::SetUp();
        // Items of order 101 in each state: paused, concluded, with manual production.
        const char* item =
            "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
            "sequencial_produto, situacao, quantidade_produzida) values (:i, 101, :p, :s, :q)";
        // The expected messages depend on these states: 'P' gives the paused message and 'C' the
        // concluded one. Item 1014 is active ('A') but already has 5 produced by hand.
        Executar(item, {{"i", 1012}, {"p", 1002}, {"s", "P"}, {"q", 0}});
        Executar(item, {{"i", 1013}, {"p", 1004}, {"s", "C"}, {"q", 0}});
        Executar(item, {{"i", 1014}, {"p", 1005}, {"s", "A"}, {"q", 5}});
        // A traced reception of contra filé (kg) and one of fígado (boxes): 25 kg received, 15
        // produced from each, a returned box and a lot outside any order not counted; a third
        // reception of contra filé whose balance, 20.4 - 10.3, no double holds exactly.
        Executar(
            "update ornix_ven.produto set unidade_medida = 'CX' where sequencial_produto = "
            "1003");
        // Reception 5 is the receiving order named in the shortage messages, and its date appears
        // there as day/month/year.
        Executar(
            "insert into ornix_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, "
            "data_recebimento) values (5, 1, :d)",
            {{"d", Value::dateTime(EncodeDate(2026, 12, 1))}});
        // Traces 61 and 63 are contra filé (1001, kilograms) and trace 62 is fígado (1003, now
        // boxes). Each shortage case picks its trace through idRastreioOrigem.
        const char* rastreio =
            "insert into ornix_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, "
            "id_recepcao_produto, sequencial_produto, ignorar_recepcao) values (:r, 5, :p, 0)";
        Executar(rastreio, {{"r", 61}, {"p", 1001}});
        Executar(rastreio, {{"r", 62}, {"p", 1003}});
        Executar(rastreio, {{"r", 63}, {"p", 1001}});
        // Lot ids run from 8001 to 8010: four for each of traces 61 and 62, then two for trace 63.
        // The later test uses 8100 so its ids cannot collide with these.
        int lote = 8000;
        for (int r : {61, 62}) {
            const char* entrada =
                "insert into ornix_pcp.lote_entrada (id_lote_entrada, peso, id_rastreio_origem, "
                "id_item_recepcao_produto, id_tabela_pcp, id_item_lote_devolucao) "
                "values (:l, :peso, :r, :rec, :op, :dev)";
            // Each trace gets 25 received, because only this lot sets id_item_recepcao_produto.
            Executar(entrada, {{"l", ++lote},
                               {"peso", 25},
                               {"r", r},
                               {"rec", 1},
                               {"op", Value::null()},
                               {"dev", Value::null()}});
            // Each trace also gets 15 produced in order 101, so 25 − 15 leaves a balance of 10.
            Executar(entrada, {{"l", ++lote},
                               {"peso", 15},
                               {"r", r},
                               {"rec", Value::null()},
                               {"op", 101},
                               {"dev", Value::null()}});
            // The shortage message still reads "Produzida 15,00 Kg", so these 3 returned to order
            // 101 are not added to what was produced.
            Executar(entrada, {{"l", ++lote},
                               {"peso", 3},
                               {"r", r},
                               {"rec", Value::null()},
                               {"op", 101},
                               {"dev", 1}});
            // This lot has neither a reception item nor an order, so it counts as neither received
            // nor produced.
            Executar(entrada, {{"l", ++lote},
                               {"peso", 4},
                               {"r", r},
                               {"rec", Value::null()},
                               {"op", Value::null()},
                               {"dev", Value::null()}});
        }
        // Trace 63 receives 20.4 and produces 10.3 in order 101. In doubles the difference is not
        // exactly 10.1, so the 10.1 case passes only if the balance is compared at three decimals.
        for (const auto& [peso, recebido] : {std::pair{20.4, true}, std::pair{10.3, false}})
            Executar(
                "insert into ornix_pcp.lote_entrada (id_lote_entrada, peso, id_rastreio_origem, "
                "id_item_recepcao_produto, id_tabela_pcp) values (:l, :peso, 63, :rec, :op)",
                {{"l", ++lote},
                 {"peso", peso},
                 {"rec", recebido ? Value(1) : Value::null()},
                 {"op", recebido ? Value::null() : Value(101)}});
    }

    // The demo box with its checks on.
    static TEtiqueta Rotulo() {
        // The base box of every table case must pass all checks, which the "a good box" case
        // confirms.
        TEtiqueta e = CaixaDemo("V1");
        e.validaTesteira = true;
        e.validarDataValidade = true;
        // Validity is set to tomorrow because a validity of today's midnight is rejected.
        e.dataValidade = Date() + 1;
        return e;
    }
};

// A table row: nome labels the trace, and alterar mutates a fresh Rotulo(). The message and font
// size are checked only when valida is false.
struct Caso {
    const char* nome;
    std::function<void(TEtiqueta&)> alterar;
    bool valida;
    std::string mensagem;
    int fonte;
};

// Cases run in sequence on the same ERP, but none of them writes rows, so their order does not
// matter to the outcomes.
TEST_P(Validacao, TheFirstFailingCheckIsTheOperatorsMessage) {
    // The date text of the midnight-validity case is computed once, from the same Date() the box
    // uses.
    const std::string hoje = DateToStr(Date());
    const Caso casos[] = {
        {"a good box", [](TEtiqueta&) {}, true, "", 0},
        {"RP skips the box checks",
         [](TEtiqueta& e) {
             // Under operation "RP" neither zero pieces nor the unknown order 999 stops the box.
             e.operacaoProcessoTela = "RP";
             e.qtdPC = 0;
             e.idTabelaPcp = Value(999);
         },
         true, "", 0},
        {"RP keeps the validity check",
         [](TEtiqueta& e) {
             e.operacaoProcessoTela = "RP";
             e.dataValidade = Date() - 1;
         },
         false, "Data de Validade(" + DateToStr(Date() - 1) + ") inválida!!", 20},
        {"factory code on a T line",
         [](TEtiqueta& e) {
             // On a line of process origin "T" the factory-code check fails before the past
             // validity date is reached. Line code 1 has no factory code configured.
             e.origemProcessoLinha = "T";
             e.imprimeCodigoFabricaCodBar = true;
             e.qtdPC = 0;
             e.dataValidade = Date() - 1;
         },
         false,
         "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
         "Linha código => 1",
         20},
        {"unknown order", [](TEtiqueta& e) { e.idTabelaPcp = Value(999); }, false,
         "Ordem de Produção não informada!\rÉ necessário Informar!", 24},
        {"unknown lot", [](TEtiqueta& e) { e.numeroLote = 77; }, false, "Informe o Lote!", 35},
        {"no product", [](TEtiqueta& e) { e.codigoProduto = " "; }, false, "Informe o Produto!",
         35},
        {"two failures: the first in table order",
         [](TEtiqueta& e) {
             // Zero pieces and a negative tare both fail here, and only the pieces message is
             // shown. The pieces check therefore comes before the tare check.
             e.qtdPC = 0;
             e.validaTara = true;
             e.tara = -1;
         },
         false, "Informe a Quantidade de Peças!", 35},
        {"negative tare",
         [](TEtiqueta& e) {
             e.validaTara = true;
             // A single thousandth of a kilogram below zero is already rejected.
             e.tara = -0.001L;
         },
         false, "Tara inválida, não pode ser negativa!", 30},
        {"zero weight",
         [](TEtiqueta& e) {
             e.validaPeso = true;
             e.pesoLiquido = 0;
         },
         false, "Peso inválido!\rPeso 0(zerado)!", 30},
        {"a negative weight is not zero",
         [](TEtiqueta& e) {
             e.validaPeso = true;
             // The zero-weight check rejects exactly 0 only, so −5 passes it.
             e.pesoLiquido = -5;
         },
         true, "", 0},
        {"pieces at the minimum and maximum",
         [](TEtiqueta& e) {
             e.validaQtdMinima = e.validaQtdMaxima = true;
             // The demo box holds 4 pieces and the bounds are inclusive: 4 passes both, a minimum
             // of 5 fails and a maximum of 3 fails.
             e.qtdPcMinima = e.qtdPcMaxima = 4;
         },
         true, "", 0},
        {"pieces below the minimum",
         [](TEtiqueta& e) {
             e.validaQtdMinima = true;
             e.qtdPcMinima = 5;
         },
         false, "Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )",
         20},
        {"pieces above the maximum",
         [](TEtiqueta& e) {
             e.validaQtdMaxima = true;
             e.qtdPcMaxima = 3;
         },
         false, "Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 3 )",
         20},
        {"paused item",
         [](TEtiqueta& e) {
             e.idItemTabelaPcp = Value(1012);
             e.codigoProduto = "200100";
         },
         false, "Item em Pausa!", 35},
        {"concluded item",
         [](TEtiqueta& e) {
             e.idItemTabelaPcp = Value(1013);
             e.codigoProduto = "400100";
         },
         false, "Item já concluído!", 35},
        {"manual production",
         [](TEtiqueta& e) {
             // The message names the product code and order 101 because item 1014 already has a
             // manual production of 5.
             e.idItemTabelaPcp = Value(1014);
             e.codigoProduto = "400200";
         },
         false,
         "Operação não permitida! Já existe lançamento de produção manual para este produto "
         "400200 e OP 101 !",
         18},
        {"no description in the language",
         [](TEtiqueta& e) {
             e.validaIdiomaProduto = true;
             // Language 2 has no description for the demo product.
             e.idIdioma = Value(2);
         },
         false, "Idioma não cadastrado para o produto selecionado!", 20},
        {"weight outside its limits",
         [](TEtiqueta& e) {
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 10;
             // The demo box's net weight lies outside 10 to 17.5 kg. The limits are printed with
             // three decimals and a comma separator.
             e.pesoMaximo = 17.5L;
         },
         false, "Peso inválido!\rDeve estar entre 10,000 Kg e 17,500 Kg", 23},
        {"production date at the future-days limit",
         [](TEtiqueta& e) { e.dataProducao = Date() + 3 + 0.9; }, true, "", 0},
        {"production date past the future-days limit",
         [](TEtiqueta& e) { e.dataProducao = Date() + 4; }, false,
         "Data de Produção(" + DateToStr(Date() + 4) +
             ") inválida!!\rA maior data possível setada nos parâmetros de Materiais (parâmetro "
             "\"Dias Futuro Estoque\") é " +
             DateToStr(Date() + 3) +
             ".\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção.",
         20},
        {"validity at today's midnight", [](TEtiqueta& e) { e.dataValidade = Date(); }, false,
         "Data de Validade(" + hoje + ") inválida!!", 20},
        {"order not started by production control",
         [](TEtiqueta& e) {
             e.utilizaRendimento = true;
             e.operacaoProcessoTela = "RP";
             // With yield use on, "RP" and an unknown order, the message says the order was never
             // started by production control.
             e.idTabelaPcp = Value(999);
         },
         false, "Ordem de Produção não Iniciada pelo Controle de Produção!", 25},
        {"yield parameter present",
         [](TEtiqueta& e) {
             e.utilizaRendimento = true;
             // With producao = 1 and no "RP", the demo product's yield parameter is found and the
             // box passes.
             e.producao = 1;
         },
         true, "", 0},
        {"no yield parameter",
         [](TEtiqueta& e) {
             e.utilizaRendimento = true;
             e.producao = 1;
             e.operacaoProcessoTela = "RP";
             // Product 9999 has no yield parameter. The message still prints code 123456, the
             // box's product code, rather than the sequence number.
             e.sequencialProduto = 9999;
         },
         false,
         "Rendimento ativado!!!\rProduto 123456 não possui \"parâmetro de rendimento\" "
         "cadastrado.\rProcesso abortado!",
         25},
        {"traced kg balance met exactly",
         [](TEtiqueta& e) {
             e.idRastreioOrigem = Value(61);
             // A balance of 25 − 15 = 10 kg allows exactly 10, and 10.01 is short.
             e.pesoLiquido = 10;
         },
         true, "", 0},
        {"traced kg balance short",
         [](TEtiqueta& e) {
             e.idRastreioOrigem = Value(61);
             e.pesoLiquido = 10.01L;
         },
         false,
         "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 25,00 Kg, Quantidade "
         "Produzida 15,00 Kg. Ordem de Recebimento 5 de 01/12/2026 ID. Rastreio: 61",
         18},
        // The balance at the ERP's precision, three decimals of a kilogram.
        {"traced kg balance of 20.4 - 10.3 met exactly",
         [](TEtiqueta& e) {
             e.idRastreioOrigem = Value(63);
             // 20.4 − 10.3 rounded to grams is 10.100, so 10.1 passes and 10.101 is one gram
             // short.
             e.pesoLiquido = 10.1L;
         },
         true, "", 0},
        {"traced kg balance of 20.4 - 10.3 short by a gram",
         [](TEtiqueta& e) {
             e.idRastreioOrigem = Value(63);
             e.pesoLiquido = 10.101L;
         },
         false,
         "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 20,40 Kg, Quantidade "
         "Produzida 10,30 Kg. Ordem de Recebimento 5 de 01/12/2026 ID. Rastreio: 63",
         18},
        {"traced boxes never short",
         [](TEtiqueta& e) {
             e.idRastreioOrigem = Value(62);
             // Trace 62's product is counted in boxes ('CX'), and it passes with the same 10.01
             // that is short for trace 61. The kilogram balance is therefore not applied to it.
             e.pesoLiquido = 10.01L;
         },
         true, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The recorded messages are cleared for each case, so a case sees only what its own run
        // showed.
        mensagens.clear();
        TEtiqueta e = Rotulo();
        c.alterar(e);
        TGeraEtiquetaTesteira run(e, false);
        run.ValidarEtiqueta();
        EXPECT_EQ(run.ValidouEtq(), c.valida);
        const auto vistas = mensagens.large();
        if (c.valida) {
            // front() is read only when the expectation fails, that is, when there is at least one
            // message.
            EXPECT_TRUE(vistas.empty()) << vistas.front().text;
            continue;
        }
        // A failing box shows exactly one message, the first failing check, and it comes with the
        // error sound.
        ASSERT_EQ(vistas.size(), 1u);
        EXPECT_EQ(vistas[0].text, c.mensagem);
        EXPECT_EQ(vistas[0].fontSize, c.fonte);
        EXPECT_TRUE(vistas[0].errorSound);
    }
}

// The hand-worked fixture: order 900 on the offal line (process 'M'), programmed today, with a
// deboning production order on line 1 (process 'D'). Item 9001 (contra filé, factor 2, sales
// order 1: destination 3, model 'N') and item 9002 (alcatra, factor 4, no sales order).
//   heads of 9001: weighings of group 10's raw material 3 + other weighings 2
//                  + carcasses classified EX/NR for item 9001 2 (+ 0 without sales order) = 7
//   boxed: contra filé 3; group 10's others (alcatra 2 / its factor 4 + maminha 1 with factor 0)
//          × 2 = 3; composition: the group-20 product with most pieces 5, plus picanha listed
//          with group 10: 1 → 6.           remaining = 7 × 2 − (3 + 3 + 6) = 2
//   heads of 9002: 3 + 2 + 0 + 1 carcass × 1 domestic destination = 6
//   boxed: alcatra 2; others (contra filé 3 / 2 + maminha 1) × 4 = 10; composition 0 + 1
//                                          remaining = 6 × 4 − (2 + 10 + 1) = 11
TEST_P(Validacao, TheRemainingPiecesCountEveryHeadThatEnteredTheOrder) {
    Executar(
        "insert into ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
        "id_linha_producao, situacao, data_programacao) values (900, 1, 2, 'A', :d)",
        {{"d", Value::dateTime(Date())}});
    const char* item =
        "insert into ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, fator_rastreabilidade_desossa, id_ordem_venda) "
        "values (:i, 900, :p, 'A', :f, :ov)";
    // Factor 2 gives 7 heads × 2 = 14 possible pieces. 12 are boxed, which leaves 2.
    Executar(item, {{"i", 9001}, {"p", 1001}, {"f", 2}, {"ov", 1}});
    Executar(item, {{"i", 9002}, {"p", 1004}, {"f", 4}, {"ov", Value::null()}});
    // Item 9003 (maminha) has factor 0. Its single boxed piece counts toward the others of group
    // 10 as 1 × 0 / ... in the fixture arithmetic.
    Executar(item, {{"i", 9003}, {"p", 1005}, {"f", 0}, {"ov", Value::null()}});
    Executar(
        "insert into ornix_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
        "id_linha_producao) values (1, 900, 1)");
    // Product 1003 is group 10's raw material. Its three weighings count as the first 3 heads of
    // both items.
    Executar(
        "insert into ornix_pcp.grupo_materia_prima (id_grupo, sequencial_produto) "
        "values (10, 1003)");
    int chave = 0;
    // Three weighings of the group-10 raw material and two of product 1002 give 3 + 2 heads.
    for (int produto : {1003, 1003, 1003, 1002, 1002})
        Executar(
            "insert into ornix_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
            "sequencial_produto, quantidade) values (:k, 1, :p, 1)",
            {{"k", ++chave}, {"p", produto}});
    const struct {
        int item;
        const char* resultado;
    } carcacas[] = {{9001, "EX"}, {9001, "NR"}, {9001, "XX"}, {9002, "EX"}};
    for (const auto& c : carcacas)
        Executar(
            "insert into ornix_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, "
            "id_item_tabela_pcp, resultado_classificacao) values (:k, 1, :i, :r)",
            {{"k", ++chave}, {"i", c.item}, {"r", c.resultado}});
    // Product 1001 goes into group 20's composition and product 1002 into group 10's. They are the
    // composition terms 5 and 1 of the worked sums.
    Executar(
        "insert into ornix_pcp.familia_composicao_produto (sequencial_produto, id_grupo) "
        "values (1001, 20)");
    Executar(
        "insert into ornix_pcp.familia_composicao_produto (sequencial_produto, id_grupo) "
        "values (1002, 10)");
    const struct {
        int produto;
        Value item;
        int quantidade;
    } lotes[] = {{1001, Value(9001), 3},
                 {1004, Value(9002), 2},
                 {1005, Value(9003), 1},
                 {1003, Value::null(), 5},
                 {1002, Value::null(), 1}};
    for (const auto& l : lotes)
        Executar(
            "insert into ornix_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, "
            "sequencial_produto, id_item_tabela_pcp, quantidade) "
            "values (:k, 900, :p, :i, :q)",
            {{"k", ++chave}, {"p", l.produto}, {"i", l.item}, {"q", l.quantidade}});

    const struct {
        int item;
        const char* codigo;
        int restante;
    } casos[] = {{9001, "123456", 2}, {9002, "400100", 11}};
    for (const auto& c : casos) {
        // Each item is tried at exactly its remaining count, which must pass, and at one piece
        // more, which must fail.
        for (int pecas : {c.restante, c.restante + 1}) {
            SCOPED_TRACE(std::to_string(c.item) + " with " + std::to_string(pecas) + " pieces");
            mensagens.clear();
            TEtiqueta e = Rotulo();
            // With origin "T" the box checks of the order do not stop the run before the
            // traceability check is reached.
            e.origemProcessoLinha = "T";  // the box checks of the order are not the point here
            e.validaPcPrdRastreabilidade = true;
            e.idItemTabelaPcp = Value(c.item);
            e.codigoProduto = c.codigo;
            e.qtdPC = pecas;
            TGeraEtiquetaTesteira run(e, false);
            run.ValidarEtiqueta();
            EXPECT_EQ(run.ValidouEtq(), pecas == c.restante);
            if (pecas == c.restante)
                continue;
            // The failure shows a single message at font size 18, carrying both the given pieces
            // and the remaining count.
            ASSERT_EQ(mensagens.large().size(), 1u);
            EXPECT_EQ(mensagens.large()[0].text,
                      "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (" +
                          std::to_string(pecas) + ") ultrapassou a quantidade restante possível(" +
                          std::to_string(c.restante) +
                          ") em Relação a Matéria Prima que Entrou na Produção!");
            EXPECT_EQ(mensagens.large()[0].fontSize, 18);
        }
    }
}

// An item without a traceability factor has no known number of pieces left: the remaining pieces
// are Null and the check passes, while a factor of 0 leaves none. Four pieces of the item's product
// are already boxed in its order.
TEST_P(Validacao, AnItemWithoutATraceabilityFactorHasNoLimitOnItsPieces) {
    // Four pieces of product 1001 are already boxed for item 1011 of order 101.
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, "
        "id_item_tabela_pcp, quantidade) values (8100, 101, 1001, 1011, 4)");
    const struct {
        const char* nome;
        Value fator;
        bool valida;
    } casos[] = {{"no factor", Value::null(), true}, {"factor 0", Value(0), false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        // Each case sets the factor itself, so the result of one case never carries into the next.
        Executar(
            "update ornix_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = :f "
            "where id_item_tabela_pcp = 1011",
            {{"f", c.fator}});
        TEtiqueta e = Rotulo();
        e.validaPcPrdRastreabilidade = true;
        e.qtdPC = 4;
        TGeraEtiquetaTesteira run(e, false);
        run.ValidarEtiqueta();
        EXPECT_EQ(run.ValidouEtq(), c.valida);
        if (c.valida) {
            EXPECT_TRUE(mensagens.large().empty()) << mensagens.largeTexts().front();
            continue;
        }
        ASSERT_EQ(mensagens.large().size(), 1u);
        // With factor 0 the possible pieces are 0 × heads = 0, and 0 − 4 boxed leaves −4. Any
        // positive count then exceeds it.
        EXPECT_EQ(mensagens.large()[0].text,
                  "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (4) "
                  "ultrapassou a quantidade restante possível(-4) em Relação a Matéria Prima que "
                  "Entrou na Produção!");
    }
}

// A generic order's item is concluded by the box that takes it past its quantity to produce
// with tolerance; the label itself passes. Item 1021: 500 kg of picanha, no tolerance.
TEST_P(Validacao, AGenericOrdersItemClosesWhenTheBoxPassesItsQuantity) {
    // Reads the item's state straight from the ERP after each run.
    auto situacao = [] {
        return Valor(
                   "select situacao from ornix_pcp.item_tabela_pcp "
                   "where id_item_tabela_pcp = 1021")
            .asText();
    };
    TEtiqueta e = Rotulo();
    e.OrdemProducaoGenerica = true;
    e.idTabelaPcp = Value(102);
    e.idItemTabelaPcp = Value(1021);
    e.codigoProduto = "200100";
    e.sequencialProduto = 1002;
    e.unidadeMedidaProduto = "K";
    e.pesoLiquido = 600;
    // 600 kg is more than the 500 kg to produce, yet no lot row exists yet, so the item stays
    // open.
    TGeraEtiquetaTesteira semLotes(e, false);
    semLotes.ValidarEtiqueta();
    EXPECT_EQ(situacao(), "A");  // no box recorded yet: no row, nothing closed

    // A recorded box of 495 kg for item 1021 is now counted. The runs below do not add lots, so
    // each one sees only these 495 kg.
    Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, "
        "id_item_tabela_pcp, sequencial_produto, peso) values (1, 102, 1021, 1002, 495)");
    // 495 + 5 = 500 only reaches the quantity, and the item stays open.
    e.pesoLiquido = 5;
    TGeraEtiquetaTesteira noLimite(e, false);
    noLimite.ValidarEtiqueta();
    EXPECT_EQ(situacao(), "A");
    // 495 + 5.5 = 500.5 passes 500 with no tolerance, so the item closes.
    e.pesoLiquido = 5.5L;
    TGeraEtiquetaTesteira alem(e, false);
    alem.ValidarEtiqueta();
    // Closing the item does not fail the label itself.
    EXPECT_TRUE(alem.ValidouEtq());
    EXPECT_EQ(situacao(), "C");
}

// Runs every test of this suite once on each backend, each time on a fresh demo ERP.
PA_BOTH_BACKENDS(Validacao);

}  // namespace
}  // namespace pa::labels::test
