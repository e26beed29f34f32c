// The production cycle's label hand-off on a fresh demo ERP, on both backends: the box label that
// reaches the printer port, the demo's box label per printer resolution, the layout choice, the
// label record of a box, the ERROR_9992 path (a GS1-128 field with a wrong check digit among its
// causes) and the error label through the test CUPS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "common/text_encoding.h"
#include "db/query.h"
#include "labels/etapa_etiqueta_caixa.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "routines/rotinas_banco.h"
#include "support/fresh_erp.h"
#include "tests/common/temp_dir.h"
#include "tests/labels/cups/cups_teste.h"
#include "tests/platform/recorded_messages.h"
#include "tests/production/roteiro.h"
#include "tools/sim/free_port.h"
#include "tools/sim/printer_simulator.h"

namespace pa::labels {
namespace {

using namespace std::chrono_literals;
using db::Query;
using production::TCicloProducao;
using production::test::Leitura;
using production::test::Registro;
using production::test::TAmbienteRoteiro;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void Exec(const std::string& sql) {
    Query q(db::kDataBase, sql);
    q.execSQL();
}

std::vector<std::string> Mensagens() {
    Query q(db::kDataBase,
            "select mensagem_erro from ornix_pcp.producao_automatica "
            "order by id_producao_automatica");
    q.open();
    std::vector<std::string> r;
    for (; !q.eof(); q.next())
        r.push_back(q.field(0).asString());
    return r;
}

// A box of product 123456 on line 1 (order 101, item 1011): 18.93 kg read, 0.93 kg tare.
std::string CaixaContraFile(long preEtiqueta = 1234501, const std::string& gramas = "18930") {
    return Registro(123456, preEtiqueta, "04", gramas);
}

std::string Hoje(int dias = 0) {
    return FormatDateTime("dd/mm/yyyy", Date() + dias);
}

class EtapaEtiqueta : public test::ErpTest {
  public:
    test::TempDir pasta;
    test::RecordedMessages mensagens;
    std::string porta = (pasta.path() / "porta").string();
    TAmbienteRoteiro ambiente;
    production::TEtapaSeparacaoLote separacao;

