// The day's figures over a fixture of production records on both backends: what counts as a box
// recorded or refused, the line and day filters, the rate's window, incremental reading against a
// fresh read, and the two renderings.
#include "station/figuras_dia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "db/query.h"
#include "support/fresh_erp.h"

namespace pa::test {
namespace {

using pa::station::CodigoRecusa;
using pa::station::FigurasDia;
using pa::station::LeituraFigurasDia;
using pa::station::RecusasCodigo;

const TDateTime kDia = EncodeDate(2026, 3, 10);

// The time of day is added as a fraction of a day, so As(8, 0, 0) is dia + 28800 / 86400, that is
// dia + 1/3.
TDateTime As(int h, int m, int s, TDateTime dia = kDia) {
    return dia + (h * 3600 + m * 60 + s) / 86400.0;
}

struct Registro {
    int id;
    int linha;
    TDateTime criacao;
    const char* mensagem;
    int loteEntrada;  // 0: none
};

// Entry lots in stock (id, net kilograms); lot 9999 is named by a record but is not in stock.
const std::pair<int, double> kLotes[] = {{1001, 10.5}, {1002, 7.25}, {1003, 12.125}, {1004, 3}};

const Registro kRegistros[] = {
    {1, 1, As(8, 0, 0), "Gerado Lote Entrada", 1001},
    {2, 1, As(8, 5, 0), "ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)", 0},
    {3, 2, As(8, 6, 0), "Gerado Lote Entrada", 1002},
    {4, 1, As(8, 7, 0), "  ERROR_0003: Peso fora do range ou diferente com o primário", 0},
    {5, 1, As(8, 8, 0), "ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)", 0},
    {6, 1, As(8, 9, 30), "Gerado Lote Entrada", 1003},
    {7, 1, As(8, 9, 40), "Gerado Lote Entrada", 9999},              // its entry lot was undone
    {8, 1, As(8, 9, 50), "", 0},                                    // a failure without a message
    {9, 1, As(23, 59, 59, kDia - 1), "Gerado Lote Entrada", 1004},  // the day before
    {10, 1, As(8, 10, 0), "ERROR_ABCD: letras no lugar dos dígitos", 0},
};

class FigurasDoDia : public ErpTest {
  protected:
    // Stocks the entry lots before each test, while each test writes the records itself so the
    // incremental test can add them one at a time.
    void SetUp() override {
        ErpTest::SetUp();
        // A failed base setup leaves no database to write into.
        if (HasFatalFailure())
            return;
        pa::db::Query lote(pa::db::kDataBase,
                           "INSERT INTO ornix_pcp.lote_entrada (id_lote_entrada, peso) "
                           "VALUES (:id, :peso)");
        for (const auto& [id, peso] : kLotes) {
            lote.param("id").setAsFloat(id);
            lote.param("peso").setAsFloat(peso);
            lote.execSQL();
        }
    }

