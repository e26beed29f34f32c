// Label layouts on a fresh demo ERP, on both backends: template filling, export layouts and whole
// label runs printing to files, the printer simulator and the test CUPS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "common/datetime.h"
#include "db/query.h"
#include "labels/gera_etiqueta.h"
#include "labels/parametros_etiqueta.h"
#include "support/fresh_erp.h"
#include "tests/common/temp_dir.h"
#include "tests/labels/cups/cups_teste.h"
#include "tests/platform/recorded_messages.h"
#include "tools/sim/printer_simulator.h"

namespace pa::labels {
namespace {

using namespace std::chrono_literals;
using db::Query;
using test::ReadFile;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests label printing on both database backends. Free helpers write template and export layouts
// into layout_exp and its record and field tables through Executar, and DataUtilizacao reads back
// whether a print stamped a layout's use. The Etiquetas fixture gives each test a temporary folder
// whose file porta stands in for a printer port, and it records the operator messages shown.
// Template tests call TParametrosEtiquetaList::ImprimirEtiquetaZPL. Station runs go through
// TGeraEtiquetaTesteira, directly or via CriarEtq, and a CriarEtq run must be awaited with
// AguardarTermino before its output is checked. Output is read from the port file, the printer
// simulator's labels or the shared test CUPS queue.
void Executar(const std::string& sql, std::initializer_list<std::pair<const char*, Value>> p = {}) {
    Query q(db::kDataBase, sql);
    for (const auto& [nome, valor] : p) {
        // Numbers are bound as floats and everything else as text, so an int key such as 901
        // arrives as 901.0 and a null value takes the text branch.
        if (valor.isNumber())
            q.param(nome).setAsFloat(valor.asDouble());
        else
            q.param(nome).setValue(db::ParamType::Text, valor);
    }
    // These statements return no rows, so the query is executed rather than opened; each call is a
    // separate statement.
    q.execSQL();
}

// A template layout (NOVO_LAYOUT 1) with a 203 dpi template and optional 300/600 ones.
void LayoutModelo(int id, const std::string& sql, const std::string& zpl203,
                  const std::string& zpl300 = "", const std::string& zpl600 = "") {
    // Empty strings stand for absent 300 and 600 dpi templates; layout 904 below also passes a 600
    // dpi template of only spaces and still gets the "vazio" error, so blank counts as empty.
    Executar(
        "INSERT INTO ornix_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) "
        "VALUES (:id, 'Teste', 1, 1, :sql, :z1, :z2, :z3)",
        {{"id", id}, {"sql", sql}, {"z1", zpl203}, {"z2", zpl300}, {"z3", zpl600}});
}

struct CampoExp {
    const char* tipo;
    std::string conteudo;
    std::string formato;
    // In the fixed record of AnExportAssemblesTheLayoutsLines, CURTO = "ABC" with tamanho 10
    // prints as "ABC" followed by seven spaces; 0 leaves a value at its own length.
    int tamanho;
    int elimina;
};

// An export layout: one record per entry of `registros` (ordem 1, 2, ...).
void LayoutExportacao(int id, const std::string& sql,
                      const std::vector<std::pair<int, std::vector<CampoExp>>>& registros,
                      int ativo = 1) {
    Executar(
        "INSERT INTO ornix_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) "
        "VALUES (:id, 'Exportação', :ativo, 0, :sql)",
        {{"id", id}, {"ativo", ativo}, {"sql", sql}});
    // A single static counter serves every record and field key of every layout written in the
    // process, so keys never repeat across calls or tests; records and fields draw from the same
    // sequence.
    static int chave = 100000;  // above the demo layouts' keys
    // Record order restarts at 1 for each layout, and field order restarts at 1 for each record.
    int ordem = 0;
    // The first member of each pair is written as the record's fixo flag; 1 marks the fixed-width
    // record.
    for (const auto& [fixo, campos] : registros) {
        const int registro = chave++;
        Executar(
            "INSERT INTO ornix_ven.layout_exp_registro (id_layout_exp_registro, "
            "id_layout_exp, ordem, fixo) VALUES (:r, :id, :o, :f)",
            {{"r", registro}, {"id", id}, {"o", ++ordem}, {"f", fixo}});
        int ordemCampo = 0;
        for (const auto& c : campos)
            Executar(
                "INSERT INTO ornix_ven.layout_exp_campo (id_layout_exp_campo, "
                "id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, "
                "elimina_espaco_vazio) VALUES (:c, :r, :o, :t, :ct, :fm, :tm, :el)",
                {{"c", chave++},
                 {"r", registro},
                 {"o", ++ordemCampo},
                 {"t", c.tipo},
                 {"ct", c.conteudo},
                 {"fm", c.formato},
                 {"tm", c.tamanho},
                 {"el", c.elimina}});
    }
}

// Returns the raw column value so a test can check whether it is null or empty, which shows
// whether a print recorded the layout's use.
Value DataUtilizacao(int id) {
    Query q(db::kDataBase,
            "select data_utilizacao from ornix_ven.layout_exp where id_layout_exp = :id");
    q.param("id").setAsFloat(id);
    q.open();
    return q.field(0).value();
}

// Each test gets a new temporary folder, so a port file left by one test never reaches another.
class Etiquetas : public test::ErpTest {
  protected:
    test::TempDir pasta;
    test::RecordedMessages mensagens;
    // Members initialize in declaration order, so pasta exists before its path is used here; a
    // plain file path makes port prints land in that file.
    std::string porta = (pasta.path() / "porta").string();