    // The cycle with the station's label step; the station stops when the readings run out.
    void Rodar(TCicloProducao& ciclo, std::vector<Leitura> leituras) {
        ambiente.leituras.assign(leituras.begin(), leituras.end());
        ciclo.Execute();
    }
    TEstacaoEtiqueta Estacao(const std::string& impressora) { return {impressora, "1", 1}; }
};

// The station runs line 1.
const production::TSelecaoEstacao kSelecao{
    1, 1, 0, "ESTACAO01", production::FornecedorEsteira::Torfresma, 1};

TEST_P(EtapaEtiqueta, ARecordedBoxPrintsTheFilledTemplateOnThePort) {
    Exec(
        "insert into ornix_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) values (950, 'Teste', 1, 1, "
        "'select :NUMERO_CAIXA \"CAIXA\", :CODIGO_PRODUTO \"PRODUTO\", "
        ":SEQUENCIAL_PRODUTO \"SEQ\", :PESO_LIQUIDO \"LIQ\", :PESO_BRUTO \"BRUTO\", "
        ":TARA_CAIXA \"TCX\", :TARA_EMBALAGEM \"TEMB\", "
        "to_char(:DATA_PRODUCAO, ''DD/MM/YYYY'') \"PROD\", "
        "to_char(:DATA_IMPRESSA, ''DD/MM/YYYY'') \"IMP\", "
        "to_char(:DATA_VALIDADE, ''DD/MM/YYYY'') \"VAL\", "
        "to_char(:DATA_ABATE, ''DD/MM/YYYY'') \"ABATE\", :ID_IDIOMA \"IDIOMA\", "
        ":CODIGO_FABRICA \"FABRICA\", :ID_TABELA_PCP \"OP\", :ID_ITEM_TABELA_PCP \"ITEM\", "
        ":CODIGO_EMPRESA \"EMPRESA\", :NUMERO_LOTE \"LOTE\" from dual', "
        "'^XA<<CAIXA>>|<<PRODUTO>>|<<SEQ>>|<<LIQ>>|<<BRUTO>>|<<TCX>>|<<TEMB>>|<<PROD>>|<<IMP>>|"
        "<<VAL>>|<<ABATE>>|<<IDIOMA>>|<<FABRICA>>|<<OP>>|<<ITEM>>|<<EMPRESA>>|<<LOTE>>^XZ')");
    Exec(
        "update ornix_pcp.item_tabela_pcp set id_layout_exp = 950 where id_item_tabela_pcp = 1011");

    TEtapaEtiquetaCaixa etapa(Estacao(porta));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    Rodar(ciclo, {{CaixaContraFile()}});

    EXPECT_EQ(test::ReadFile(porta), "^XA00000001007|123456|1001|18|18|0,8|0,13|" + Hoje() + "|" +
                                         Hoje() + "|" + Hoje(60) + "||1|7|101|1011|1|0^XZ\r\n");
    EXPECT_TRUE(mensagens.large().empty());
    EXPECT_EQ(ambiente.respostas, std::vector<std::string>{production::kRespostaOk});
    EXPECT_EQ(Mensagens(), std::vector<std::string>{production::kMensagemLoteGerado});
}

// The demo's box label, on the workstation's printer resolution, reaches the raw port.
TEST_P(EtapaEtiqueta, TheDemosLabelReachesThePortInEachResolution) {
    sim::PrinterSimulator impressora(pasta.path() / "sim", 0);
    TEtapaEtiquetaCaixa etapa(Estacao("127.0.0.1:" + std::to_string(impressora.port())));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    const struct {
        const char* resolucao;
        const char* inicio;
    } casos[] = {{"1", "^XA^CI28^PW812^LL609^"},
                 {"2", "^XA^CI28^PW1218^LL914^"},
                 {"3", "^XA^CI28^PW2436^LL1827^"}};
    long pre = 1234501;
    for (const auto& c : casos) {
        Query q(db::kDataBase,
                "update ornix_pcp.parametro_balanca set estacao = :estacao, "
                "resolucao_impressora_zebra = :resolucao where id_parametro_balanca = 1");
        q.param("estacao").setAsString(NomeTerminal());
        q.param("resolucao").setAsString(c.resolucao);
        q.execSQL();
        Rodar(ciclo, {{CaixaContraFile(pre)}});
        const size_t n = static_cast<size_t>(pre - 1234500);
        ASSERT_TRUE(impressora.waitForLabels(n, 10s)) << c.resolucao;
        const std::string etiqueta = test::ReadFile(impressora.labels()[n - 1]);
        EXPECT_THAT(etiqueta, StartsWith(c.inicio));
        EXPECT_THAT(etiqueta, HasSubstr("^FDContra filé resfriado^FS"));
        EXPECT_THAT(etiqueta, HasSubstr("^FDProduto 123456 - SIF 1234^FS"));
        EXPECT_THAT(etiqueta, HasSubstr("^FDPeso líquido: 18,000 kg^FS"));
        EXPECT_THAT(etiqueta, HasSubstr("^FDPeso bruto: 18,000 kg^FS"));
        EXPECT_THAT(etiqueta, HasSubstr("^FDProdução: " + Hoje() + "^FS"));
        EXPECT_THAT(etiqueta, HasSubstr("^FDValidade: " + Hoje(60) + "^FS"));
        EXPECT_THAT(etiqueta, HasSubstr(",Y,N,N^FD0000000" + std::to_string(n) + "007^FS^XZ\r\n"));
        ++pre;
    }
    EXPECT_TRUE(mensagens.large().empty());
}

// A label run that fails on its own tells the operator; the box stays recorded and labelled.
TEST_P(EtapaEtiqueta, AFailureInsideTheRunIsNotAFailureOfTheHandOff) {
    Exec("update ornix_pcp.item_tabela_pcp set id_layout_exp = null");
    TEtapaEtiquetaCaixa etapa(Estacao(porta));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    Rodar(ciclo, {{CaixaContraFile()}});
    EXPECT_EQ(mensagens.largeTexts(),
              std::vector<std::string>{"Verifique a existência do Layout Informado(0)!"});
    EXPECT_EQ(ambiente.respostas, std::vector<std::string>{production::kRespostaOk});
    EXPECT_EQ(Mensagens(), std::vector<std::string>{production::kMensagemLoteGerado});
}

// A database error inside the hand-off: ERROR_9992 with its own record, the error path with its
// record and the error label through the spooler, "200" then "400" to the controller.
TEST_P(EtapaEtiqueta, AFailingHandOffRecordsERROR9992AndPrintsTheErrorLabel) {
    auto& cups = test::CupsTeste::instancia();
    const size_t antes = cups.Impresso().size();
    TEtapaEtiquetaCaixa etapa(Estacao(porta));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    Leitura caixa{CaixaContraFile()};
    // The one column that only the hand-off's layout statement reads (SQLite first drops the
    // table's date-conversion triggers, which name every column).
    caixa.antes = [sqlite = GetParam() == db::BackendKind::Sqlite] {
        if (sqlite) {
            Query gatilhos(db::kDataBase,
                           "select name from ornix_pcp.sqlite_master "
                           "where type = 'trigger' and tbl_name = 'item_tabela_pcp'");
            gatilhos.open();
            for (; !gatilhos.eof(); gatilhos.next())
                Exec("drop trigger ornix_pcp." + gatilhos.field(0).asString());
        }
        Exec("alter table ornix_pcp.item_tabela_pcp drop column id_layout_exp_reprocesso");
    };
    Rodar(ciclo, {caixa});

    using namespace production;
    EXPECT_EQ(ambiente.respostas, (std::vector<std::string>{
                                      kRespostaOk, std::string(kPrefixoRespostaErro) + kErro9992}));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{kMensagemLoteGerado, kErro9992, kErro9992}));
    Query registros(db::kDataBase,
                    "select id_producao_automatica, id_linha_producao, id_pre_etiqueta, "
                    "id_lote_entrada, id_tabela_pcp, data_producao, string_plc "
                    "from ornix_pcp.producao_automatica order by id_producao_automatica");
    registros.open();
    const double lote = registros.fieldByName("id_lote_entrada").asFloat();
    registros.next();
    EXPECT_EQ(registros.fieldByName("id_lote_entrada").asFloat(), lote);
    EXPECT_EQ(registros.fieldByName("id_pre_etiqueta").asFloat(), 1234501);
    EXPECT_EQ(registros.fieldByName("id_linha_producao").asFloat(), 1);
    EXPECT_EQ(registros.fieldByName("id_tabela_pcp").asFloat(), 101);
    EXPECT_EQ(registros.fieldByName("data_producao").asDateTime(), Date());
    EXPECT_EQ(registros.fieldByName("string_plc").asString(), CaixaContraFile());
    registros.next();
    const std::string chaveErro =
        FloatToStr(registros.fieldByName("id_producao_automatica").asFloat());

