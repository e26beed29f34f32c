// The scale frame parser: each case configures a fresh parser and feeds it frames in turn.
#include "weighing/balanca.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/format_settings.h"

namespace pa::weighing {
namespace {

// One frame fed to the parser, followed by the weight, stability and accepted flag expected after
// it.
struct Passo {
    std::string quadro;
    double peso;
    bool estavel;
    bool processada;
};

// decimal sets the format settings for the case; the thousand separator becomes the other of ','
// and '.'.
struct Caso {
    std::string nome;
    std::function<void(TBalanca&)> configurar;
    std::vector<Passo> passos;
    char decimal = ',';
};

// A fixed-position scale: weight from position `pos`, `tam` characters, 3 decimals.
auto Fixa(int16_t pos, int16_t tam, int16_t utiliza = 1, int16_t verificacoes = 0) {
    // The stability character is read at position 1 and must be "E"; utiliza and verificacoes
    // choose the stability mode and how many repeats are checked.
    return [=](TBalanca& b) {
        b.Opcoes().PosicaoInicioPeso = pos;
        b.Opcoes().TamanhoPeso = tam;
        b.Opcoes().CasasDecimaisPeso = 3;
        b.Opcoes().UtilizaEstabilizacaoBalanca = utiliza;
        b.Opcoes().QuantidadeVerificacoesPeso = verificacoes;
        b.Opcoes().PosicaoCaracterEstabilizacao = 1;
        b.Opcoes().CaracterPesoEstavel = "E";
    };
}

auto Colchetes() {
    // Sets ProtocoloCapturaPeso to 2, the protocol used by the cases built with this helper; in
    // those cases a weight is accepted only on the third identical frame.
    return [](TBalanca& b) { b.Opcoes().ProtocoloCapturaPeso = 2; };
}

// Bracketed frames, stability from the first character.
auto ColchetesComCaracter() {
    return [](TBalanca& b) {
        b.Opcoes().ProtocoloCapturaPeso = 2;
        b.Opcoes().UtilizaEstabilizacaoBalanca = 1;
    };
}

auto Sequencia() {
    return [](TBalanca& b) {
        // The sending mode FormaEnvioPeso 1 takes an indicator from position 1, and the weight
        // follows it; a changed indicator counts as a new weighing.
        b.Opcoes().FormaEnvioPeso = 1;
        b.Opcoes().PosicaoInicioIndicadorPesagem = 1;
        b.Opcoes().TamanhoPeso = 7;
        b.Opcoes().CasasDecimaisPeso = 3;
        b.Opcoes().UtilizaEstabilizacaoBalanca = 1;
    };
}

// Weights here use 3 decimals once the separators are removed; e.g. in "VirgulaEPontoRemovidos",
// "E1.234,5" read from position 2 for 7 characters gives 12345, which is 12.345.
const std::vector<Caso>& Casos() {
    static const std::vector<Caso> casos = {
        {"ComprimentoErradoMantemAnterior",
         [](TBalanca& b) {
             // TamanhoBuffer 17 refuses the 16-character second frame: it is not processed, and
             // the weight and stability stay those of the first frame.
             Fixa(2, 7)(b);
             b.Opcoes().TamanhoBuffer = 17;
         },
         {{"E001.250 kg     \r", 1.25, true, true},
          {"M002.000 kg    \r", 1.25, true, false},
          {"M002.000 kg     \r", 2.0, false, true}}},
        {"BrancosAntesDoPeso", Fixa(2, 7), {{"E  1.234", 1.234, true, true}}},
        {"VirgulaEPontoRemovidos", Fixa(2, 7), {{"E1.234,5", 12.345, true, true}}},
        {"SinalDaOPesoAnterior",
         Fixa(2, 6),
         {{"E1.000", 1.0, true, true}, {"E  -1.2", 1.0, true, true}}},
        {"LetrasContamComoRepeticao",
         Fixa(1, 6, 0, 1),
         {{"01.250", 1.25, false, true}, {"0A.250", 1.25, true, true}}},
        {"PontoNaoDecimalDaOPesoAnterior",
         Fixa(2, 7),
         {{"E001.250", 1.25, true, true},
          {"E1.2.3.4", 1.25, true, true},
          {"E01.2.34", 1.25, true, true}}},
        {"CampoVazioDaOPesoAnterior", Fixa(20, 7), {{"E001.250", 0.0, true, true}}},
        {"RepeticaoNoTerceiroQuadro",
         [](TBalanca& b) {
             // Two checks with the stability character off: a weight is stable only on the third
             // identical frame, and a new weight starts the count again.
             Fixa(1, 6, 0, 2)(b);
             b.Opcoes().CasasDecimaisPeso = 0;
         },
         {{"000005", 5, false, true},
          {"000005", 5, false, true},
          {"000005", 5, true, true},
          {"000006", 6, false, true}}},
        {"RepeticaoDesligadaComNZero",
         Fixa(1, 6, 0, 0),
         {{"01.250", 1.25, false, true}, {"01.250", 1.25, false, true}}},
        {"CaracterDeEstabilidadeEstranhoNuncaEstavel",
         Fixa(2, 7, 2, 0),
         {{"E001.250", 1.25, false, true}, {"E001.250", 1.25, false, true}}},
        {"CaracterDeEstabilidadeContaCrMasPesoNao",
         [](TBalanca& b) {
             // A carriage return as the stability character makes the first frame stable, while
             // the weight field starting at position 1 still reads 01250.
             Fixa(1, 5)(b);
             b.Opcoes().CaracterPesoEstavel = "\r";
         },
         {{"\r01250", 1.25, true, true}, {"01250", 1.25, false, true}}},
        {"CaracterNaPosicaoZeroEhOPrimeiro",
         [](TBalanca& b) {
             // Position zero reads the stability character from the first character, like position
             // 1.
             Fixa(2, 7)(b);
             b.Opcoes().PosicaoCaracterEstabilizacao = 0;
         },
         {{"E001.250", 1.25, true, true}, {"M001.250", 1.25, false, true}}},
        {"Prt1SempreEstavel",
         [](TBalanca& b) {
             // With Prt1 every accepted frame is stable even though it begins with "M";
             // TamanhoBuffer 8 refuses the 7-character last frame.
             Fixa(2, 7, 0, 0)(b);
             b.Opcoes().UtilizaProtocoloPrt1 = true;
             b.Opcoes().TamanhoBuffer = 8;
         },
         {{"M001.250", 1.25, true, true},
          {"M002.500", 2.5, true, true},
          {"M02.500", 2.5, true, false}}},
        {"ColchetesTresIguais",
         Colchetes(),
         {{"[ 1.250]", 0, false, false},
          {"[ 1.250]", 0, false, false},
          {"[ 1.250]\r\n", 1.25, false, true}}},
        {"ColchetesComSeparadorPonto",
         ColchetesComCaracter(),
         {{"[1.250]", 0, true, false}, {"[1.250]", 0, true, false}, {"[1.250]", 1.25, true, true}},
         '.'},
        {"ColchetesInstavelComU",
         Colchetes(),
         {{"[U1.250]", 0, false, false},
          {"[U1.250]", 0, false, false},
          {"[U1.250]", 1.25, false, true}}},
        // A rejected frame falls back to the weight before the confirmed one.
        {"ColchetesMalFormadosRejeitados",
         ColchetesComCaracter(),
         {{"[2.000]", 0, true, false},
          {"[2.000]", 0, true, false},
          {"[2.000]", 2.0, true, true},
          {"[1.2.50]", 0, true, false},
          {"[[1.250]", 0, true, false},
          {"[1.250]]", 0, true, false},
          {"[ 1U.250]", 0, true, false},
          {"[U1.25U]", 0, true, false}}},
        {"ColchetesPesoMudandoNaoEhAceito",
         Colchetes(),
         {{"[1.000]", 0, false, false},
          {"[2.000]", 0, false, false},
          {"[3.000]", 0, false, false}}},
        {"SequenciaNovaPesagem",
         Sequencia(),
         {{"12 001.250", 0, true, true},
          {"12 001.250\r\n", 1.25, true, true},
          {"13 001.250", 0, true, true},
          {"13 002.500", 2.5, true, true}}},
        {"SequenciaSemBrancoNaoMuda",
         Sequencia(),
         {{"7 001.250", 0, true, true}, {"7001.250", 700.125, true, true}}},
    };
    return casos;
}

// The parser reads the global format settings, so each case sets them and TearDown restores the
// saved ones for the next test.
class QuadrosBalanca : public ::testing::TestWithParam<Caso> {
  protected:
    void SetUp() override {
        salvo_ = formatSettings();
        formatSettings().decimalSeparator = GetParam().decimal;
        formatSettings().thousandSeparator = GetParam().decimal == ',' ? '.' : ',';
    }
    void TearDown() override { formatSettings() = salvo_; }

