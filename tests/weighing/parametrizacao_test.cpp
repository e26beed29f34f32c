// Loading a workstation's peripheral settings, on both database backends.
#include "weighing/parametrizacao_periferico.h"

#include <gtest/gtest.h>

#include <string>

#include "db/query.h"
#include "support/fresh_erp.h"

namespace pa::weighing {
namespace {

// Company and workstation of every row these tests insert; Carregar looks them up.
constexpr int32_t kEmpresa = 77;
constexpr const char* kEstacao = "ESTACAO-TESTE";

class Parametrizacao : public pa::test::ErpTest {
  protected:
    static void Executar(const std::string& sql) {
        db::Query q(db::kDataBase, sql);
        q.execSQL();
    }
    // The workstation row (id 9001) with the given extra columns and values.
    static void Estacao(const std::string& colunas = "", const std::string& valores = "") {
        // Only the key columns are always given; any extra columns and values are appended after
        // them, comma-separated, so one call can build the row each test needs.
        Executar(
            "INSERT INTO ORNIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, "
            "ESTACAO" +
            (colunas.empty() ? "" : ", " + colunas) + ") VALUES (9001, " +
            std::to_string(kEmpresa) + ", '" + kEstacao + "'" +
            (valores.empty() ? "" : ", " + valores) + ")");
    }
    // Every item belongs to workstation 9001; callers pass their own column list and matching SQL
    // literals.
    static void Item(int id, const std::string& colunas, const std::string& valores) {
        Executar(
            "INSERT INTO ORNIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, "
            "ID_PARAMETRO_BALANCA, " +
            colunas + ") VALUES (" + std::to_string(id) + ", 9001, " + valores + ")");
    }
    // Item 0 asks for the default item; any other value picks that item by id.
    static TParametrizacaoPeriferico Carregar(int32_t item = 0) {
        return CarregarParametrizacaoPeriferico(kEmpresa, kEstacao, item);
    }
};

TEST_P(Parametrizacao, WithoutARowTheDefaultsStay) {
    // With no workstation row nothing is loaded: the struct keeps its defaults, stabilisation on
    // (1) and parity none among them.
    const auto r = Carregar();
    EXPECT_FALSE(r.Parametrizado);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(r.TipoRotinaBalanca, "");
    EXPECT_EQ(r.serialBalanca.Paridade, TParidadePeriferico::ppNenhum);
    EXPECT_EQ(r.id_parametro_balanca, 0);
}

TEST_P(Parametrizacao, AStationWithoutAnItemUsesTheGenericRoutineAndZeroItemFields) {
    // Lower-case port and scale names are stored on purpose, to show the upper-casing on load.
    Estacao("BALANCA, PORTA, BITS_SEGUNDOS, PORTA_LEITOR, STRING_INICIO_LEITOR",
            "'balança x', 'com3', 9600, 'com4', 'ab'");
    const auto r = Carregar();
    EXPECT_TRUE(r.Parametrizado);
    // With no item and no model row the routine falls back to "G", and the item-only fields read
    // as zero or empty.
    EXPECT_EQ(r.TipoRotinaBalanca, "G");
    // Upper-casing also covers the accented letter, while the reader's start string keeps its case
    // ("ab").
    EXPECT_EQ(r.Balanca, "BALANÇA X");
    EXPECT_EQ(r.PortaComunicacao, "COM3");
    EXPECT_EQ(r.PortaComunicacaoLeitor, "COM4");
    EXPECT_EQ(r.StringInicioLeitor, "ab");
    EXPECT_EQ(r.serialBalanca.BitsSegundos, 9600);
    EXPECT_EQ(r.TamanhoBuffer, 0);
    EXPECT_EQ(r.balancaComunicacao, "");
    EXPECT_EQ(r.balancaIpPorta, 0);
    EXPECT_EQ(r.detectar_porta_serial, 0);
    EXPECT_EQ(r.id_parametro_balanca_item, 0);
    EXPECT_EQ(r.id_parametro_balanca, 9001);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 0);  // a NULL column reads 0
}

// The three barcode readers (the main one, the second and the pH meter's) each take their own
// columns.
TEST_P(Parametrizacao, EachReaderTakesItsOwnColumns) {
    std::string colunas, valores;
    // The same five text columns plus a baud column are built for each suffix: none for the main
    // reader, "_2" and "_PH"; values use "1", "2" or "PH" as the marker.
    for (const std::string sufixo : {"", "_2", "_PH"}) {
        for (const char* nome : {"PORTA_LEITOR", "TIPO_LEITOR", "STRING_INICIO_LEITOR",
                                 "STRING_FIM_LEITOR", "PARIDADE_LEITOR"})
            colunas += std::string(colunas.empty() ? "" : ", ") + nome + sufixo;
        colunas += ", BITS_SEGUNDOS_LEITOR" + sufixo;
        // For the main reader the empty suffix gives no marker, so "1" stands in; the others drop
        // the underscore.
        const std::string n = sufixo.empty() ? "1" : sufixo.substr(1);
        valores += std::string(valores.empty() ? "" : ", ") + "'com" + n + "', 'tipo" + n +
                   "', 'i" + n + "', 'f" + n + "', '" + (sufixo == "_2" ? "par" : "marca") + "', " +
                   (sufixo == "_PH"  ? "4800"
                    : sufixo == "_2" ? "19200"
                                     : "9600");
    }
    Estacao(colunas, valores);
    const auto r = Carregar();
    // References into r are valid because r outlives the loop; each row pairs one reader's loaded
    // fields with what its columns held.
    const struct {
        const std::string &porta, &tipo, &inicio, &fim;
        const ConfiguracaoSerial& serial;
        const char *portaEsperada, *tipoEsperado, *inicioEsperado, *fimEsperado;
        TParidadePeriferico paridade;
        int32_t bits;
    } leitores[] = {
        {r.PortaComunicacaoLeitor, r.TipoLeitor, r.StringInicioLeitor, r.StringFimLeitor,
         r.serialLeitor, "COM1", "tipo1", "i1", "f1", TParidadePeriferico::ppMarca, 9600},
        {r.PortaComunicacaoLeitor2, r.TipoLeitor2, r.StringInicioLeitor2, r.StringFimLeitor2,
         r.serialLeitor2, "COM2", "tipo2", "i2", "f2", TParidadePeriferico::ppPar, 19200},
        {r.PortaComunicacaoLeitorPH, r.TipoLeitorPH, r.StringInicioLeitorPH, r.StringFimLeitorPH,
         r.serialLeitorPH, "COMPH", "tipoPH", "iPH", "fPH", TParidadePeriferico::ppMarca, 4800},
    };
    for (const auto& l : leitores) {
        SCOPED_TRACE(l.portaEsperada);
        // Ports come back upper-cased ("comPH" becomes "COMPH"); type and start/end strings keep
        // their case.
        EXPECT_EQ(l.porta, l.portaEsperada);
        EXPECT_EQ(l.tipo, l.tipoEsperado);
        EXPECT_EQ(l.inicio, l.inicioEsperado);
        EXPECT_EQ(l.fim, l.fimEsperado);
        EXPECT_EQ(l.serial.Paridade, l.paridade);
        EXPECT_EQ(l.serial.BitsSegundos, l.bits);
    }
}

TEST_P(Parametrizacao, ParityAndFlowWords) {
    const struct {
        const char* paridade;  // SQL literal
        TParidadePeriferico esperada;
        const char* fluxo;
        TControleFluxo fluxoEsperado;
    } casos[] = {
        {"'ímpar'", TParidadePeriferico::ppImpar, "'hardware'", TControleFluxo::cfHardware},
        {"'impar'", TParidadePeriferico::ppEspaco, "'Software'", TControleFluxo::cfSoftware},
        {"NULL", TParidadePeriferico::ppEspaco, "NULL", TControleFluxo::cfNenhum},
        {"'nenhum'", TParidadePeriferico::ppNenhum, "'xon/xoff'", TControleFluxo::cfNenhum},
        {"'Par'", TParidadePeriferico::ppPar, "'NENHUM'", TControleFluxo::cfNenhum},
        {"'marca'", TParidadePeriferico::ppMarca, "''", TControleFluxo::cfNenhum},
        {"'espaço'", TParidadePeriferico::ppEspaco, "'hard'", TControleFluxo::cfNenhum},
    };
    Estacao();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.paridade);
        // The same word goes into the scale's and the reader's parity, and into both flow columns,
        // so one case checks two mappings each.
        Executar(std::string("UPDATE ORNIX_PCP.PARAMETRO_BALANCA SET PARIDADE = ") + c.paridade +
                 ", PARIDADE_LEITOR = " + c.paridade + ", CONTROLE_FLUXO = " + c.fluxo +
                 ", EQUIP_CLAS_CONTROLE_FLUXO = " + c.fluxo + " WHERE ID_PARAMETRO_BALANCA = 9001");
        const auto r = Carregar();
        EXPECT_EQ(r.serialBalanca.Paridade, c.esperada);
        EXPECT_EQ(r.serialLeitor.Paridade, c.esperada);
        EXPECT_EQ(r.serialBalanca.ControleFluxo, c.fluxoEsperado);
        EXPECT_EQ(r.serialEquipClas.ControleFluxo, c.fluxoEsperado);
    }
}