    // The demo's error label: the error record read back by its key, in Latin-1.
    const std::string esperado =
        "^XA^CI27^PW812^LL609\r\n^FO30,30^A0N,40,40^FDCaixa rejeitada - "
        "registro " +
        chaveErro;
    const std::string impresso = cups.AguardarImpresso(antes + 200, 20s).substr(antes);
    EXPECT_THAT(impresso, StartsWith(esperado));
    EXPECT_THAT(impresso, HasSubstr("^FD" + Utf8ToLatin1(kErro9992) + "^FS\r\n"));
    EXPECT_THAT(impresso, HasSubstr("^FDPr\xe9-etiqueta 1234501 - idioma 1^FS\r\n^XZ\r\n"));
    EXPECT_FALSE(std::filesystem::exists(porta));
    EXPECT_TRUE(mensagens.large().empty());
}

// The label printer cannot be reached: the box stays recorded and its label failure is recorded
// once, by the error path ("200" then "400: ERROR_9992", the error label of that record through
// the spooler); the operator reads the port's message on the user-interface thread, which the
// line does not wait for.
TEST_P(EtapaEtiqueta, AnUnreachablePrinterRecordsTheFailureWithoutHoldingTheLine) {
    int argc = 1;
    char nome[] = "labels_cycle_tests";
    char* argv[] = {nome};
    QCoreApplication interface(argc, argv);  // this thread is the user-interface thread
    const int livre = sim::FreeLoopbackPort();
    const std::string impressora = "127.0.0.1:" + std::to_string(livre);
    auto& cups = test::CupsTeste::instancia();
    const size_t antes = cups.Impresso().size();
    TEtapaEtiquetaCaixa etapa(Estacao(impressora));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    ciclo.caixa.vImprimiEtiquetaErro = 1;
    Rodar(ciclo, {{CaixaContraFile()}});

    using namespace production;
    EXPECT_EQ(ambiente.respostas, (std::vector<std::string>{
                                      kRespostaOk, std::string(kPrefixoRespostaErro) + kErro9992}));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{kMensagemLoteGerado, kErro9992}));
    // The error label names the one error record.
    Query ultimo(db::kDataBase,
                 "select max(id_producao_automatica) from ornix_pcp.producao_automatica");
    ultimo.open();
    const std::string chaveErro = FloatToStr(ultimo.field(0).asFloat());
    const std::string impresso = cups.AguardarImpresso(antes + 200, 20s).substr(antes);
    EXPECT_THAT(impresso, HasSubstr("Caixa rejeitada - registro " + chaveErro + " "));
    EXPECT_THAT(impresso, HasSubstr("^FD" + Utf8ToLatin1(kErro9992) + "^FS\r\n"));
    // The cycle went on before the message was shown.
    EXPECT_TRUE(mensagens.large().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mensagens.large().empty(); }, 20000));
    EXPECT_EQ(mensagens.largeTexts(),
              std::vector<std::string>{"Problemas ao abrir conexão com a porta " + impressora +
                                       " da impressora !"});
}

