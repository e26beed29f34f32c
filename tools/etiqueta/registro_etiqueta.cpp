/*
 * Reads a label record, a text of "name = value" lines, into a TEtiqueta, looking each name up in
 * a fixed table of setters that convert the value text to the field's type. LerRegistro walks the
 * lines, skips blank and '#' lines, and hands each pair to DefinirCampo, which the command line
 * also calls for single overrides. Converters throw ErroRegistro; DefinirCampo prefixes the
 * field's name and LerRegistro the line number, so a message reads like "linha 3: pesoBruto:
 * número inválido: \"x\"". Numbers are tried in the default format and then with a decimal point,
 * and dates also take "hoje" with a day offset.
 */
#include "tools/etiqueta/registro_etiqueta.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"

namespace pa::ferramenta {

using labels::TEtiqueta;

namespace {

using Definidor = std::function<void(TEtiqueta&, const std::string&)>;

double Numero(const std::string& v) {
    // First try: the default format settings.
    if (const auto n = TryStrToFloat(v))
        return *n;
    // A record written with a decimal point reads the same on any workstation.
    FormatSettings ponto = formatSettings();
    // Second try: the same settings with a point as the decimal separator, for a text like "1.5"
    // that the first try refuses.
    ponto.decimalSeparator = '.';
    if (const auto n = TryStrToFloat(v, ponto))
        return *n;
    throw ErroRegistro("número inválido: \"" + v + "\"");
}

bool SimNao(const std::string& v) {
    // Compared in upper case, so "sim", "s" and "true" all read as true.
    const std::string u = UpperCase(v);
    if (u == "1" || u == "SIM" || u == "TRUE" || u == "S")
        return true;
    if (u == "0" || u == "NÃO" || u == "NAO" || u == "FALSE" || u == "N")
        return false;
    // Anything else, the empty text included, is refused.
    throw ErroRegistro("esperado 1 ou 0: \"" + v + "\"");
}

// "hoje", "hoje+N", "hoje-N", or dd/mm/yyyy [hh:nn[:ss]]; nullopt when it is none of them, or
// a day outside the years 1 to 9999.
std::optional<TDateTime> TalvezData(const std::string& v) {
    // A prefix test. "hoje" gives today, "hoje+2" adds 2 to Date() and "hoje-1" subtracts 1; the
    // rest after the prefix goes through Numero, so an offset that is no number throws
    // ErroRegistro.
    if (UpperCase(v).rfind("HOJE", 0) == 0) {
        const std::string resto = Trim(v.substr(4));
        const TDateTime dia = Date() + (resto.empty() ? 0 : Numero(resto));
        try {
            // Used only as a range check: a day that does not decode is reported as no date.
            DecodeDateTime(dia);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
        return dia;
    }
    // Any other text is left to TryStrToDateTime.
    return TryStrToDateTime(v);
}

TDateTime Data(const std::string& v) {
    if (const auto d = TalvezData(v))
        return *d;
    throw ErroRegistro("data inválida: \"" + v + "\"");
}

// The checks run in this order: null, a dated text with '/', "hoje", a number, then plain text.
// Empty and "NULL" (in any case) give a null value.
Value Anulavel(const std::string& v) {
    if (v.empty() || UpperCase(v) == "NULL")
        return Value::null();
    // A parsed date is taken only when the text has a '/', so text without one goes on to the
    // tests below.
    if (const auto d = TalvezData(v); d && v.find('/') != std::string::npos)
        return Value::dateTime(*d);
    // "hoje+N" has no '/', so it arrives here; Data throws ErroRegistro for an offset out of range
    // instead of keeping the text.
    if (UpperCase(v).rfind("HOJE", 0) == 0)
        return Value::dateTime(Data(v));
    // For example, "12" becomes the number 12, not the text.
    if (const auto n = TryStrToFloat(v))
        return Value(*n);
    return Value(v);
}

// An integer field takes an integer it can hold, never a number cut or wrapped into one.
template <typename T>
T Inteiro(const std::string& v) {
    // A fraction or a value beyond T's limits is refused rather than cut: Inteiro<int>("2.5") and
    // Inteiro<int>("3000000000") both throw.
    const double n = Numero(v);
    if (n != std::trunc(n) || n < static_cast<double>(std::numeric_limits<T>::min()) ||
        n > static_cast<double>(std::numeric_limits<T>::max()))
        throw ErroRegistro("inteiro inválido: \"" + v + "\"");
    return static_cast<T>(n);
}

template <typename T>
Definidor Campo(T TEtiqueta::*membro) {
    // The conversion is chosen at compile time from the member's type. bool is an integral type,
    // so its branch must come before the integral one, or "sim" would go to Inteiro and be
    // refused. The last branch covers the remaining arithmetic types, through Numero.
    return [membro](TEtiqueta& e, const std::string& v) {
        if constexpr (std::is_same_v<T, bool>)
            e.*membro = SimNao(v);
        else if constexpr (std::is_same_v<T, std::string>)
            e.*membro = v;
        else if constexpr (std::is_same_v<T, Value>)
            e.*membro = Anulavel(v);
        else if constexpr (std::is_integral_v<T>)
            e.*membro = Inteiro<T>(v);
        else
            e.*membro = static_cast<T>(Numero(v));
    };
}

// Date fields take Data's texts (dd/mm/yyyy or "hoje±N") instead of any of Campo's conversions.
Definidor CampoData(TDateTime TEtiqueta::*membro) {
    return [membro](TEtiqueta& e, const std::string& v) { e.*membro = Data(v); };
}

// The value is a comma-separated list of "lote:peças" pairs: "101:20, 102:15" gives two entries,
// (101, 20) and (102, 15), and an empty value gives an empty list.
void ListaLoteAbate(TEtiqueta& e, const std::string& v) {
    auto lista = std::make_shared<std::vector<labels::TLoteAbate>>();
    std::stringstream itens(v);
    for (std::string item; std::getline(itens, item, ',');) {
        const size_t dois = item.find(':');
        if (dois == std::string::npos)
            throw ErroRegistro("esperado lote:peças: \"" + Trim(item) + "\"");
        // Both halves go through Numero, so either one that is no number throws.
        lista->push_back({Value(Numero(Trim(item.substr(0, dois)))),
                          Value(Numero(Trim(item.substr(dois + 1))))});
    }
    // The list is replaced only after every item has parsed, so a bad item leaves the previous
    // list as it was.
    e.listaLoteAbate = std::move(lista);
}

const std::map<std::string, Definidor>& Campos() {
    // Built once, on the first call. Names must match a key exactly, case included.
    static const std::map<std::string, Definidor> campos = {
        {"iteracaoEtiquetas", Campo(&TEtiqueta::iteracaoEtiquetas)},
        {"geraLoteEntrada", Campo(&TEtiqueta::geraLoteEntrada)},
        {"geraProducaoAutomatica", Campo(&TEtiqueta::geraProducaoAutomatica)},
        {"validaTesteira", Campo(&TEtiqueta::validaTesteira)},
        {"seta2ViaImpressa", Campo(&TEtiqueta::seta2ViaImpressa)},
        {"idMotivoSegundaVia", Campo(&TEtiqueta::idMotivoSegundaVia)},
        {"validaPcPrdRastreabilidade", Campo(&TEtiqueta::validaPcPrdRastreabilidade)},
        {"atualizaPrateleira", Campo(&TEtiqueta::atualizaPrateleira)},
        {"usaSpoolImpressora", Campo(&TEtiqueta::usaSpoolImpressora)},
        {"imprimeTesteira", Campo(&TEtiqueta::imprimeTesteira)},
        {"utilizaRendimento", Campo(&TEtiqueta::utilizaRendimento)},
        {"OrdemProducaoGenerica", Campo(&TEtiqueta::OrdemProducaoGenerica)},
        {"qtdEtiquetas", Campo(&TEtiqueta::qtdEtiquetas)},
        {"validaQtdMinima", Campo(&TEtiqueta::validaQtdMinima)},
        {"qtdPcMinima", Campo(&TEtiqueta::qtdPcMinima)},
        {"validaQtdMaxima", Campo(&TEtiqueta::validaQtdMaxima)},
        {"qtdPcMaxima", Campo(&TEtiqueta::qtdPcMaxima)},
        {"validaPesoMinimoMaximo", Campo(&TEtiqueta::validaPesoMinimoMaximo)},
        {"pesoMinimo", Campo(&TEtiqueta::pesoMinimo)},
        {"pesoMaximo", Campo(&TEtiqueta::pesoMaximo)},
        {"ImprimePallet", Campo(&TEtiqueta::ImprimePallet)},
        {"PreEtiquetaID", Campo(&TEtiqueta::PreEtiquetaID)},
        {"PreEtiquetaQtdePecas", Campo(&TEtiqueta::PreEtiquetaQtdePecas)},
        {"PreEtiquetasLeitura", Campo(&TEtiqueta::PreEtiquetasLeitura)},
        {"origemProcessoLinha", Campo(&TEtiqueta::origemProcessoLinha)},
        {"operacaoProcessoTela", Campo(&TEtiqueta::operacaoProcessoTela)},
        {"sequencialProduto", Campo(&TEtiqueta::sequencialProduto)},
        {"codigoProduto", Campo(&TEtiqueta::codigoProduto)},
        {"unidadeMedidaProduto", Campo(&TEtiqueta::unidadeMedidaProduto)},
        {"tipoPrateleira", Campo(&TEtiqueta::tipoPrateleira)},
        {"portaImpressora", Campo(&TEtiqueta::portaImpressora)},
        {"qtdPC", Campo(&TEtiqueta::qtdPC)},
        {"validaTara", Campo(&TEtiqueta::validaTara)},
        {"tara", Campo(&TEtiqueta::tara)},
        {"taraEmbalagem", Campo(&TEtiqueta::taraEmbalagem)},
        {"taraCaixa", Campo(&TEtiqueta::taraCaixa)},
        {"validaPeso", Campo(&TEtiqueta::validaPeso)},
        {"pesoLiquido", Campo(&TEtiqueta::pesoLiquido)},
        {"pesoBruto", Campo(&TEtiqueta::pesoBruto)},
        {"dataProducao", CampoData(&TEtiqueta::dataProducao)},
        {"dataImpressa", CampoData(&TEtiqueta::dataImpressa)},
        {"validarDataValidade", Campo(&TEtiqueta::validarDataValidade)},
        {"dataValidade", CampoData(&TEtiqueta::dataValidade)},
        {"dataAbate", Campo(&TEtiqueta::dataAbate)},
        {"dataCongelamento", Campo(&TEtiqueta::dataCongelamento)},
        {"sexo", Campo(&TEtiqueta::sexo)},
        {"producao", Campo(&TEtiqueta::producao)},
        {"reimpressao", Campo(&TEtiqueta::reimpressao)},
        {"reprocessamento", Campo(&TEtiqueta::reprocessamento)},
        {"reclassificacao", Campo(&TEtiqueta::reclassificacao)},
        {"tipoMovimento", Campo(&TEtiqueta::tipoMovimento)},
        {"especieMovimento", Campo(&TEtiqueta::especieMovimento)},
        {"numeroCaixa", Campo(&TEtiqueta::numeroCaixa)},
        {"codigoSif", Campo(&TEtiqueta::codigoSif)},
        {"numeroLote", Campo(&TEtiqueta::numeroLote)},
        {"idParametroLote", Campo(&TEtiqueta::idParametroLote)},
        {"idLocalProducao", Campo(&TEtiqueta::idLocalProducao)},
        {"tipoEmbalagem", Campo(&TEtiqueta::tipoEmbalagem)},
        {"idOrdemVenda", Campo(&TEtiqueta::idOrdemVenda)},
        {"idTabelaPcp", Campo(&TEtiqueta::idTabelaPcp)},
        {"idItemTabelaPcp", Campo(&TEtiqueta::idItemTabelaPcp)},
        {"idLoteAnteriorRep", Campo(&TEtiqueta::idLoteAnteriorRep)},
        {"cracha", Campo(&TEtiqueta::cracha)},
        {"idCarcacaPesagem", Campo(&TEtiqueta::idCarcacaPesagem)},
        {"idLoteEntrada", Campo(&TEtiqueta::idLoteEntrada)},
        {"banda", Campo(&TEtiqueta::banda)},
        {"idLinhaProducao", Campo(&TEtiqueta::idLinhaProducao)},
        {"codigoEmpresa", Campo(&TEtiqueta::codigoEmpresa)},
        {"validaIdiomaProduto", Campo(&TEtiqueta::validaIdiomaProduto)},
        {"idIdioma", Campo(&TEtiqueta::idIdioma)},
        {"idLayoutImpressao", Campo(&TEtiqueta::idLayoutImpressao)},
        {"idLayoutImpressaoSecundaria", Campo(&TEtiqueta::idLayoutImpressaoSecundaria)},
        {"imprimeCodigoFabricaCodBar", Campo(&TEtiqueta::imprimeCodigoFabricaCodBar)},
        {"codigoFabricaCodBar", Campo(&TEtiqueta::codigoFabricaCodBar)},
        {"sqlFixaImpressao", Campo(&TEtiqueta::sqlFixaImpressao)},
        {"codigoCliente", Campo(&TEtiqueta::codigoCliente)},
        {"codigoProdutoSimilar", Campo(&TEtiqueta::codigoProdutoSimilar)},
        {"sequencialProdutoSimilar", Campo(&TEtiqueta::sequencialProdutoSimilar)},
        {"idPallet", Campo(&TEtiqueta::idPallet)},
        {"idGancheira", Campo(&TEtiqueta::idGancheira)},
        {"atualizaLoteAbate", Campo(&TEtiqueta::atualizaLoteAbate)},
        {"nomeTerminal", Campo(&TEtiqueta::nomeTerminal)},
        {"listaLoteAbate", ListaLoteAbate},
        {"pesoPadraoReal", Campo(&TEtiqueta::pesoPadraoReal)},
        {"utilizaProcessoProducao", Campo(&TEtiqueta::utilizaProcessoProducao)},
        {"idProcesso", Campo(&TEtiqueta::idProcesso)},
        {"agruparProcesso", Campo(&TEtiqueta::agruparProcesso)},
        {"qtdeVara", Campo(&TEtiqueta::qtdeVara)},
        {"idRecipienteIndustrial", Campo(&TEtiqueta::idRecipienteIndustrial)},
        {"taraTotalVara", Campo(&TEtiqueta::taraTotalVara)},
        {"pesoRecipiente", Campo(&TEtiqueta::pesoRecipiente)},
        {"rastreabilidade", Campo(&TEtiqueta::rastreabilidade)},
        {"etiquetaInterna", Campo(&TEtiqueta::etiquetaInterna)},
        {"dataBaseName", Campo(&TEtiqueta::dataBaseName)},
        {"setaImpressaoClassificacaoFinalRastreabilidade",
         Campo(&TEtiqueta::setaImpressaoClassificacaoFinalRastreabilidade)},
        {"codigoBarrasEtiquetaInterna", Campo(&TEtiqueta::codigoBarrasEtiquetaInterna)},
        {"idRecepcaoOrigem", Campo(&TEtiqueta::idRecepcaoOrigem)},
        {"idRastreioOrigem", Campo(&TEtiqueta::idRastreioOrigem)},
    };
    return campos;
}

}  // namespace

void DefinirCampo(TEtiqueta& etiqueta, const std::string& nome, const std::string& valor) {
    const auto campo = Campos().find(nome);
    if (campo == Campos().end())
        throw ErroRegistro("campo desconhecido: " + nome);
    try {
        campo->second(etiqueta, valor);
    } catch (const ErroRegistro& e) {
        // Only ErroRegistro gets the field name as a prefix; any other exception passes through as
        // it is.
        throw ErroRegistro(nome + ": " + e.what());
    }
}

TEtiqueta LerRegistro(const std::string& texto) {
    // Starts from a default TEtiqueta, so a field the record never names keeps its default.
    TEtiqueta etiqueta;
    std::stringstream linhas(texto);
    int numero = 0;
    for (std::string linha; std::getline(linhas, linha);) {
        // Counts every line, blank and comment lines included, so the number in a message matches
        // the file.
        ++numero;
        // Trimmed before the '#' test, so an indented comment is skipped as well.
        linha = Trim(linha);
        if (linha.empty() || linha[0] == '#')
            continue;
        // Split at the first '=', so a value may itself contain '='.
        const size_t igual = linha.find('=');
        try {
            if (igual == std::string::npos)
                throw ErroRegistro("esperado nome = valor");
            // A name that appears twice takes the value of its later line.
            DefinirCampo(etiqueta, Trim(linha.substr(0, igual)), Trim(linha.substr(igual + 1)));
        } catch (const ErroRegistro& e) {
            // For example, "linha 7: qtdPC: inteiro inválido: \"2.5\"".
            throw ErroRegistro("linha " + std::to_string(numero) + ": " + e.what());
        }
    }
    return etiqueta;
}

}  // namespace pa::ferramenta