TEST_P(Parametrizacao, RoundingAndNarrowing) {
    // One-character fields take the first character, not the first byte: "Éz" gives "É".
    Estacao(
        "CARACTER_ESTAB, CARACTER_ZERADA, VARIACAO_VERIFICACAO_PESO, EQUIP_CLAS_BITS_PARADA, "
        "BITS_PARADA, EQUIP_CLAS_INICIO_PCM",
        "'EX', 'Éz', 2.7, 1.5, 1.5, 1234");
    Item(9101, "PADRAO, IP_PORTA, IP, COMUNICACAO", "1, 40000, '10.0.0.9', 'I'");
    auto r = Carregar();
    EXPECT_EQ(r.CaracterEstab, "E");
    EXPECT_EQ(r.CaracterOsc, "É");
    // 2.7 rounds to 3; the same rounding turns the classifier's 1.5 stop bits into 2, while the
    // scale's stop bits keep 1.5.
    EXPECT_EQ(r.VariacaoVerificacaoPeso, 3);
    EXPECT_EQ(r.serialEquipClas.BitsParada, 2);
    EXPECT_EQ(r.serialBalanca.BitsParada, 1.5);
    EXPECT_EQ(r.PosicaoCarneMagra, 1234);
    // The item's IP port 40000 is narrowed to 16 bits: 40000 − 65536 = −25536.
    EXPECT_EQ(r.balancaIpPorta, -25536);
    EXPECT_EQ(r.balancaIP, "10.0.0.9");
    EXPECT_EQ(r.balancaComunicacao, "I");

    // Halves round to the even neighbour: 0.5 to 0, 2.5 to 2, 3.5 to 4.
    for (const auto& [valor, esperado] : {std::pair{0.5, 0.0}, {2.5, 2.0}, {3.5, 4.0}}) {
        Executar("UPDATE ORNIX_PCP.PARAMETRO_BALANCA SET VARIACAO_VERIFICACAO_PESO = " +
                 std::to_string(valor) + " WHERE ID_PARAMETRO_BALANCA = 9001");
        EXPECT_EQ(Carregar().VariacaoVerificacaoPeso, esperado) << valor;
    }
}