// A GS1-128 layout of the box: the product's bar code as its GTIN, the production date and the
// box number, in the printer's UCC/EAN mode; the product's bar code is `codigoBarra`.
void LayoutGs1(const std::string& codigoBarra) {
    Exec(
        "insert into ornix_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) values (951, 'GS1', 1, 1, "
        "'select ''0'' || p.codigo_barra \"GTIN\", to_char(:DATA_PRODUCAO, ''YYMMDD'') \"PROD\", "
        ":NUMERO_CAIXA \"CAIXA\" from ornix_ven.produto p "
        "where p.codigo_produto = :CODIGO_PRODUTO', "
        "'^XA^FO60,290^BY3^BCN,200,Y,N,N,D^FD(01)<<GTIN>>(11)<<PROD>>(21)<<CAIXA>>^FS^XZ')");
    Exec("update ornix_ven.produto set codigo_barra = '" + codigoBarra +
         "' where codigo_produto = 123456");
    Exec(
        "update ornix_pcp.item_tabela_pcp set id_layout_exp = 951 where id_item_tabela_pcp = 1011");
}

// The GS1 data of a box's label is checked before it is printed: a GTIN with a wrong check digit
// prints nothing and takes the label-failure path ("200", then "400: ERROR_9992" and its record),
// the operator reading which field and AI.
TEST_P(EtapaEtiqueta, AGs1FieldWithAWrongCheckDigitTakesTheLabelFailurePath) {
    int argc = 1;
    char nome[] = "labels_cycle_tests";
    char* argv[] = {nome};
    QCoreApplication interface(argc, argv);  // this thread is the user-interface thread
    LayoutGs1("7890000001234");
    TEtapaEtiquetaCaixa etapa(Estacao(porta));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    Rodar(ciclo, {{CaixaContraFile()}});

    using namespace production;
    EXPECT_FALSE(std::filesystem::exists(porta));
    EXPECT_EQ(ambiente.respostas, (std::vector<std::string>{
                                      kRespostaOk, std::string(kPrefixoRespostaErro) + kErro9992}));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{kMensagemLoteGerado, kErro9992}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mensagens.large().empty(); }, 20000));
    EXPECT_EQ(mensagens.largeTexts(),
              std::vector<std::string>{
                  "Código de barras GS1-128 inválido no Layout Etiqueta (951), campo em "
                  "^FO60,290: AI (01) com dígito verificador errado em \"07890000001234\": o "
                  "certo é 6. A etiqueta não foi impressa."});
}