    static void Gravar(const Registro& r) {
        pa::db::Query q(pa::db::kDataBase,
                        "INSERT INTO ornix_pcp.producao_automatica (id_producao_automatica, "
                        "id_linha_producao, data_criacao, mensagem_erro, id_lote_entrada) VALUES "
                        "(:id, :linha, :criacao, :mensagem, :lote)");
        q.param("id").setAsFloat(r.id);
        q.param("linha").setAsFloat(r.linha);
        q.param("criacao").setAsDateTime(r.criacao);
        q.param("mensagem").setAsString(r.mensagem);
        // A zero lot becomes a null parameter, so refused and empty records carry no entry lot.
        q.param("lote").setValue(pa::db::ParamType::Float,
                                 r.loteEntrada ? Value(r.loteEntrada) : Value::null());
        q.execSQL();
    }
    static void GravarTodos() {
        for (const Registro& r : kRegistros)
            Gravar(r);
    }
    // A fresh reading of the line and day, read once, with the figures taken at agora.
    static FigurasDia Ler(double linha, TDateTime agora, TDateTime dia = kDia) {
        LeituraFigurasDia leitura(linha, dia);
        leitura.Atualizar();
        return leitura.Figuras(agora);
    }
};

TEST_P(FigurasDoDia, CountsRecordedAndRefusedBoxesOfTheLineAndDay) {
    GravarTodos();
    const FigurasDia linha1 = Ler(1, As(8, 12, 0));
    EXPECT_EQ(linha1.caixasGravadas, 2);
    EXPECT_DOUBLE_EQ(linha1.quilos, 22.625);
    EXPECT_EQ(linha1.caixasRecusadas, 3);
    EXPECT_EQ(linha1.recusasPorCodigo,
              (std::vector<RecusasCodigo>{{"ERROR_0005", 2}, {"ERROR_0003", 1}}));
    ASSERT_TRUE(linha1.ultimaCaixa);
    EXPECT_NEAR(*linha1.ultimaCaixa, As(8, 9, 30), 1e-6);

    const FigurasDia todas = Ler(0, As(8, 12, 0));
    EXPECT_EQ(todas.caixasGravadas, 3);
    EXPECT_DOUBLE_EQ(todas.quilos, 29.875);
    EXPECT_EQ(todas.caixasRecusadas, 3);

    // Only record 9 falls on the day before: one box, lot 1004's 3 kg.
    const FigurasDia diaAnterior = Ler(1, As(8, 12, 0), kDia - 1);
    EXPECT_EQ(diaAnterior.caixasGravadas, 1);
    EXPECT_DOUBLE_EQ(diaAnterior.quilos, 3);

    // A line without records gives default figures with only its line and day set.
    const FigurasDia outraLinha = Ler(3, As(8, 12, 0));
    EXPECT_EQ(outraLinha, (FigurasDia{.linha = 3, .dia = kDia}));
}

TEST_P(FigurasDoDia, TheRateCountsTheBoxesRecordedInTheLastTenMinutes) {
    GravarTodos();
    LeituraFigurasDia leitura(1, kDia);
    leitura.Atualizar();
    // The rate is the boxes of the last ten minutes divided by ten. At 8:09:59 the boxes from 8:00
    // and 8:09:30 give 2 / 10 = 0.2, and at 8:19:31 the 8:09:30 box is 10 min 1 s old and out.
    const struct {
        TDateTime agora;
        double caixasPorMinuto;
    } casos[] = {
        {As(7, 59, 0), 0},    // before the first box
        {As(8, 5, 0), 0.1},   // the first box
        {As(8, 9, 59), 0.2},  // both boxes of line 1
        {As(8, 12, 0), 0.1},  // the first has left the window
        {As(8, 19, 31), 0},   // so has the second
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(FormatDateTime("hh:nn:ss", c.agora));
        EXPECT_DOUBLE_EQ(leitura.Figuras(c.agora).caixasPorMinuto, c.caixasPorMinuto);
    }
}

TEST_P(FigurasDoDia, ReadingRecordByRecordEqualsAFreshReadAndNeverCountsOneTwice) {
    LeituraFigurasDia incremental(0, kDia);
    // Each record is written and read twice, and the second read must add nothing. The figures at
    // that record's time must then equal a fresh read of all written so far.
    for (const Registro& r : kRegistros) {
        Gravar(r);
        incremental.Atualizar();
        incremental.Atualizar();  // nothing new: nothing added
        SCOPED_TRACE(r.id);
        EXPECT_EQ(incremental.Figuras(r.criacao), Ler(0, r.criacao));
    }
    // Records 1, 3 and 6: record 9 is on the day before and record 7's lot is not in stock.
    EXPECT_EQ(incremental.Figuras(As(8, 12, 0)).caixasGravadas, 3);
}

PA_BOTH_BACKENDS(FigurasDoDia);

TEST(CodigoRecusa, TakesTheCodeAMessageStartsWith) {
    // A code is ERROR_ and four digits at the start, after leading blanks. Letters, too few digits
    // or a code after other text give nothing.
    const std::pair<const char*, std::optional<std::string>> casos[] = {
        {"ERROR_0005: Caixa já utilizada", "ERROR_0005"},
        {"  ERROR_9992: Erro na impressão da etiqueta testeira", "ERROR_9992"},
        {"ERROR_0010", "ERROR_0010"},
        {"Gerado Lote Entrada", std::nullopt},
        {"", std::nullopt},
        {"ERROR_ABCD: letras", std::nullopt},
        {"ERROR_12", std::nullopt},
        {"Falha: ERROR_0005", std::nullopt},
    };
    for (const auto& [mensagem, codigo] : casos) {
        SCOPED_TRACE(mensagem);
        EXPECT_EQ(CodigoRecusa(mensagem), codigo);
    }
}

// Figures with every field set, shared by both renderings.
FigurasDia Exemplo() {
    return {.linha = 1,
            .dia = kDia,
            .caixasGravadas = 1234,
            .quilos = 15432.5,
            .caixasRecusadas = 3,
            .recusasPorCodigo = {{"ERROR_0005", 2}, {"ERROR_0003", 1}},
            .caixasPorMinuto = 1.8,
            .ultimaCaixa = As(8, 9, 30)};
}

TEST(FigurasDia, TextShowsOneFigureALine) {
    // Kilograms use a dot for thousands and a comma with three decimals, the rate one decimal, and
    // dates are day first.
    EXPECT_EQ(pa::station::TextoFiguras(Exemplo()),
              "Linha 1, produção de 10/03/2026\n"
              "caixas gravadas: 1234\n"
              "quilos: 15.432,500\n"
              "caixas recusadas: 3\n"
              "  ERROR_0005: 2\n"
              "  ERROR_0003: 1\n"
              "caixas por minuto (últimos 10 min): 1,8\n"
              "última caixa: 10/03/2026 08:09:30\n");
    EXPECT_EQ(pa::station::TextoFiguras({.linha = 0, .dia = kDia}),
              "Linha TODAS, produção de 10/03/2026\n"
              "caixas gravadas: 0\n"
              "quilos: 0,000\n"
              "caixas recusadas: 0\n"
              "caixas por minuto (últimos 10 min): 0,0\n"
              "última caixa: nenhuma\n");
}

TEST(FigurasDia, JsonCarriesEveryFigure) {
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(pa::station::JsonFiguras(Exemplo())))
            .object();
    EXPECT_EQ(o["linha"].toDouble(), 1);
    EXPECT_EQ(o["data"].toString(), "2026-03-10");
    EXPECT_EQ(o["caixas_gravadas"].toInt(), 1234);
    EXPECT_DOUBLE_EQ(o["quilos"].toDouble(), 15432.5);
    EXPECT_EQ(o["caixas_recusadas"].toInt(), 3);
    EXPECT_EQ(o["recusas_por_codigo"].toArray(),
              (QJsonArray{QJsonObject{{"codigo", "ERROR_0005"}, {"caixas", 2}},
                          QJsonObject{{"codigo", "ERROR_0003"}, {"caixas", 1}}}));
    // minutos_ritmo carries the rate's ten-minute window.
    EXPECT_EQ(o["minutos_ritmo"].toInt(), 10);
    EXPECT_DOUBLE_EQ(o["caixas_por_minuto"].toDouble(), 1.8);
    EXPECT_EQ(o["ultima_caixa"].toString(), "2026-03-10T08:09:30");
    // Default figures have no last box, so ultima_caixa is present as JSON null.
    const QJsonObject vazio =
        QJsonDocument::fromJson(QByteArray::fromStdString(pa::station::JsonFiguras({}))).object();
    EXPECT_TRUE(vazio["ultima_caixa"].isNull());
}

}  // namespace
}  // namespace pa::test