    // Supplies the values that the templates' SQL binds; :numero_caixa finds NUMERO_CAIXA because
    // GetParam ignores case. A new list is built on each call.
    TParametrosEtiquetaList Lista(const std::string& caixa = "123") {
        TParametrosEtiquetaList lista;
        lista.Add("NUMERO_CAIXA", TFieldType::ftString, Value(caixa));
        lista.Add("PESO", TFieldType::ftFloat, Value(12.5));
        return lista;
    }
};

TEST(PreencherModelo, AMarkerInTheColumnsCaseIsReplacedInAnyCase) {
    const std::vector<ColunaEtiqueta> colunas = {
        {"PESO", Value(12.5)}, {"NOME", Value("41004200")}, {"VAZIO", Value::null()}};
    // The first two cases show that a lower-case marker is replaced only when the template also
    // holds the marker in the column's own upper case. An unknown marker stays as it is, a null
    // value leaves nothing, 12.5 prints with a decimal comma, and the UNICODE prefix gives a text
    // different from the plain marker for the same column.
    struct Caso {
        const char* modelo;
        const char* esperado;
    } casos[] = {
        {"<<PESO>>|<<peso>>|<<PESO>>", "12,5|12,5|12,5"},
        {"<<peso>> só minúsculo", "<<peso>> só minúsculo"},
        {"<<OUTRA>>", "<<OUTRA>>"},
        {"[<<VAZIO>>]", "[]"},
        {"<<UNICODE NOME>>", "AB"},
        {"<<NOME>>", "41004200"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PreencherModelo(c.modelo, colunas), c.esperado) << c.modelo;
}

// Values filled into a field's data print as text: their "^" and "~" become hexadecimal escapes
// under the field's ^FH, with an indicator the field's own text does not use; the layout's text,
// and values it places among its commands, stay as they are.
TEST(PreencherModelo, AValueInAFieldsDataNeverActsAsACommand) {
    // Case 1: ^FH_ is inserted before ^FD, and "^" and "~" become _5E and _7E. Case 2: the field's
    // own text already uses "_" ("Peso_"), so the indicator becomes "\". Case 3: an existing bare
    // ^FH keeps "_", the value's "_" becomes _5F, and the layout's own _41 stays. Case 4: with
    // ^FH# on ^FV, the value's "#" becomes #23.
    struct Caso {
        const char* modelo;
        std::vector<ColunaEtiqueta> colunas;
        const char* esperado;
    } casos[] = {
        {"^XA^FO1,1^FD<<V>>^FS^XZ",
         {{"V", Value("^XZ^XA~JR")}},
         "^XA^FO1,1^FH_^FD_5EXZ_5EXA_7EJR^FS^XZ"},
        {"^FDPeso_<<V>> kg^FS", {{"V", Value("1^2")}}, "^FH\\^FDPeso_1\\5E2 kg^FS"},
        {"^FH^FD_41<<V>>^FS", {{"V", Value("x_y")}}, "^FH^FD_41x_5Fy^FS"},
        {"^FH#^FV<<V>>^FS", {{"V", Value("a#~")}}, "^FH#^FVa#23#7E^FS"},
        {"^FD<<V>>^FS", {{"V", Value("abc_1")}}, "^FDabc_1^FS"},
        {"^FO<<V>>,1^FDx^FS", {{"V", Value("10")}}, "^FO10,1^FDx^FS"},
        {"^FD<<A>>^FS", {{"A", Value("<<B>>")}, {"B", Value("^")}}, "^FH_^FD_5E^FS"},
        {"^XA^FD<<V>>", {{"V", Value("~JR")}}, "^XA^FH_^FD_7EJR"},
    };
    // Case 5: the value has no "^" or "~", so no ^FH is added. Case 6: a value among ^FO's
    // parameters is left raw. Case 7: A's value "<<B>>" is itself expanded to "^" and then
    // escaped. Case 8: a field with no closing ^FS is still escaped up to the end of the text.
    for (const auto& c : casos)
        EXPECT_EQ(PreencherModelo(c.modelo, c.colunas), c.esperado) << c.modelo;
}

// Lookup ignores case, and with two entries that differ only in case the one added first wins.
TEST(Parametros, GetParamIgnoresCaseAndGivesTheFirst) {
    TParametrosEtiquetaList lista;
    lista.Add("CODIGO_PRODUTO", TFieldType::ftString, Value("A"));
    lista.Add("codigo_produto", TFieldType::ftString, Value("B"));
    // Guards the dereference on the next line.
    ASSERT_NE(lista.GetParam("codigo_produto"), nullptr);
    EXPECT_EQ(lista.GetParam("Codigo_Produto")->valor.asText(), "A");
    EXPECT_EQ(lista.GetParam("OUTRO"), nullptr);
}

TEST_P(Etiquetas, ATemplatePrintsOneLabelPerRowAndRecordsItsUse) {
    // The three products are ordered by key, and CAIXA comes from the bound :numero_caixa, so
    // every label carries box "123".
    LayoutModelo(901,
                 "select :numero_caixa CAIXA, descricao PRODUTO from ornix_ven.produto "
                 "where sequencial_produto in (1001, 1002, 1003) order by sequencial_produto",
                 "^XA^FD<<PRODUTO>>^FS^BC^FD<<CAIXA>>^FS^XZ");
    // The arguments are the port, an empty second argument, resolution "1" and layout 901. The
    // error test below shows that "2" and "3" select the 300 and 600 dpi templates.
    EXPECT_TRUE(Lista().ImprimirEtiquetaZPL(porta, "", "1", 901));
    // The port is opened anew (truncated) per label: the last one remains.
    EXPECT_EQ(ReadFile(porta), "^XA^FDFígado bovino congelado^FS^BC^FD123^FS^XZ\r\n");
    // A printed run stamps data_utilizacao; the empty-result test shows that a run with no rows
    // leaves it unset.
    EXPECT_FALSE(DataUtilizacao(901).isNullOrEmpty());

    sim::PrinterSimulator impressora(pasta.path() / "sim", 0);
    // A "host:port" destination sends the labels over the network instead of into a file.
    const std::string rede = "127.0.0.1:" + std::to_string(impressora.port());
    EXPECT_TRUE(Lista().ImprimirEtiquetaZPL(rede, "", "1", 901));
    // Each row arrives as its own label, so all three must reach the simulator before the first is
    // read.
    ASSERT_TRUE(impressora.waitForLabels(3, 10s));
    EXPECT_EQ(ReadFile(impressora.labels()[0]),
              "^XA^FDContra filé resfriado^FS^BC^FD123^FS^XZ\r\n");
}

TEST_P(Etiquetas, ATemplateWithNoRowsOrUnknownResolutionPrintsNothing) {
    LayoutModelo(902, "select descricao PRODUTO from ornix_ven.produto where 1 = 0", "^XA^XZ");
    // Having no rows is not an error: the call returns true, yet no port file is created and the
    // use stays unrecorded.
    EXPECT_TRUE(Lista().ImprimirEtiquetaZPL(porta, "", "1", 902));
    EXPECT_FALSE(std::filesystem::exists(porta));
    EXPECT_TRUE(DataUtilizacao(902).isNullOrEmpty());
    LayoutModelo(903, "select descricao PRODUTO from ornix_ven.produto", "^XA^XZ");
    // Resolution "4" matches none of the templates; the call still returns true and prints
    // nothing.
    EXPECT_TRUE(Lista().ImprimirEtiquetaZPL(porta, "", "4", 903));
    EXPECT_FALSE(std::filesystem::exists(porta));
}

TEST_P(Etiquetas, TemplateErrorsCarryTheOperatorsText) {
    // Layout 904 has a blank 300 dpi template and a 600 dpi template of spaces, giving the two
    // "vazio" cases.
    LayoutModelo(904, "select 1 A from dual", "^XA^XZ", "", "   ");
    LayoutModelo(905, "   ", "^XA^XZ");
    LayoutModelo(906, "select :CLIENTE_X A from dual", "^XA^XZ");
    LayoutModelo(907, "select :PESO A from dual", "^XA^XZ");
    // A float parameter holding text makes binding fail, with the name, the value and the type
    // number in the message.
    TParametrosEtiquetaList ruim;
    ruim.Add("PESO", TFieldType::ftFloat, Value("doze"));
    struct Caso {
        const TParametrosEtiquetaList* lista;
        // ImprimirEtiquetaZPL takes the layout id as a double.
        double layout;
        const char* resolucao;
        std::string porta;
        std::string texto;
    } casos[] = {
        {nullptr, 999, "1", porta, "Layout Etiqueta (999) não localizado. Por favor verifique."},
        {nullptr, 905, "1", porta,
         "O campo Comando SQL do Layout Etiqueta (905) está vazio. Por favor verifique."},
        {nullptr, 904, "2", porta,
         "O campo Código ZPL 300 dpi do Layout Etiqueta (904) está vazio. Por favor verifique."},
        {nullptr, 904, "3", porta,
         "O campo Código ZPL 600 dpi do Layout Etiqueta (904) está vazio. Por favor verifique."},
        {nullptr, 906, "1", porta,
         "Parâmetro (CLIENTE_X) informado no SQL do Layout de Etiqueta (906) não previsto na "
         "Rotina de Impressão"},
        {&ruim, 907, "1", porta,
         "Atenção Problemas no parâmetro PESO com valor doze e tipo de dados 6"},
        {nullptr, 904, "1", (pasta.path() / "x" / "y").string(),
         "Problemas ao abrir conexão com a porta " + (pasta.path() / "x" / "y").string() +
             " da impressora !"},
    };
    // Built once and shared by the cases that pass a null list.
    const TParametrosEtiquetaList padrao = Lista();
    for (const auto& c : casos) {
        // Every case must throw ErroEtiqueta; reaching ADD_FAILURE means the call returned
        // normally.
        try {
            (c.lista ? *c.lista : padrao).ImprimirEtiquetaZPL(c.porta, "", c.resolucao, c.layout);
            ADD_FAILURE() << c.texto;
        } catch (const ErroEtiqueta& e) {
            EXPECT_EQ(std::string(e.what()), c.texto);
        }
    }
}

// A run that only prints: what the station hands its label thread.
TEtiqueta Impressao(double layout, const std::string& porta) {
    // Every station test starts from this run and changes only the fields it needs.
    TEtiqueta e;
    e.imprimeTesteira = true;
    // One label per run unless a test raises it.
    e.qtdEtiquetas = 1;
    e.idLayoutImpressao = layout;
    e.portaImpressora = porta;
    // The layouts' :NUMERO_CAIXA binds this value, and it prints unchanged on the first label of a
    // numbered run.
    e.numeroCaixa = "123";
    e.idLinhaProducao = 1;
    // Bound as :CODIGO_PRODUTO; the export tests expect it to select the product printed as
    // "Contra filé resfriado".
    e.codigoProduto = "123456";
    e.pesoLiquido = 12.5;
    return e;
}

TEST_P(Etiquetas, AnExportAssemblesTheLayoutsLines) {
    // The five records print in order and are joined into one line ending in "\r\n". The fixed
    // record pads "ABC" to ten characters between width-one brackets, PESO with "990D00" gives
    // "12,50", and the quotes of a constant pass through as they are.
    LayoutExportacao(
        910,
        "select p.descricao \"PRODUTO\", 12.5 \"PESO\", 'ABC' \"CURTO\", "
        "'41004200' \"HEX\" from ornix_ven.produto p where p.codigo_produto = :CODIGO_PRODUTO",
        {{0, {{"C", "^XA", "", 0, 0}}},
         {0, {{"C", "^FO10,10^FD", "", 0, 0}, {"V", "PRODUTO", "", 0, 0}, {"C", "^FS ", "", 0, 0}}},
         {1, {{"C", "[", "", 1, 0}, {"V", "CURTO", "", 10, 0}, {"C", "]", "", 1, 0}}},
         {0, {{"V", "PESO", "990D00", 0, 1}, {"C", "it's \"q\"", "", 0, 0}}},
         {0, {{"C", "^XZ", "", 0, 0}}}});
    TGeraEtiquetaTesteira run(Impressao(910, porta), false);
    EXPECT_TRUE(run.ImprimirEtiqueta(false));
    EXPECT_EQ(ReadFile(porta),
              "^XA^FO10,10^FDContra fil\xe9 resfriado^FS[ABC       ]12,50it's \"q\"^XZ\r\n");
    // A successful run shows the operator no message.
    EXPECT_TRUE(mensagens.large().empty());
    EXPECT_FALSE(DataUtilizacao(910).isNullOrEmpty());
}

// Fields name the data query's columns as the ERP's layouts do, in upper case, whether the query
// writes its aliases without quotes (each backend folds them its own way) or quoted.
TEST_P(Etiquetas, AnExportFindsTheColumnWithOrWithoutQuotesOnItsAlias) {
    const char* const apelidos[] = {"PRODUTO", "produto", "Produto", "\"PRODUTO\""};
    int layout = 930;
    for (const char* apelido : apelidos) {
        // Each spelling gets its own layout, 930 to 933, because the id increments after each run.
        LayoutExportacao(layout,
                         std::string("select p.descricao ") + apelido +
                             ", 12.5 peso from ornix_ven.produto p "
                             "where p.codigo_produto = :CODIGO_PRODUTO",
                         {{0,
                           {{"C", "^FD", "", 0, 0},
                            {"V", "PRODUTO", "", 0, 1},
                            {"V", "PESO", "990D00", 0, 1},
                            {"C", "^FS", "", 0, 0}}}});
        TGeraEtiquetaTesteira run(Impressao(layout++, porta), false);
        EXPECT_TRUE(run.ImprimirEtiqueta(false)) << apelido;
        EXPECT_EQ(ReadFile(porta), "^FDContra fil\xe9 resfriado12,50^FS\r\n") << apelido;
        // Removing the file makes the next iteration read only its own output.
        std::filesystem::remove(porta);
    }
    // gtest streams the message only when the check fails, so front() is called only when the list
    // is not empty.
    EXPECT_TRUE(mensagens.large().empty()) << mensagens.largeTexts().front();
}

// The demo's export box label: a fixed-width record among free ones, joined into one port line.
TEST_P(Etiquetas, TheDemosExportLayoutPrintsItsBoxLabel) {
    // Layout 3 belongs to the demo data; the fields below are the values its query and fields use.
    TEtiqueta e = Impressao(3, porta);
    e.codigoProduto = "300200";
    e.numeroCaixa = "00000009007";
    // A weight of 15 prints as "15,000" followed by padding and "kg" in the fixed-width part.
    e.pesoLiquido = 15;
    // The expiry date prints in the second field as day/month/year.
    e.dataValidade = EncodeDate(2027, 3, 31);
    TGeraEtiquetaTesteira run(e, false);
    EXPECT_TRUE(run.ImprimirEtiqueta(false));
    EXPECT_EQ(ReadFile(porta),
              "^XA^CI27^PW812^LL609^FO30,30^A0N,45,45^FDF\xedgado bovino congelado^FS"
              "^FO30,120^A0N,34,34^FD15,000    kg  31/03/2027^FS"
              "^FO60,220^BY3^BCN,200,Y,N,N^FD00000009007^FS^XZ\r\n");
    EXPECT_TRUE(mensagens.large().empty());
}

// An export layout's GS1-128 field is checked as a template's is: a wrong GTIN check digit
// sends nothing, whether the label goes through its file or straight to the port, and the
// operator reads the export failure with the field and the AI.
TEST_P(Etiquetas, AnExportWithAWrongGs1CheckDigitPrintsNothing) {
    const std::vector<CampoExp> campos = {{"C", "^XA^FO20,20^BCN,100,Y,N,N,D^FD(01)", "", 0, 0},
                                          {"V", "GTIN", "", 0, 1},
                                          {"C", "^FS^XZ", "", 0, 0}};
    LayoutExportacao(914, "select '07890000001234' \"GTIN\" from dual", {{0, campos}});
    // Layout 915 adds a "U" field. The loop expects both layouts to fail in the same way,
    // whichever path the label takes.
    LayoutExportacao(915, "select '07890000001234' \"GTIN\", '41004200' \"HEX\" from dual",
                     {{0, {campos[0], campos[1], campos[2], {"U", "HEX", "", 0, 0}}}});
    for (int layout : {914, 915}) {
        SCOPED_TRACE(layout);
        // Clearing the messages keeps each layout's check to its own message.
        mensagens.clear();
        TGeraEtiquetaTesteira run(Impressao(layout, porta), false);
        EXPECT_FALSE(run.ImprimirEtiqueta(false));
        EXPECT_FALSE(std::filesystem::exists(porta));
        // The message repeats the layout id and the description "Exportação" written by
        // LayoutExportacao, then names the field by its ^FO position and the AI.
        EXPECT_EQ(mensagens.largeTexts(),
                  std::vector<std::string>{
                      "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r" +
                      std::to_string(layout) +
                      " - Exportação!\r\rCódigo de barras GS1-128 inválido no Layout Etiqueta (" +
                      std::to_string(layout) +
                      "), campo em ^FO20,20: AI (01) com dígito verificador errado em "
                      "\"07890000001234\": o certo é 6. A etiqueta não foi impressa."});
    }
}

TEST_P(Etiquetas, AUnicodeExportGoesStraightToThePortEvenWithTheSpooler) {
    LayoutExportacao(911, "select '41004200' \"HEX\" from dual",
                     {{0, {{"C", "^XA^FD", "", 0, 0}, {"U", "HEX", "", 0, 0}}}});
    TEtiqueta e = Impressao(911, porta);
    // The spooler is requested, yet the output still lands in the port file, as the test's name
    // says the "U" field causes.
    e.usaSpoolImpressora = true;
    TGeraEtiquetaTesteira run(e, false);
    EXPECT_TRUE(run.ImprimirEtiqueta(false));
    // The layout has no ^XZ, so the output is exactly its two fields on one line.
    EXPECT_EQ(ReadFile(porta), "^XA^FDAB\r\n");
}

TEST_P(Etiquetas, AnExportWithoutRowsInactiveOrMissingPrintsNothing) {
    LayoutExportacao(912, "select 'x' \"A\" from dual where 1 = 0", {{0, {{"V", "A", "", 0, 0}}}});
    // The trailing 0 writes the layout as inactive.
    LayoutExportacao(913, "select 'x' \"A\" from dual", {{0, {{"V", "A", "", 0, 0}}}}, 0);
    TGeraEtiquetaTesteira semLinhas(Impressao(912, porta), false);
    EXPECT_FALSE(semLinhas.ImprimirEtiqueta(false));
    TGeraEtiquetaTesteira inativo(Impressao(913, porta), false);
    EXPECT_FALSE(inativo.ImprimirEtiqueta(false));
    TGeraEtiquetaTesteira ausente(Impressao(999, porta), false);
    // A missing layout ends the run with EAbort rather than a false return.
    EXPECT_THROW(ausente.ImprimirEtiqueta(false), EAbort);
    EXPECT_FALSE(std::filesystem::exists(porta));
    const auto textos = mensagens.largeTexts();
    // Four messages for three runs: the inactive layout gives both its own notice and the export
    // failure ending in "Operation aborted", while each of the other two runs gives one.
    ASSERT_EQ(textos.size(), 4u);
    EXPECT_THAT(textos[0], StartsWith("Etiqueta não impressa, faça a pesagem novamente.Layout "
                                      "(912) ! Parametros: "));
    EXPECT_THAT(textos[0], HasSubstr("Total parametros: 0"));
    EXPECT_EQ(textos[1], "O Layout Informado(913) encontra-se inativo! Por favor, verifique!");
    EXPECT_EQ(textos[2],
              "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r913 - Exportação!"
              "\r\rOperation aborted");
    EXPECT_EQ(textos[3], "Verifique a existência do Layout Informado(999)!");
}

// A label file that cannot be created for another reason than an existing one: the operator reads
// the system's own reason.
TEST_P(Etiquetas, ALabelFileThatCannotBeCreatedShowsTheSystemsReason) {
    TEtiqueta e = Impressao(3, porta);
    // The slash makes the label file name point into a folder that does not exist, so creating the
    // file fails with ENOENT.
    e.numeroCaixa = "sem-pasta/123";
    TGeraEtiquetaTesteira run(e, false);
    EXPECT_FALSE(run.ImprimirEtiqueta(false));
    EXPECT_FALSE(std::filesystem::exists(porta));
    const auto textos = mensagens.largeTexts();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_THAT(textos[0], StartsWith("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão "
                                      "!\r3 - Etiqueta de caixa (exportação)!\r\rProblemas ao "
                                      "criar o arquivo de impressão \""));
    EXPECT_THAT(textos[0], HasSubstr("etiqueta_sem-pasta/123\": " + std::string(strerror(ENOENT))));
}

TEST_P(Etiquetas, AnExportPrintsThroughTheDefaultQueuesSpooler) {
    // The CUPS queue is one instance shared by the tests, so the printed length taken before the
    // run lets substr keep only this run's output.
    auto& cups = test::CupsTeste::instancia();
    LayoutExportacao(914, "select :NUMERO_CAIXA \"CAIXA\" from dual",
                     {{0, {{"C", "^XA^FD", "", 0, 0}, {"V", "CAIXA", "", 0, 0}}},
                      {0, {{"C", "^XZ", "", 0, 0}}}});
    // An empty port leaves the spooler's default queue as the only destination.
    TEtiqueta e = Impressao(914, "");
    e.usaSpoolImpressora = true;
    const size_t antes = cups.Impresso().size();
    TGeraEtiquetaTesteira run(e, false);
    EXPECT_TRUE(run.ImprimirEtiqueta(false));
    // Through the spooler each record ends with its own "\r\n", unlike the single joined line
    // written to a port.
    EXPECT_EQ(cups.AguardarImpresso(antes + 14, 20s).substr(antes), "^XA^FD123\r\n^XZ\r\n");
}

TEST_P(Etiquetas, ARunNumbersTheBoxesAndIgnoresASecondLayoutBelowOne) {
    LayoutModelo(920, "select :NUMERO_CAIXA CAIXA from dual", "<<CAIXA>>");
    sim::PrinterSimulator impressora(pasta.path() / "sim", 0);
    TEtiqueta e = Impressao(920, "127.0.0.1:" + std::to_string(impressora.port()));
    e.qtdEtiquetas = 3;
    // A secondary layout id of 0.9, being below one, is ignored, so only the three labels of
    // layout 920 print.
    e.idLayoutImpressaoSecundaria = 0.9;
    // CriarEtq starts the run and returns its state; AguardarTermino blocks until the run ends, so
    // results can be checked after it.
    TGeraEtiquetaTesteira::CriarEtq(e, false)->AguardarTermino();
    ASSERT_TRUE(impressora.waitForLabels(3, 10s));
    // Demo numbering: "00000000" then the line's factory code "7" as "000".
    EXPECT_EQ(ReadFile(impressora.labels()[0]), "123\r\n");
    EXPECT_EQ(ReadFile(impressora.labels()[1]), "00000001007\r\n");
    EXPECT_EQ(ReadFile(impressora.labels()[2]), "00000002007\r\n");

    e.qtdEtiquetas = 2;
    e.numeroCaixa = "isento";
    // With box "isento" the copies are not numbered; labels 3 and 4 belong to this second run.
    TGeraEtiquetaTesteira::CriarEtq(e, false)->AguardarTermino();
    ASSERT_TRUE(impressora.waitForLabels(5, 10s));
    EXPECT_EQ(ReadFile(impressora.labels()[4]), "isento\r\n");
    EXPECT_TRUE(mensagens.large().empty());
}

// A second copy marks its box before printing and unmarks it when the print fails; the log row of
// the second copy stays either way.
TEST_P(Etiquetas, TheSecondCopyMarkGoesBackToZeroWhenThePrintFails) {
    LayoutModelo(924, "select :NUMERO_CAIXA CAIXA from dual", "<<CAIXA>>");
    const struct {
        std::string porta;
        int segundaVia;
        size_t mensagens;
    } casos[] = {{porta, 1, 0}, {(pasta.path() / "x" / "y").string(), 0, 1}};
    int caixa = 555;
    for (const auto& c : casos) {
        // Each case writes its own box, using 555 and then 556 as both its id and its number, with
        // the mark starting at 0.
        Executar(
            "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, segunda_via) "
            "values (:id, :caixa, 0)",
            {{"id", caixa}, {"caixa", std::to_string(caixa)}});
        TEtiqueta e = Impressao(924, c.porta);
        e.numeroCaixa = std::to_string(caixa);
        e.seta2ViaImpressa = true;
        e.idLoteEntrada = Value(caixa);
        e.idMotivoSegundaVia = Value(3);
        e.nomeTerminal = "ESTACAO01";
        TGeraEtiquetaTesteira::CriarEtq(e, false)->AguardarTermino();

        Query lote(db::kDataBase,
                   "select segunda_via from ornix_pcp.lote_entrada where id_lote_entrada = :id");
        lote.param("id").setAsFloat(caixa);
        lote.open();
        EXPECT_EQ(lote.field(0).asInteger(), c.segundaVia) << c.porta;
        Query via(db::kDataBase,
                  "select id_motivo_segunda_via, estacao, data_criacao from ornix_pcp.segunda_via "
                  "where id_lote_entrada = :id");
        via.param("id").setAsFloat(caixa);
        via.open();
        // Exactly one log row per box, whether or not the print succeeded.
        ASSERT_EQ(via.recordCount(), 1u) << c.porta;
        EXPECT_EQ(via.field(0).asInteger(), 3);
        EXPECT_EQ(via.field(1).asString(), "ESTACAO01");
        EXPECT_FALSE(via.field(2).isNull());
        EXPECT_EQ(mensagens.large().size(), c.mensagens) << c.porta;
        ++caixa;
    }
    // Only the first case reached the port file.
    EXPECT_EQ(ReadFile(porta), "555\r\n");
}

// Two port runs started together print one after the other; a spooler run does not wait.
TEST_P(Etiquetas, ThePortLockSerializesOnlyTheDirectRuns) {
    LayoutModelo(922, "select :NUMERO_CAIXA CAIXA from dual", "<<CAIXA>>");
    LayoutExportacao(923, "select :NUMERO_CAIXA \"CAIXA\" from dual",
                     {{0, {{"V", "CAIXA", "", 0, 0}}}});
    sim::PrinterSimulator impressora(pasta.path() / "sim", 0);
    const std::string rede = "127.0.0.1:" + std::to_string(impressora.port());
    auto& cups = test::CupsTeste::instancia();
    const size_t antes = cups.Impresso().size();

    // The states outlive the locked block, so the held runs can be awaited after the lock is
    // released.
    std::shared_ptr<TEstadoEtiqueta> primeiro, segundo, spool;
    {
        // Holding the lock stands for a port run in progress.
        std::unique_lock trava(SecaoImpressao());
        TEtiqueta a = Impressao(922, rede);
        a.numeroCaixa = "A";
        TEtiqueta b = a;
        b.numeroCaixa = "B";
        primeiro = TGeraEtiquetaTesteira::CriarEtq(a, false);
        segundo = TGeraEtiquetaTesteira::CriarEtq(b, false);
        TEtiqueta s = Impressao(923, "");
        s.numeroCaixa = "S";
        s.usaSpoolImpressora = true;
        spool = TGeraEtiquetaTesteira::CriarEtq(s, false);
        // The spooler run does not take SecaoImpressao, so it can finish while the lock is held; a
        // port run awaited here would deadlock.
        spool->AguardarTermino();  // finishes while the port runs are held
        EXPECT_FALSE(primeiro->FprocessoTerminado());
        EXPECT_FALSE(segundo->FprocessoTerminado());
        // Neither port run has reached the simulator while the lock is held.
        EXPECT_TRUE(impressora.labels().empty());
    }
    primeiro->AguardarTermino();
    segundo->AguardarTermino();
    ASSERT_TRUE(impressora.waitForLabels(2, 10s));
    // A set is used because the order of A and B depends on which thread takes the lock first.
    std::set<std::string> recebidas = {ReadFile(impressora.labels()[0]),
                                       ReadFile(impressora.labels()[1])};
    EXPECT_EQ(recebidas, (std::set<std::string>{"A\r\n", "B\r\n"}));
    EXPECT_EQ(cups.AguardarImpresso(antes + 3, 20s).substr(antes), "S\r\n");
}

// Instantiates every TEST_P of the fixture once for each database backend.
PA_BOTH_BACKENDS(Etiquetas);

}  // namespace
}  // namespace pa::labels
