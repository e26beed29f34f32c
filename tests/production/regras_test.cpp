// The cycle's computations against hand-worked figures: production day, weight and piece rules,
// tare, label tare and gross weight, box numbers, the composed ERROR_0022 message, the line's
// conveyor vendor.
#include <gtest/gtest.h>

#include "common/datetime.h"
#include "common/value.h"
#include "production/dados_item.h"
#include "production/datas_producao.h"
#include "production/fornecedor_esteira.h"
#include "production/mensagens_erro.h"
#include "production/registro_producao.h"
#include "production/tara.h"

namespace pa::production {
namespace {

// The production day starts at the company's hour: 00:30 and 05:59 with a 06:00 start still belong
// to the day before, 06:00 itself opens the new day, an empty start hour keeps the calendar day,
// and 00:10 on 1 March falls back across the month to 28 February.
TEST(DiaProducao, StartsAtTheCompanysHour) {
    const TDateTime madrugada = EncodeDateTime({2026, 3, 10, 0, 30});
    const TDateTime seis = EncodeDateTime({2026, 3, 10, 6, 0});
    const TDateTime quinzeParaSeis = EncodeDateTime({2026, 3, 10, 5, 59});
    struct Caso {
        TDateTime servidor;
        const char *inicio, *agora;
        TDateTime dia;
    } casos[] = {
        {madrugada, "06:00", "00:30", EncodeDate(2026, 3, 9)},
        {quinzeParaSeis, "06:00", "05:59", EncodeDate(2026, 3, 9)},
        {seis, "06:00", "06:00", EncodeDate(2026, 3, 10)},
        {madrugada, "", "00:30", EncodeDate(2026, 3, 10)},
        {EncodeDateTime({2026, 3, 1, 0, 10}), "06:00", "00:10", EncodeDate(2026, 2, 28)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DiaProducao(c.servidor, c.inicio, c.agora), c.dia)
            << c.inicio << " at " << c.agora;
}

TEST(LimitesPeso, ItemLimitsWinOverTheGrossWeight) {
    const auto bruto = LimitesPeso(0, 0, 10);
    EXPECT_DOUBLE_EQ(bruto.minimo, 7);
    EXPECT_DOUBLE_EQ(bruto.maximo, 17);
    const auto item = LimitesPeso(9.5, 10.5, 10);
    EXPECT_DOUBLE_EQ(item.minimo, 9.5);
    EXPECT_DOUBLE_EQ(item.maximo, 10.5);
}

// Without a standard weight, nets outside 7..17 fail with ERROR_0008 below or ERROR_0009 above,
// and 7.0 itself passes. With the standard of 10, 10.25 and 9.85 lie within its tolerances: the
// standard 10 is saved and the measured weight goes to vPesoPadraoReal. 9.79 and 10.31 lie
// outside, fail with ERROR_0015 and keep the measured weight.
TEST(RegraPeso, LimitsOrStandardWeight) {
    const TPesoPadrao semPadrao;
    const TPesoPadrao padrao{true, 10, 0.2, 0.3};
    struct Caso {
        TPesoPadrao regra;
        double liquido;
        const char* erro;
        double gravado, real;
    } casos[] = {
        {semPadrao, 6.99, kErro0008, 6.99, 0},    {semPadrao, 7.0, nullptr, 7.0, 0},
        {semPadrao, 17.01, kErro0009, 17.01, 0},  {padrao, 10.25, nullptr, 10, 10.25},
        {padrao, 10.31, kErro0015, 10.31, 10.31}, {padrao, 9.79, kErro0015, 9.79, 9.79},
        {padrao, 9.85, nullptr, 10, 9.85},
    };
    // Each case starts from a fresh box with the same 7..17 limits, so only the rule and the net
    // weight differ.
    for (const auto& c : casos) {
        TDadosCaixa caixa;
        caixa.peso_minimo = 7;
        caixa.peso_maximo = 17;
        caixa.Peso_Gravar = c.liquido;
        const char* erro = AplicarRegraPeso(caixa, c.regra);
        EXPECT_STREQ(erro, c.erro) << c.liquido;
        EXPECT_DOUBLE_EQ(caixa.Peso_Gravar, c.gravado) << c.liquido;
        EXPECT_DOUBLE_EQ(caixa.vPesoPadraoReal, c.real) << c.liquido;
    }
}

// Both bounds are inclusive, so 4 and 8 pass with 4..8. A maximum of 0 still refuses a single
// piece with ERROR_0012, while 0 pieces passes.
TEST(ErroPecas, BelowAboveAndNoMaximum) {
    struct Caso {
        int64_t pecas;
        double minima, maxima;
        const char* erro;
    } casos[] = {
        {3, 4, 8, kErro0011}, {9, 4, 8, kErro0012}, {4, 4, 8, nullptr},
        {8, 4, 8, nullptr},   {1, 0, 0, kErro0012}, {0, 0, 0, nullptr},
    };
    for (const auto& c : casos)
        EXPECT_STREQ(ErroPecas(c.pecas, c.minima, c.maxima), c.erro) << c.pecas;
}

// A count with a leading zero converts, but letters or an empty field throw rather than count as
// zero.
TEST(NumeroPecas, LettersAreNotAPieceCount) {
    EXPECT_EQ(NumeroPecas("04"), 4);
    EXPECT_THROW(NumeroPecas("ab"), ConversionError);
    EXPECT_THROW(NumeroPecas(""), ConversionError);
}

// The item's own tare (0.7) takes precedence over the product's gross tare (0.93). With plastic
// packaging, only the plastic's 0.3 is deducted, yet the label tare is the 1.0 total. A carcass
// cut adds the product's trolley (2.8) when it has one, otherwise the company's (2.5), plus the
// hook (0.6) when used. The label tare excludes trolley and hook.
TEST(Tara, PackagingPlasticTrolleyAndHook) {
    TTaraEmbalagem itemComTaras;
    itemComTaras.tara_embalagem_prg = 0.7;  // tara_embalagem 0.5 + tara_ordem_producao 0.2
    itemComTaras.tara_total = 1.93;
    TTaraEmbalagem semTarasItem;
    semTarasItem.tara_total = 0.93;
    TTaraEmbalagem plastica;
    plastica.utiliza_embalagem_plastica = 1;
    plastica.peso_embalagem = 1.0;
    plastica.peso_embalagem_plastica = 0.3;
    plastica.tara_total = 1.0;

    const TTaraCarcaca nenhuma;
    TTaraCarcaca carretilhaEmpresa{true, false, 0, 0, 2.5, 0.8};
    TTaraCarcaca carretilhaProduto{true, false, 2.8, 0, 2.5, 0.8};
    TTaraCarcaca comGancheira{true, true, 0, 0.6, 2.5, 0.8};
    TTaraCarcaca naoCarcaca{false, true, 2.8, 0.6, 2.5, 0.8};
    struct Caso {
        const char* nome;
        TTaraEmbalagem embalagem;
        TTaraCarcaca carcaca;
        double p_tara, carretilha, gancheira, taraEtiqueta;
    } casos[] = {
        {"item tares", itemComTaras, nenhuma, 0.7, 0, 0, 0.7},
        {"product gross weight", semTarasItem, nenhuma, 0.93, 0, 0, 0.93},
        {"plastic packaging", plastica, nenhuma, 0.3, 0, 0, 1.0},
        {"company trolley", semTarasItem, carretilhaEmpresa, 3.43, 2.5, 0, 0.93},
        {"product trolley", semTarasItem, carretilhaProduto, 3.73, 2.8, 0, 0.93},
        {"trolley and hook", semTarasItem, comGancheira, 4.03, 2.5, 0.6, 0.93},
        {"not a carcass cut", semTarasItem, naoCarcaca, 0.93, 0, 0, 0.93},
    };
    // Each case checks p_tara and the label tare to 1e-9, because sums such as 0.93 + 2.5 are not
    // exact in binary.
    for (const auto& c : casos) {
        TDadosCaixa caixa;
        caixa.taraAgregada = 5;  // a previous box's values never leak into this one
        ComporTara(caixa, c.embalagem, c.carcaca);
        EXPECT_NEAR(caixa.p_tara, c.p_tara, 1e-9) << c.nome;
        EXPECT_DOUBLE_EQ(caixa.p_pesoCarretilha, c.carretilha) << c.nome;
        EXPECT_DOUBLE_EQ(caixa.p_pesoGancheira, c.gancheira) << c.nome;
        EXPECT_NEAR(TaraEtiqueta(caixa), c.taraEtiqueta, 1e-9) << c.nome;
    }
}

TEST(Tara, PlasticPackagingGoesBackIntoTheLabelsGrossWeight) {
    TTaraEmbalagem plastica;
    plastica.utiliza_embalagem_plastica = 1;
    plastica.peso_embalagem = 1.0;
    plastica.peso_embalagem_plastica = 0.3;
    plastica.tara_total = 1.0;
    TDadosCaixa caixa;
    ComporTara(caixa, plastica, {});
    // Gross 12.345 minus the 0.3 plastic gives a net of 12.045. The label's gross weight adds the
    // 1.0 total tare back to reach 13.045.
    caixa.Peso_Gravar = 12.345 - caixa.p_tara;
    EXPECT_NEAR(caixa.Peso_Gravar, 12.045, 1e-9);
    EXPECT_NEAR(PesoBrutoEtiqueta(caixa), 13.045, 1e-9);
    EXPECT_DOUBLE_EQ(caixa.taraAgregada, 1.0);
    EXPECT_DOUBLE_EQ(caixa.peso_embalagem_agregado, 0.3);
}

// 3.43049 rounds to 3.430 before the 2.5 trolley is taken off, leaving 0.930; the 0.0004 of
// aggregated packaging leaves that unchanged.
TEST(Tara, LabelTareRoundsEachStepToGrams) {
    TDadosCaixa caixa;
    caixa.p_tara = 3.43049;        // 0.93049 + trolley 2.5
    caixa.p_pesoCarretilha = 2.5;  // 3.430 - 2.5 = 0.930
    caixa.peso_embalagem_agregado = 0.0004;
    EXPECT_NEAR(TaraEtiqueta(caixa), 0.930, 1e-9);
    caixa.p_tara = 3.4305;  // halves away from zero: 3.431
    EXPECT_NEAR(TaraEtiqueta(caixa), 0.931, 1e-9);
}

// An empty picture pads to eight digits. A requested factory code is appended as three digits (7
// becomes 007, 12 becomes 012). Literal characters in a picture stay, "#" adds no padding, and a
// number longer than the picture is written in full, never truncated.
TEST(NumeroCaixa, PicturesAndFactoryCode) {
    struct Caso {
        double n;
        const char* formato;
        bool imprimeEmpresa;
        const char* fabrica;
        const char* numero;
    } casos[] = {
        {123, "", false, "", "00000123"},     {123, "00000000", true, "7", "00000123007"},
        {123, "", true, "12", "00000123012"}, {45, "AB-0000", false, "", "AB-0045"},
        {45, "######", false, "7", "45"},     {123456789, "00000000", false, "", "123456789"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NumeroCaixa(c.n, c.formato, c.imprimeEmpresa, c.fabrica), c.numero) << c.formato;
    // When the factory code is requested, an empty or non-numeric code throws instead of appending
    // anything.
    EXPECT_THROW(NumeroCaixa(123, "", true, ""), ConversionError);
    EXPECT_THROW(NumeroCaixa(123, "", true, "F7"), ConversionError);
}

// The remaining weight is written with a dot for thousands, a comma for decimals and two decimals:
// 1234.5 becomes 1.234,50.
TEST(Mensagens, Erro0022IsComposedWithTheRemainingWeight) {
    EXPECT_EQ(MensagemErro0022("101", 1234.5),
              "ERROR_0022: Operação não permitida! A O.P ( 101 ), falta pesar 1.234,50 Kg, é "
              "necessário concluir a mesma!");
}

// Matching is exact and case-sensitive: lowercase, a trailing space or an empty text all fall back
// to Serial.
TEST(FornecedorEsteira, OnlyTheThreeVendorsExactlyAsWrittenHaveAController) {
    const struct {
        const char* texto;
        FornecedorEsteira fornecedor;
    } casos[] = {
        {"Aplipack", FornecedorEsteira::Aplipack}, {"Torfresma", FornecedorEsteira::Torfresma},
        {"Asuan", FornecedorEsteira::Asuan},       {"", FornecedorEsteira::Serial},
        {"Serial", FornecedorEsteira::Serial},     {"aplipack", FornecedorEsteira::Serial},
        {"Torfresma ", FornecedorEsteira::Serial},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LerFornecedorEsteira(c.texto), c.fornecedor) << '"' << c.texto << '"';
}

}  // namespace
}  // namespace pa::production
