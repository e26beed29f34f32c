/*
 * Loads one workstation's peripheral settings from the ERP's scale parameter tables into a
 * TParametrizacaoPeriferico. CarregarParametrizacaoPeriferico joins the shared column list with
 * either the item filter or the default-item filter. It binds company, workstation and item, then
 * reads only the first row of the ordered result. Linha wraps the open query and turns columns
 * into the record's types: upper-cased text, a text's first character, integers narrowed to 32 or
 * 16 bits, rounded reals, and the parity and flow-control words. The serial and reader column
 * groups share name patterns, so Serial and Leitor build column names from a prefix and a suffix.
 */
#include "weighing/parametrizacao_periferico.h"

#include <cmath>
#include <string>
#include <tuple>

#include "common/text_encoding.h"
#include "db/query.h"

namespace pa::weighing {
namespace {

// Per-item settings fall back to the workstation's; item-only ones come from PBI; the weighing
// sequence settings fall back to the scale model's.
constexpr const char* kSql = R"(SELECT /*ROTINASBALANCA*/
       P.ID_PARAMETRO_BALANCA,
       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,
       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,
       NVL(B.ROTINA, 'G') ROTINA,
       NVL(PBI.PORTA, P.PORTA) PORTA,
       NVL(PBI.SLEEP, P.SLEEP) SLEEP,
       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,
       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,
       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,
       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,
       P.UTILIZA_ESTABILIZACAO_BALANCAO,
       NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER,
       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,
       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,
       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) CASAS_DECIMAIS_ARREDONDA_PESO,
       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,
       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,
       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,
       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,
       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,
       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,
       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,
       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,
       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,
       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,
       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,
       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,
       P.PORTA_LEITOR,
       P.TIPO_LEITOR,
       P.STRING_INICIO_LEITOR,
       P.STRING_FIM_LEITOR,
       P.BITS_SEGUNDOS_LEITOR,
       P.BITS_DADOS_LEITOR,
       P.BITS_PARADA_LEITOR,
       P.PARIDADE_LEITOR,
       P.CONTROLE_FLUXO_LEITOR,
       P.ENVIAR_FEEDBACK_LEITOR_SERIAL,
       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,
       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,
       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,
       P.ATIVA_LEITOR_2,
       P.PORTA_LEITOR_2,
       P.TIPO_LEITOR_2,
       P.STRING_INICIO_LEITOR_2,
       P.STRING_FIM_LEITOR_2,
       P.TAMANHO_STRING_LEITOR_2,
       P.BITS_SEGUNDOS_LEITOR_2,
       P.BITS_DADOS_LEITOR_2,
       P.BITS_PARADA_LEITOR_2,
       P.PARIDADE_LEITOR_2,
       P.CONTROLE_FLUXO_LEITOR_2,
       P.ENV_FEEDBACK_LEITOR_SERIAL_2,
       P.PORTA_LEITOR_PH,
       P.TIPO_LEITOR_PH,
       P.BITS_SEGUNDOS_LEITOR_PH,
       P.BITS_DADOS_LEITOR_PH,
       P.BITS_PARADA_LEITOR_PH,
       P.PARIDADE_LEITOR_PH,
       P.CONTROLE_FLUXO_LEITOR_PH,
       P.UTILIZA_LEITOR_PH,
       P.STRING_INICIO_LEITOR_PH,
       P.STRING_FIM_LEITOR_PH,
       P.TAMANHO_STRING_LEITOR_PH,
       P.TAMANHO_MEDICAO_PH,
       P.POSICAO_INICIO_MEDICAO_PH,
       P.NUMERO_DECIMAIS_MEDICAO_PH,
       P.USA_SPOOL_IMPRESSAO_ETIQUETA,
       P.TERMINAL_SEM_PORTA_SERIAL,
       P.UTILIZA_RFID,
       P.EQUIP_CLAS_UTILIZA,
       P.EQUIP_CLAS_CONFIRMACAO_AUTO,
       P.EQUIP_CLAS_CARC_INI_STR,
       P.EQUIP_CLAS_CARC_FIM_STR,
       P.EQUIP_CLAS_PORTA,
       P.EQUIP_CLAS_BITS_SEGUNDOS,
       P.EQUIP_CLAS_BITS_DADOS,
       P.EQUIP_CLAS_BITS_PARADA,
       P.EQUIP_CLAS_PARIDADE,
       P.EQUIP_CLAS_CONTROLE_FLUXO,
       P.EQUIP_CLAS_INICIO_TOUCINHO,
       P.EQUIP_CLAS_TAMANHO_TOUCINHO,
       P.EQUIP_CLAS_INICIO_LOMBO,
       P.EQUIP_CLAS_TAMANHO_LOMBO,
       P.EQUIP_CLAS_INICIO_PCM,
       P.EQUIP_CLAS_TAMANHO_PCM,
       PBI.COMANDO_LEITURA_BALANCA,
       PBI.PROTOCOLO_CAPTURA_PESO,
       P.TROCAR_PROD_BALANCA_ZERADA,
       P.PORTA_IMPRESSORA_1,
       P.PORTA_IMPRESSORA_2,
       PBI.COMUNICACAO,
       PBI.IP,
       PBI.IP_PORTA,
       P.TERMINAL_DIF,
       PBI.DETECTAR_PORTA_SERIAL,
       PBI.ID_PARAMETRO_BALANCA_ITEM
  FROM ORNIX_PCP.PARAMETRO_BALANCA P
  LEFT JOIN ORNIX_PCP.PARAMETRO_BALANCA_ITEM PBI
    ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
  LEFT JOIN ORNIX_PCP.BALANCA B
    ON B.ID_BALANCA = PBI.ID_BALANCA
 WHERE P.ESTACAO = :NOME_ESTACAO
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
)";