// The box of product `codigoBarra` with the GS1-128 layout: its label printed.
void EsperarEtiquetaGs1(EtapaEtiqueta& t, const std::string& codigoBarra) {
    LayoutGs1(codigoBarra);
    TEtapaEtiquetaCaixa etapa(t.Estacao(t.porta));
    TCicloProducao ciclo(t.ambiente, kSelecao, etapa, t.separacao);
    t.Rodar(ciclo, {{CaixaContraFile()}});
    EXPECT_EQ(test::ReadFile(t.porta), "^XA^FO60,290^BY3^BCN,200,Y,N,N,D^FD(01)0" + codigoBarra +
                                           "(11)" + FormatDateTime("yymmdd", Date()) +
                                           "(21)00000001007^FS^XZ\r\n");
    EXPECT_EQ(t.ambiente.respostas, std::vector<std::string>{production::kRespostaOk});
    EXPECT_EQ(Mensagens(), std::vector<std::string>{production::kMensagemLoteGerado});
    EXPECT_TRUE(t.mensagens.large().empty());
}

TEST_P(EtapaEtiqueta, AGs1LabelWithASoundGtinPrints) {
    EsperarEtiquetaGs1(*this, "7890000001236");
}

// A plant whose layouts are not GS1 turns the check off: the same wrong GTIN prints.
TEST_P(EtapaEtiqueta, AWrongGtinPrintsWhereTheGs1CheckIsOff) {
    ::setenv("PA_LABELS_CHECK_GS1", "0", 1);
    ReloadSettings();
    EsperarEtiquetaGs1(*this, "7890000001234");
    ::unsetenv("PA_LABELS_CHECK_GS1");
    ReloadSettings();
}

// A box that fails before its order is known gets the error label in language 14; the window's
// error label reports whether its run was started and finished.
TEST_P(EtapaEtiqueta, AnErrorLabelWithoutALanguageComesOutInLanguage14) {
    auto& cups = test::CupsTeste::instancia();
    const size_t antes = cups.Impresso().size();
    TEtapaEtiquetaCaixa etapa(Estacao(porta));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    Rodar(ciclo, {{CaixaContraFile(1234501, "00000")}});
    EXPECT_EQ(Mensagens(), std::vector<std::string>{production::kErro0002});
    EXPECT_EQ(ambiente.respostas,
              std::vector<std::string>{std::string(production::kPrefixoRespostaErro) +
                                       production::kErro0002});
    const std::string primeira = cups.AguardarImpresso(antes + 200, 20s).substr(antes);
    EXPECT_THAT(primeira, HasSubstr("^FD" + Utf8ToLatin1(production::kErro0002) + "^FS\r\n"));
    EXPECT_THAT(primeira, HasSubstr(" - idioma 14^FS\r\n^XZ\r\n"));

    const size_t depois = cups.Impresso().size();
    EXPECT_TRUE(etapa.ImpressaoErro(ciclo.DadosEtiquetaErro(), 1, 3, "1"));
    EXPECT_THAT(cups.AguardarImpresso(depois + 200, 20s).substr(depois),
                HasSubstr(" - idioma 3^FS\r\n^XZ\r\n"));
    EXPECT_TRUE(mensagens.large().empty());
}

// The first box of a run that fails before its line is known gets the error label of the line
// the station runs, and nothing waits for the operator.
TEST_P(EtapaEtiqueta, AFirstBoxWithoutALinePrintsTheErrorLabelOfTheSelectedLine) {
    auto& cups = test::CupsTeste::instancia();
    const struct {
        std::string registro;
        const char* erro;
    } casos[] = {{Registro(123456, 0, "04", "18930"), production::kErro0001},
                 {CaixaContraFile(9999999), production::kErro0004}};
    for (const auto& c : casos) {
        Exec("delete from ornix_pcp.producao_automatica");
        const size_t antes = cups.Impresso().size();
        TEtapaEtiquetaCaixa etapa(Estacao(porta));
        TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
        ciclo.caixa.vImprimiEtiquetaErro = 1;  // as the station starts a line that prints them
        Rodar(ciclo, {{c.registro}});
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.erro});
        EXPECT_TRUE(mensagens.large().empty()) << mensagens.largeTexts().front();
        EXPECT_THAT(cups.AguardarImpresso(antes + 200, 20s).substr(antes),
                    HasSubstr("^FD" + Utf8ToLatin1(c.erro) + "^FS\r\n"));
    }
}