TEST_P(Parametrizacao, TheDefaultItemAndAChosenItem) {
    Executar(
        "INSERT INTO ORNIX_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO, "
        "POSICAO_INICIO_SEQ_PESAGEM) VALUES (901, 'prix 4', 'p', 1, 3)");
    Estacao("BALANCA, PORTA, BITS_SEGUNDOS, BITS_DADOS, SLEEP",
            "'MODELO DA ESTACAO', 'COM1', 9600, 8, 20");
    // Item 9101 has PADRAO 0 and item 9102 PADRAO NULL; asking for no item loads 9102.
    Item(9101, "PADRAO, PORTA, BITS_SEGUNDOS, COMUNICACAO", "0, 'com2', 4800, 'S'");
    Item(9102, "PADRAO, PORTA, ID_BALANCA, DETECTAR_PORTA_SERIAL, TAMANHO_BUFFER, FORMA_ENVIO_PESO",
         "NULL, NULL, 901, 1, 17, NULL");

    const auto padrao = Carregar();
    EXPECT_EQ(padrao.id_parametro_balanca_item, 9102);
    // Where the item's column is NULL the workstation's value is kept: port COM1, 9600 baud, and
    // SLEEP read as TempoEspera 20.
    EXPECT_EQ(padrao.PortaComunicacao, "COM1");  // the item's is NULL
    EXPECT_EQ(padrao.serialBalanca.BitsSegundos, 9600);
    EXPECT_EQ(padrao.TempoEspera, 20);
    EXPECT_EQ(padrao.Balanca, "PRIX 4");  // the model's name wins
    EXPECT_EQ(padrao.TipoRotinaBalanca, "P");
    EXPECT_EQ(padrao.FormaEnvioPeso, 1);  // the model's, the item's being NULL
    EXPECT_EQ(padrao.PosicaoInicioIndicadorPesagem, 3);
    EXPECT_EQ(padrao.detectar_porta_serial, 1);
    EXPECT_EQ(padrao.TamanhoBuffer, 17);

    const auto escolhido = Carregar(9101);
    EXPECT_EQ(escolhido.id_parametro_balanca_item, 9101);
    // The chosen item's own port and baud override the station's, while data bits, with no item
    // column, still come from the station; with no model the station's scale name and the "G"
    // routine stay.
    EXPECT_EQ(escolhido.PortaComunicacao, "COM2");
    EXPECT_EQ(escolhido.serialBalanca.BitsSegundos, 4800);
    EXPECT_EQ(escolhido.serialBalanca.BitsDados, 8);
    EXPECT_EQ(escolhido.Balanca, "MODELO DA ESTACAO");
    EXPECT_EQ(escolhido.TipoRotinaBalanca, "G");
    EXPECT_EQ(escolhido.balancaComunicacao, "S");

    // An unknown item id or another company loads nothing.
    EXPECT_FALSE(Carregar(9999).Parametrizado);
    EXPECT_FALSE(CarregarParametrizacaoPeriferico(kEmpresa + 1, kEstacao, 0).Parametrizado);
}

TEST_P(Parametrizacao, OnlyNonDefaultItemsGiveNoRow) {
    Estacao();
    Item(9101, "PADRAO", "0");
    // The station row alone does not count once its only item has PADRAO 0: the default load finds
    // nothing, yet that item can still be chosen by id.
    EXPECT_FALSE(Carregar().Parametrizado);
    EXPECT_TRUE(Carregar(9101).Parametrizado);
}

PA_BOTH_BACKENDS(Parametrizacao);

}  // namespace
}  // namespace pa::weighing