// Picks exactly one item row by its id; used when a nonzero item is asked for.
constexpr const char* kFiltroItem = "   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA";
// Selects the default item. A workstation whose LEFT JOIN found no item row has a null PADRAO and
// still passes. The always-true comparison keeps :ITEM_BALANCA in the text, so the statement names
// the same three parameters as with the item filter and the loader's ITEM_BALANCA bind always has
// a target.
constexpr const char* kFiltroPadrao =
    "   AND NVL(PBI.PADRAO, 1) = 1\n   AND :ITEM_BALANCA = :ITEM_BALANCA";
// Orders by item id so that, when several rows match, the same one comes first; the loader reads
// only that first row.
constexpr const char* kOrdem = " ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM";

// Reads the columns of the current row, with the record's text and number rules.
class Linha {
  public:
    // Holds a reference to the query, so a Linha must not outlive it; every read takes the query's
    // current row.
    explicit Linha(const db::Query& q) : q_(q) {}

    std::string Texto(const char* coluna) const { return q_.fieldByName(coluna).asString(); }
    // Upper-cased so that port names and the words compared in Paridade and Fluxo do not depend on
    // how the ERP wrote them.
    std::string Maiusculo(const char* coluna) const { return UpperCase(Texto(coluna)); }
    // Returns the first character, not the first byte, so a character stored as several UTF-8
    // bytes is kept whole. For "ÍX" the lead byte is followed by one continuation byte, n ends at
    // 2 and the two bytes of "Í" come back. An empty column gives "".
    std::string PrimeiroCaracter(const char* coluna) const {
        const std::string t = Texto(coluna);
        if (t.empty())
            return t;
        size_t n = 1;  // a whole UTF-8 sequence
        while (n < t.size() && IsUtf8Continuation(t[n]))
            ++n;
        return t.substr(0, n);
    }
    int32_t Inteiro(const char* coluna) const {
        return static_cast<int32_t>(q_.fieldByName(coluna).asInteger());
    }
    // Narrowed by a plain cast, so a stored value outside the int16_t range does not keep its
    // value.
    int16_t Inteiro16(const char* coluna) const {
        return static_cast<int16_t>(q_.fieldByName(coluna).asInteger());
    }
    double Real(const char* coluna) const { return q_.fieldByName(coluna).asFloat(); }
    // Rounds to the nearest whole number in the default rounding mode, where halves go to the even
    // neighbour: 0.4 gives 0, 1.5 gives 2 and 2.5 gives 2.
    double RealInteiro(const char* coluna) const { return std::nearbyint(Real(coluna)); }
    // Only exactly 1 is true; 2 or -1 are false, unlike a nonzero test.
    bool IgualAUm(const char* coluna) const { return Inteiro(coluna) == 1; }