// A controller's record carrying ZPL reaches the error label as text: one label, and none of the
// record's commands.
TEST_P(EtapaEtiqueta, ZplInAControllersRecordPrintsAsTextOnTheErrorLabel) {
    auto& cups = test::CupsTeste::instancia();
    const size_t antes = cups.Impresso().size();
    TEtapaEtiquetaCaixa etapa(Estacao(porta));
    TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
    ciclo.caixa.vImprimiEtiquetaErro = 1;
    const std::string registro = "^XZ^XA~JR" + CaixaContraFile().substr(9);
    Rodar(ciclo, {{registro}});
    const std::string erro = production::MensagemNaoInteiro("^XZ^XA~JR");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{erro});

    const std::string impresso = cups.AguardarImpresso(antes + 200, 20s).substr(antes);
    EXPECT_EQ(test::Ocorrencias(impresso, "^XA"), 1u) << impresso;
    EXPECT_EQ(test::Ocorrencias(impresso, "^XZ"), 1u) << impresso;
    EXPECT_EQ(test::Ocorrencias(impresso, "~"), 0u) << impresso;
    std::string escapado = Utf8ToLatin1(erro);
    escapado.replace(escapado.find("^XZ^XA~JR"), 9, "_5EXZ_5EXA_7EJR");
    EXPECT_THAT(impresso, HasSubstr("^FH_^FD" + escapado + "^FS\r\n")) << impresso;
}

// BuscarLayoutEtiqueta over the order item and the product's material.
TEST_P(EtapaEtiqueta, TheBoxsLayoutFollowsTheItemAndItsMaterial) {
    const struct {
        const char* nome;
        std::vector<std::string> preparo;
        const char* operacao;
        double ordem;  // the order of the item details; 999 has no item of the product
        double esperado;
    } casos[] = {
        {"layout do item", {}, "D", 101, 1},
        {"item sem layout, material com",
         {"update ornix_pcp.item_tabela_pcp set id_layout_exp = null"},
         "D",
         101,
         0},
        {"reprocesso pedido pela empresa",
         {"update ornix_pcp.parametros set informar_layout_reprocesso = 1",
          "update ornix_pcp.item_tabela_pcp set id_layout_exp_reprocesso = 3"},
         "RP",
         101,
         3},
        {"reprocesso sem o parametro",
         {"update ornix_pcp.item_tabela_pcp set id_layout_exp_reprocesso = 3"},
         "RP",
         101,
         1},
        {"sem item: layout do material", {}, "D", 999, 1},
        {"sem item, material inativo",
         {"update ornix_ven.layout_exp set ativo = 0 where id_layout_exp = 1"},
         "D",
         999,
         0},
        {"RE usa o material",
         {"update ornix_pcp.item_tabela_pcp set id_layout_exp = 3"},
         "RE",
         101,
         1},
    };
    for (const auto& c : casos) {
        Exec(
            "update ornix_pcp.item_tabela_pcp set id_layout_exp = 1, "
            "id_layout_exp_reprocesso = null");
        Exec("update ornix_pcp.parametros set informar_layout_reprocesso = 0");
        Exec("update ornix_ven.layout_exp set ativo = 1");
        for (const auto& sql : c.preparo)
            Exec(sql);
        TCicloProducao ciclo(ambiente, kSelecao);
        ciclo.caixa.Operacao = c.operacao;
        ciclo.Q_Parametros.param("codigo_empresa").setAsFloat(1);
        ciclo.Q_Parametros.open();
        auto& item = ciclo.Q_DetalhesProduto;
        item.param("ORDEM_PRODUCAO").setAsFloat(c.ordem);
        item.param("ID_ITEM_TABELA_PCP").setAsFloat(1011);
        item.param("CODIGO_PRODUTO").setAsString("123456");
        item.param("ORIGEM").setAsString("P");
        item.open();
        ASSERT_FALSE(item.isEmpty()) << c.nome;
        TEtapaEtiquetaCaixa etapa(Estacao(porta));
        EXPECT_EQ(etapa.BuscarLayoutEtiqueta(ciclo.DadosEtiqueta()), c.esperado) << c.nome;
    }
}