  private:
    FormatSettings salvo_;
};

// Frames are fed in order to one parser, and all three results are checked after each frame;
// SCOPED_TRACE names the frame that failed.
TEST_P(QuadrosBalanca, WeightStabilityAndAcceptance) {
    TBalanca balanca;
    GetParam().configurar(balanca);
    int n = 0;
    for (const Passo& p : GetParam().passos) {
        SCOPED_TRACE("quadro " + std::to_string(++n) + ": " + p.quadro);
        balanca.processarString(p.quadro);
        EXPECT_EQ(balanca.Peso(), p.peso);
        EXPECT_EQ(balanca.PesoEstavel(), p.estavel);
        EXPECT_EQ(balanca.StringProcessada(), p.processada);
    }
}

// Each case is named by its nome field.
INSTANTIATE_TEST_SUITE_P(Tabela, QuadrosBalanca, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return info.param.nome; });

// A new parser has zero weight, no stability or accepted frame, a buffer size of zero, an empty
// stability character and an empty TCP buffer.
TEST(TBalanca, StartsAtZero) {
    TBalanca b;
    EXPECT_EQ(b.Peso(), 0);
    EXPECT_FALSE(b.PesoEstavel());
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_EQ(b.Opcoes().TamanhoBuffer, 0);
    EXPECT_EQ(b.Opcoes().CaracterPesoEstavel, "");
    EXPECT_TRUE(b.BufferTcp().empty());
}

// For "12345 001.250", the indicator with its blank is 6 characters, so the weight starts at
// position 7.
TEST(TBalanca, TheIndicatorMovesTheWeightsPosition) {
    TBalanca b;
    Sequencia()(b);
    b.processarString("12345 001.250");
    EXPECT_EQ(b.Opcoes().TamanhoIndicadorPesagem, 6);
    EXPECT_EQ(b.Opcoes().PosicaoInicioPeso, 7);
}

// geraStringLeitura: chunks in, whole frames out.
class MontagemTcp : public ::testing::Test {
  protected:
    // resultado starts as "anterior", so a test can tell a result left untouched from one that was
    // emptied.
    TBalanca b;
    std::string resultado = "anterior";
};

// With size 5 and start character 2: "xx" has no start and leaves the result as it was; "\x02ab"
// empties it and waits; "cde" completes five characters after the start, so "abcde" comes out and
// the buffer empties.
TEST_F(MontagemTcp, AFrameInThreePieces) {
    b.Opcoes().TamanhoBuffer = 5;
    b.Opcoes().CaracterInicioString = 2;
    b.geraStringLeitura("xx", resultado);
    EXPECT_EQ(resultado, "anterior");
    EXPECT_EQ(b.BufferTcp(), "xx");
    b.geraStringLeitura(
        "\x02"
        "ab",
        resultado);
    EXPECT_EQ(resultado, "");
    EXPECT_EQ(b.BufferTcp(),
              "\x02"
              "ab");
    b.geraStringLeitura("cde", resultado);
    EXPECT_EQ(resultado, "abcde");
    EXPECT_EQ(b.BufferTcp(), "");
}

// The "z" before the first start character is dropped; the first call returns "abc" and keeps
// "\x02def", which a call with an empty chunk then returns.
TEST_F(MontagemTcp, TwoFramesInOnePieceComeOutOnePerCall) {
    b.Opcoes().TamanhoBuffer = 3;
    b.Opcoes().CaracterInicioString = 2;
    b.geraStringLeitura(
        "z\x02"
        "abc\x02"
        "def",
        resultado);
    EXPECT_EQ(resultado, "abc");
    b.geraStringLeitura("", resultado);
    EXPECT_EQ(resultado, "def");
    EXPECT_EQ(b.BufferTcp(), "");
}

// 250 characters with no start character empty the result and keep only the last 200 of them, so
// the first 50 are dropped.
TEST_F(MontagemTcp, WithoutAStartCharacterTheResultEmptiesAndTheLast200Stay) {
    b.Opcoes().CaracterInicioString = 2;
    std::string lixo;
    for (int i = 0; i < 250; ++i)
        lixo.push_back(static_cast<char>('a' + i % 26));
    b.geraStringLeitura(lixo, resultado);
    EXPECT_EQ(resultado, "");
    EXPECT_EQ(b.BufferTcp(), lixo.substr(50));
}

// With size 0 the frame needs 25 characters: 23 after '#' leave the result untouched; the
// remaining 2 and a new '#' produce the frame, and the new '#' stays in the buffer.
TEST_F(MontagemTcp, SizeZeroWaitsFor25Characters) {
    b.Opcoes().CaracterInicioString = '#';
    const std::string quadro = "0123456789012345678901234";
    b.geraStringLeitura("#" + quadro.substr(0, 23), resultado);
    EXPECT_EQ(resultado, "anterior");
    b.geraStringLeitura(quadro.substr(23) + "#", resultado);
    EXPECT_EQ(resultado, quadro);
    EXPECT_EQ(b.BufferTcp(), "#");
}

// A start character of 0xAA, above 127, is still found in the chunk, and the two characters after
// it are returned.
TEST_F(MontagemTcp, AStartCharacterAbove127) {
    b.Opcoes().TamanhoBuffer = 2;
    b.Opcoes().CaracterInicioString = 0xAA;
    b.geraStringLeitura(
        "\xAA"
        "ok",
        resultado);
    EXPECT_EQ(resultado, "ok");
}

}  // namespace
}  // namespace pa::weighing