    // Matches on the upper-cased text. Any other word, an empty column included, gives space
    // parity (ppEspaco).
    TParidadePeriferico Paridade(const char* coluna) const {
        const std::string t = Maiusculo(coluna);
        if (t == "NENHUM")
            return TParidadePeriferico::ppNenhum;
        if (t == "PAR")
            return TParidadePeriferico::ppPar;
        if (t == "ÍMPAR")
            return TParidadePeriferico::ppImpar;
        if (t == "MARCA")
            return TParidadePeriferico::ppMarca;
        return TParidadePeriferico::ppEspaco;
    }
    // Anything but HARDWARE or SOFTWARE, an empty column included, means no flow control.
    TControleFluxo Fluxo(const char* coluna) const {
        const std::string t = Maiusculo(coluna);
        if (t == "HARDWARE")
            return TControleFluxo::cfHardware;
        if (t == "SOFTWARE")
            return TControleFluxo::cfSoftware;
        return TControleFluxo::cfNenhum;
    }

    // The columns BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE and CONTROLE_FLUXO between
    // `prefixo` and `sufixo`; a stop-bit count that only takes whole numbers is rounded.
    ConfiguracaoSerial Serial(const std::string& prefixo, const std::string& sufixo,
                              bool paradaInteira = false) const {
        // Column names are built as prefix + name + suffix: ("", "") reads BITS_SEGUNDOS,
        // ("EQUIP_CLAS_", "") reads EQUIP_CLAS_BITS_SEGUNDOS, and ("", "_LEITOR_2") reads
        // BITS_SEGUNDOS_LEITOR_2.
        const auto coluna = [&](const char* nome) { return prefixo + nome + sufixo; };
        ConfiguracaoSerial c;
        c.BitsSegundos = Inteiro(coluna("BITS_SEGUNDOS").c_str());
        c.BitsDados = Inteiro(coluna("BITS_DADOS").c_str());
        // With paradaInteira a stored 1.5 becomes 2, so the port later gets two stop bits rather
        // than one and a half.
        c.BitsParada = paradaInteira ? RealInteiro(coluna("BITS_PARADA").c_str())
                                     : Real(coluna("BITS_PARADA").c_str());
        c.Paridade = Paridade(coluna("PARIDADE").c_str());
        c.ControleFluxo = Fluxo(coluna("CONTROLE_FLUXO").c_str());
        return c;
    }

    // One barcode reader's port, type, packet start and end strings and serial settings: the
    // columns PORTA_LEITOR, TIPO_LEITOR, STRING_INICIO_LEITOR, STRING_FIM_LEITOR and the serial
    // columns of the reader, each followed by `sufixo` ("", "_2" or "_PH").
    std::tuple<std::string, std::string, std::string, std::string, ConfiguracaoSerial> Leitor(
        const std::string& sufixo) const {
        const auto coluna = [&](const char* nome) { return nome + sufixo; };
        // The port name is upper-cased while the type and the start and end strings keep their
        // case. The tuple's order is the order the loader's std::tie lists its targets.
        return {Maiusculo(coluna("PORTA_LEITOR").c_str()), Texto(coluna("TIPO_LEITOR").c_str()),
                Texto(coluna("STRING_INICIO_LEITOR").c_str()),
                Texto(coluna("STRING_FIM_LEITOR").c_str()), Serial("", "_LEITOR" + sufixo)};
    }

  private:
    const db::Query& q_;
};

}  // namespace