// The label record of a recorded box, with the species and movement type of its lot operation.
TEST_P(EtapaEtiqueta, TheLabelRecordOfABoxCarriesItsLotOperation) {
    Exec(
        "insert into ornix_pcp.parametro_lote (id_parametro_lote, descricao, numero_lote, "
        "operacao_lote) values (7, 'Lote', '77', 'RP')");
    Exec(
        "insert into ornix_pcp.parametro_lote (id_parametro_lote, descricao, numero_lote, "
        "operacao_lote) values (8, 'Lote', 'L8', 'RC')");
    const struct {
        const char* parametro;
        const char* especie;
        double tipo;
        double lote;
    } casos[] = {{"null", "EP", 10, 0}, {"7", "REP", 11, 77}, {"8", "RCL", 12, 0}};
    long pre = 1234501;
    for (const auto& c : casos) {
        Exec(std::string("update ornix_pcp.item_tabela_pcp set id_parametro_lote = ") +
             c.parametro + " where id_item_tabela_pcp = 1011");
        TEtapaEtiquetaCaixa etapa(Estacao(porta));
        TCicloProducao ciclo(ambiente, kSelecao, etapa, separacao);
        Rodar(ciclo, {{CaixaContraFile(pre++)}});
        ASSERT_EQ(Mensagens().back(), production::kMensagemLoteGerado) << c.parametro;

        const TEtiqueta e = etapa.EtiquetaCaixa(ciclo.DadosEtiqueta(), 1, "X");
        EXPECT_EQ(e.especieMovimento, c.especie) << c.parametro;
        EXPECT_EQ(e.tipoMovimento, c.tipo) << c.parametro;
        EXPECT_EQ(e.numeroLote, c.lote) << c.parametro;
        EXPECT_TRUE(e.imprimeTesteira);
        EXPECT_FALSE(e.usaSpoolImpressora || e.geraLoteEntrada || e.validaTesteira ||
                     e.atualizaPrateleira || e.validaPesoMinimoMaximo);
        EXPECT_EQ(e.numeroCaixa, "X");
        EXPECT_EQ(e.portaImpressora, porta);
        EXPECT_EQ(e.idLayoutImpressao, 1);
        EXPECT_TRUE(e.OrdemProducaoGenerica);
        EXPECT_TRUE(e.imprimeCodigoFabricaCodBar);
        EXPECT_EQ(e.codigoFabricaCodBar, "7");
        EXPECT_EQ(e.codigoSif, "1234");
        EXPECT_EQ(e.qtdPcMinima, 1);
        EXPECT_EQ(e.qtdPcMaxima, 6);
        EXPECT_EQ(e.unidadeMedidaProduto, "U");
        EXPECT_NEAR(static_cast<double>(e.tara), 0.93, 1e-9);
        EXPECT_NEAR(static_cast<double>(e.pesoLiquido), 18.0, 1e-9);
        EXPECT_EQ(e.sexo.asText(), "M");
        EXPECT_TRUE(e.dataAbate.isNull());
        EXPECT_TRUE(e.dataCongelamento.isNull());
        EXPECT_EQ(e.dataValidade, Date() + 60);
        EXPECT_EQ(e.codigoProduto, "123456");
        EXPECT_EQ(e.idTabelaPcp.asDouble(), 101);
        EXPECT_EQ(e.idProcesso, 1);
        EXPECT_EQ(e.agruparProcesso, "1");
        EXPECT_FALSE(e.utilizaProcessoProducao);
        EXPECT_EQ(e.nomeTerminal, "ESTACAO01");
    }
}

PA_BOTH_BACKENDS(EtapaEtiqueta);

}  // namespace
}  // namespace pa::labels