// The default-item statement: the same text CarregarParametrizacaoPeriferico runs when itemBalanca
// is 0.
std::string SqlParametrizacaoPerifericoPadrao() {
    return std::string(kSql) + kFiltroPadrao + "\n" + kOrdem;
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int32_t codigoEmpresa,
                                                           const std::string& nomeEstacao,
                                                           int32_t itemBalanca) {
    // Default-constructed, so an empty result comes back with Parametrizado false and every field
    // at its default, with UtilizaEstabilizacaoBalanca and UtilizaEstabilizacaoBalancao at 1.
    TParametrizacaoPeriferico r;
    db::Query q(db::kDataBase);
    // A nonzero item selects that item row; 0 selects the default item.
    q.setSQL(std::string(kSql) + (itemBalanca != 0 ? kFiltroItem : kFiltroPadrao) + "\n" + kOrdem);
    q.param("NOME_ESTACAO").setAsString(nomeEstacao);
    q.param("CODIGO_EMPRESA").setAsInteger(codigoEmpresa);
    q.param("ITEM_BALANCA").setAsInteger(itemBalanca);
    // Errors from binding or opening are not caught here; they reach the caller.
    q.open();
    if (q.isEmpty())
        return r;

    // Every read below takes the first row only.
    const Linha l(q);
    r.Parametrizado = true;
    r.ArmazenaBuffer = l.IgualAUm("ARMAZENA_BUFFER");
    r.Balanca = l.Maiusculo("NOME_MODELO_BALANCA");
    // The statement's NVL makes ROTINA 'G' when the item has no scale model row.
    r.TipoRotinaBalanca = l.Maiusculo("ROTINA");
    r.PortaComunicacao = l.Maiusculo("PORTA");
    r.TempoEspera = l.Inteiro("SLEEP");
    // Only the first character of the stability and zero marks is kept; any longer text is cut.
    r.CaracterEstab = l.PrimeiroCaracter("CARACTER_ESTAB");
    r.CaracterOsc = l.PrimeiroCaracter("CARACTER_ZERADA");
    r.MascaraStringPeso = l.Texto("MASCARA_STRING_PESO");
    r.UtilizaEstabilizacaoBalanca = l.Inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = l.Inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    // TAMANHO_BUFFER has no workstation fallback, so without an item row it reads 0.
    r.TamanhoBuffer = l.Inteiro("TAMANHO_BUFFER");
    r.TamanhoString = l.Inteiro("TAMANHO_STRING");
    r.NumeroDecimais = l.Inteiro("NUMERO_DECIMAIS");
    r.CaracterInicio = l.Inteiro("INICIO_STRING");
    r.CaracterFim = l.Inteiro("FIM_STRING");
    r.PosicoesInicioPeso = l.Inteiro("POSICOES_PESO");
    r.PosicoesInicioEstab = l.Inteiro("POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = l.Inteiro("QUANTIDADE_VERIFICACAO_PESO");
    // The allowed variation is rounded to a whole number even though the field is a double.
    r.VariacaoVerificacaoPeso = l.RealInteiro("VARIACAO_VERIFICACAO_PESO");
    // The scale's serial settings come from the unsuffixed columns, and its stop bits are taken as
    // stored (1.5 stays 1.5).
    r.serialBalanca = l.Serial("", "");
    r.IntervaloPeso = l.Inteiro("INTERVALO_PESO");
    // The three readers share one column pattern. The first reader's columns have no suffix, the
    // second's end in _2 and the pH reader's end in _PH.
    std::tie(r.PortaComunicacaoLeitor, r.TipoLeitor, r.StringInicioLeitor, r.StringFimLeitor,
             r.serialLeitor) = l.Leitor("");
    r.EnviarFeedBackLeitorSerial = l.Inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    // These three fall back to the scale model (B), not to the workstation.
    r.FormaEnvioPeso = l.Inteiro("FORMA_ENVIO_PESO");
    r.PosicaoInicioIndicadorPesagem = l.Inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    r.TamanhoIndicadorPesagem = l.Inteiro("TAMANHO_SEQ_PESAGEM");
    r.AtivaLeitor2 = l.Inteiro("ATIVA_LEITOR_2");
    std::tie(r.PortaComunicacaoLeitor2, r.TipoLeitor2, r.StringInicioLeitor2, r.StringFimLeitor2,
             r.serialLeitor2) = l.Leitor("_2");
    r.EnviarFeedBackLeitorSerial2 = l.Inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
    std::tie(r.PortaComunicacaoLeitorPH, r.TipoLeitorPH, r.StringInicioLeitorPH,
             r.StringFimLeitorPH, r.serialLeitorPH) = l.Leitor("_PH");
    r.TerminalPossuiLeitorPH = l.Inteiro("UTILIZA_LEITOR_PH");
    r.TamanhoMedicaoPH = l.Inteiro("TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = l.Inteiro("POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = l.Inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
    r.UsaSpoolImpressaoEtiqueta = l.IgualAUm("USA_SPOOL_IMPRESSAO_ETIQUETA");
    r.TerminalSemPortaSerial = l.Inteiro("TERMINAL_SEM_PORTA_SERIAL");
    r.utilizaRFID = l.Inteiro("UTILIZA_RFID");
    r.EquipClasConfirmacaoAuto = l.IgualAUm("EQUIP_CLAS_CONFIRMACAO_AUTO");
    r.EquipClasCarcIniStr = l.Texto("EQUIP_CLAS_CARC_INI_STR");
    r.EquipClasCarcFimStr = l.Texto("EQUIP_CLAS_CARC_FIM_STR");
    r.EquipClasPortaComunicacao = l.Maiusculo("EQUIP_CLAS_PORTA");
    // The classification device's columns start with EQUIP_CLAS_, and its stop bits are rounded to
    // a whole count.
    r.serialEquipClas = l.Serial("EQUIP_CLAS_", "", true);
    r.PosicaoInicialToucinho = l.Inteiro16("EQUIP_CLAS_INICIO_TOUCINHO");
    r.TamanhoToucinho = l.Inteiro16("EQUIP_CLAS_TAMANHO_TOUCINHO");
    r.PosicaoInicialLombo = l.Inteiro16("EQUIP_CLAS_INICIO_LOMBO");
    r.TamanhoLombo = l.Inteiro16("EQUIP_CLAS_TAMANHO_LOMBO");
    r.PosicaoCarneMagra = l.Inteiro16("EQUIP_CLAS_INICIO_PCM");
    r.TamanhoCarneMagra = l.Inteiro16("EQUIP_CLAS_TAMANHO_PCM");
    r.ComandoLeituraPrix = l.Inteiro16("COMANDO_LEITURA_BALANCA");
    // COMANDO_LEITURA_BALANCA and PROTOCOLO_CAPTURA_PESO come only from the item row.
    // PROTOCOLO_CAPTURA_PESO feeds both protocol fields.
    r.protocoloBalancaPrix = l.Inteiro16("PROTOCOLO_CAPTURA_PESO");
    r.trocarProdBalancaZerada = l.Inteiro16("TROCAR_PROD_BALANCA_ZERADA");
    r.protocoloCapturaPeso = l.Inteiro16("PROTOCOLO_CAPTURA_PESO");
    r.portaImpressora1 = l.Texto("PORTA_IMPRESSORA_1");
    r.portaImpressora2 = l.Texto("PORTA_IMPRESSORA_2");
    // The link kind and the TCP address and port come only from the item row, with no workstation
    // fallback.
    r.balancaComunicacao = l.Texto("COMUNICACAO");
    r.balancaIP = l.Texto("IP");
    r.balancaIpPorta = l.Inteiro16("IP_PORTA");
    r.terminalDIF = l.Inteiro16("TERMINAL_DIF");
    r.detectar_porta_serial = l.Inteiro16("DETECTAR_PORTA_SERIAL");
    // Ids are read as doubles, not narrowed to 32 bits like the other integers.
    r.id_parametro_balanca_item = l.Real("ID_PARAMETRO_BALANCA_ITEM");
    r.id_parametro_balanca = l.Real("ID_PARAMETRO_BALANCA");
    return r;
}

}  // namespace pa::weighing
