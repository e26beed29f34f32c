#include "labels/codigo_gs1.h"

#include <zint.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "common/settings.h"
#include "common/text_encoding.h"
#include "labels/parametros_etiqueta.h"

namespace pa::labels {
namespace {

struct ElementoGs1 {
    std::string ai;
    std::string dados;
};

constexpr char kGS = '\x1D';  // the FNC1 between two elements
constexpr size_t kMaximoGs1128 = 48;

enum class Verificacao { Nenhuma, DigitoVerificador, Data, DataHora };

// One application identifier: its data's length (`minimo` equal to `maximo` when fixed), digits
// only or the GS1 character set, and the check its data gets. `numerico` is how many leading
// characters must be digits (all of them when it equals `maximo`).
struct DefinicaoAi {
    std::string ai;
    size_t minimo;
    size_t maximo;
    size_t numerico;
    Verificacao verificacao = Verificacao::Nenhuma;
};

// The AIs a plant's cartons and pallets carry: identification, dates, lot and serial, weights
// and measures, counts, amounts, order and location numbers, origin and processing, the
// company's internal ones.
const std::vector<DefinicaoAi>& Tabela() {
    static const std::vector<DefinicaoAi> tabela = [] {
        std::vector<DefinicaoAi> t;
        auto fixo = [&](const std::string& ai, size_t n, Verificacao v = Verificacao::Nenhuma) {
            t.push_back({ai, n, n, n, v});
        };
        auto numerico = [&](const std::string& ai, size_t minimo, size_t maximo) {
            t.push_back({ai, minimo, maximo, maximo});
        };
        auto texto = [&](const std::string& ai, size_t maximo, size_t prefixoNumerico = 0) {
            t.push_back({ai, std::max<size_t>(1, prefixoNumerico + 1), maximo, prefixoNumerico});
        };
        fixo("00", 18, Verificacao::DigitoVerificador);
        fixo("01", 14, Verificacao::DigitoVerificador);
        fixo("02", 14, Verificacao::DigitoVerificador);
        texto("10", 20);
        for (const char* ai : {"11", "12", "13", "15", "16", "17"})
            fixo(ai, 6, Verificacao::Data);
        fixo("20", 2);
        texto("21", 20);
        texto("22", 20);
        for (const char* ai : {"240", "241", "250", "251", "400", "401", "403"})
            texto(ai, 30);
        numerico("30", 1, 8);
        // Weights and measures: the fourth digit is the decimal point's place, 0 to 5.
        for (int grupo : {310, 311, 312, 313, 314, 315, 316, 320, 321, 322, 323, 324, 325, 326,
                          327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 340, 341, 342,
                          343, 344, 345, 346, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356,
                          357, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369})
            for (int casas = 0; casas <= 5; ++casas)
                fixo(std::to_string(grupo) + std::to_string(casas), 6);
        numerico("37", 1, 8);
        for (int casas = 0; casas <= 9; ++casas) {
            const std::string n = std::to_string(casas);
            numerico("390" + n, 1, 15);
            numerico("391" + n, 4, 18);  // ISO currency code, then the amount
            numerico("392" + n, 1, 15);
            numerico("393" + n, 4, 18);
        }
        fixo("402", 17, Verificacao::DigitoVerificador);
        for (int ai = 410; ai <= 417; ++ai)
            fixo(std::to_string(ai), 13, Verificacao::DigitoVerificador);
        texto("420", 20);
        texto("421", 12, 3);  // ISO country code, then the postal code
        fixo("422", 3);
        numerico("423", 4, 15);
        fixo("424", 3);
        numerico("425", 4, 15);
        fixo("426", 3);
        fixo("7001", 13);
        texto("7002", 30);
        fixo("7003", 10, Verificacao::DataHora);
        for (int ai = 7030; ai <= 7039; ++ai)
            texto(std::to_string(ai), 30, 3);  // ISO country code, then the approval number
        fixo("8005", 6);
        texto("90", 30);
        for (int ai = 91; ai <= 99; ++ai)
            texto(std::to_string(ai), 90);
        return t;
    }();
    return tabela;
}

const DefinicaoAi* Definicao(std::string_view ai) {
    for (const DefinicaoAi& d : Tabela())
        if (d.ai == ai)
            return &d;
    return nullptr;
}

// The AIs whose length every reader knows, so that no FNC1 follows their data.
bool ComprimentoPredefinido(std::string_view ai) {
    static constexpr std::string_view kPrefixos[] = {"00", "01", "02", "03", "04", "11", "12", "13",
                                                     "14", "15", "16", "17", "18", "19", "20", "31",
                                                     "32", "33", "34", "35", "36", "41"};
    for (std::string_view p : kPrefixos)
        if (ai.substr(0, 2) == p)
            return true;
    return false;
}

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

bool SoDigitos(std::string_view s) {
    for (char c : s)
        if (!Digito(c))
            return false;
    return true;
}

// GS1's character set 82.
bool CaractereGs1(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || Digito(c) ||
           std::string_view("!\"%&'()*+,-./:;<=>?_").find(c) != std::string_view::npos;
}

int DigitoEsperado(std::string_view numero) {
    int soma = 0;
    int peso = 3;
    for (size_t i = numero.size() - 1; i-- > 0;) {
        soma += (numero[i] - '0') * peso;
        peso = 4 - peso;
    }
    return (10 - soma % 10) % 10;
}

int Numero(std::string_view s, size_t inicio) {
    return (s[inicio] - '0') * 10 + (s[inicio + 1] - '0');
}

// YYMMDD, day 00 standing for the month as a whole.
bool DataExiste(std::string_view s, bool diaZero) {
    const int ano = Numero(s, 0), mes = Numero(s, 2), dia = Numero(s, 4);
    static constexpr int kDias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return false;
    const int dias = mes == 2 && ano % 4 != 0 ? 28 : kDias[mes - 1];
    return dia <= dias && (dia > 0 || diaZero);
}

std::string Citado(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::optional<std::string> ProblemaElemento(const ElementoGs1& e) {
    const std::string nome = "AI (" + e.ai + ")";
    const DefinicaoAi* d = Definicao(e.ai);
    if (!d)
        return nome + " desconhecido";
    const std::string_view dados = e.dados;
    if (d->minimo == d->maximo && dados.size() != d->maximo)
        return nome + " com " + std::to_string(dados.size()) + " caractere(s) em " + Citado(dados) +
               ", deve ter " + std::to_string(d->maximo);
    if (dados.size() < d->minimo)
        return nome + " sem dados suficientes em " + Citado(dados);
    if (dados.size() > d->maximo)
        return nome + " com " + std::to_string(dados.size()) + " caracteres, acima do máximo de " +
               std::to_string(d->maximo);
    if (!SoDigitos(dados.substr(0, d->numerico)))
        return nome + " aceita apenas dígitos" +
               (d->numerico < d->maximo ? " nos " + std::to_string(d->numerico) + " primeiros"
                                        : "") +
               ": " + Citado(dados);
    for (char c : dados)
        if (!CaractereGs1(c))
            return nome + " com caractere não permitido em " + Citado(dados);
    switch (d->verificacao) {
        case Verificacao::Nenhuma:
            break;
        case Verificacao::DigitoVerificador:
            if (const int esperado = DigitoEsperado(dados); dados.back() - '0' != esperado)
                return nome + " com dígito verificador errado em " + Citado(dados) +
                       ": o certo é " + std::to_string(esperado);
            break;
        case Verificacao::Data:
            if (!DataExiste(dados, true))
                return nome + " com data inexistente " + Citado(dados) + " (AAMMDD)";
            break;
        case Verificacao::DataHora:
            if (!DataExiste(dados, false) || Numero(dados, 6) > 23 || Numero(dados, 8) > 59)
                return nome + " com data e hora inexistentes " + Citado(dados) + " (AAMMDDHHMM)";
            break;
    }
    return std::nullopt;
}

// The encoder's verdict on elements these checks passed.
std::optional<std::string> ProblemaCodificacao(const std::vector<ElementoGs1>& elementos) {
    std::string entrada;
    for (const ElementoGs1& e : elementos)
        entrada += "[" + e.ai + "]" + e.dados;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> simbolo(ZBarcode_Create(),
                                                                           &ZBarcode_Delete);
    if (!simbolo)
        throw std::bad_alloc();
    simbolo->symbology = BARCODE_GS1_128;
    simbolo->input_mode = GS1_MODE;
    simbolo->warn_level = WARN_FAIL_ALL;  // what the standard does not allow is refused
    if (ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(entrada.data()),
                        static_cast<int>(entrada.size())) == 0)
        return std::nullopt;
    return "dados recusados pelo codificador GS1-128 (" + std::string(simbolo->errtxt) + ")";
}

// What is wrong with the elements, in the operator's words naming the AI; nothing when they are
// sound.
std::optional<std::string> ProblemaElementosGs1(const std::vector<ElementoGs1>& elementos) {
    if (elementos.empty())
        return std::string("nenhum AI nos dados");
    size_t caracteres = 0;  // the AIs, their data and the FNC1s between them
    std::string alemDoLimite;
    for (size_t i = 0; i < elementos.size(); ++i) {
        if (auto problema = ProblemaElemento(elementos[i]))
            return problema;
        const bool separador = i + 1 < elementos.size() && !ComprimentoPredefinido(elementos[i].ai);
        caracteres += elementos[i].ai.size() + elementos[i].dados.size() + (separador ? 1 : 0);
        if (caracteres > kMaximoGs1128 && alemDoLimite.empty())
            alemDoLimite = elementos[i].ai;
    }
    if (!alemDoLimite.empty())
        return "dados com " + std::to_string(caracteres) + " caracteres, acima do limite de " +
               std::to_string(kMaximoGs1128) + " do GS1-128 a partir do AI (" + alemDoLimite + ")";
    return ProblemaCodificacao(elementos);
}

// The elements of data in parentheses, "(01)...(10)...".
std::optional<std::string> ElementosEntreParenteses(std::string_view s,
                                                    std::vector<ElementoGs1>& elementos) {
    if (s.empty() || s.front() != '(')
        return "dados sem AI entre parênteses no início: " + Citado(s);
    while (!s.empty()) {
        const size_t fecha = s.find(')');
        if (fecha == std::string_view::npos)
            return "AI sem o parêntese de fechamento em " + Citado(s);
        ElementoGs1 e{std::string(s.substr(1, fecha - 1)), {}};
        const size_t proximo = std::min(s.find('(', fecha), s.size());
        // An FNC1 written between two elements is the printer's to place in this mode.
        e.dados = std::string(TrimChars(s.substr(fecha + 1, proximo - fecha - 1), {&kGS, 1}));
        if (e.ai.empty() || !SoDigitos(e.ai))
            return "AI (" + e.ai + ") desconhecido";
        elementos.push_back(std::move(e));
        s.remove_prefix(proximo);
    }
    return std::nullopt;
}

// The elements of data as the symbol carries it: each AI read by the table, the data of a fixed
// length taken as long as it is, any other up to the next FNC1 (or the end).
std::optional<std::string> ElementosSeguidos(std::string_view s,
                                             std::vector<ElementoGs1>& elementos) {
    if (s.empty())
        return std::string("dados vazios depois do FNC1");
    while (!s.empty()) {
        const DefinicaoAi* d = nullptr;
        for (size_t n = 2; n <= 4 && !d; ++n)
            d = n <= s.size() ? Definicao(s.substr(0, n)) : nullptr;
        if (!d)
            return "AI desconhecido no início de " + Citado(s.substr(0, s.find(kGS)));
        s.remove_prefix(d->ai.size());
        const bool fixo = d->minimo == d->maximo;
        const size_t fim = fixo ? std::min(d->maximo, s.size()) : std::min(s.find(kGS), s.size());
        elementos.push_back({d->ai, std::string(s.substr(0, fim))});
        s.remove_prefix(fim);
        if (!s.empty() && s.front() == kGS)
            s.remove_prefix(1);
        else if (!s.empty() && !ComprimentoPredefinido(d->ai))
            return "AI (" + d->ai + ") sem o FNC1 (>8) depois dos seus dados";
    }
    return std::nullopt;
}

// The ^FH escapes of the data replaced by the characters they stand for.
std::string SemEscapes(std::string_view dados, std::optional<char> indicador) {
    if (!indicador)
        return std::string(dados);
    std::string r;
    for (size_t i = 0; i < dados.size(); ++i) {
        const int alto = i + 2 < dados.size() ? HexDigitValue(dados[i + 1]) : -1;
        const int baixo = i + 2 < dados.size() ? HexDigitValue(dados[i + 2]) : -1;
        if (dados[i] == *indicador && alto >= 0 && baixo >= 0) {
            r += static_cast<char>(alto * 16 + baixo);
            i += 2;
        } else {
            r += dados[i];
        }
    }
    return r;
}

struct DadosCode128 {
    std::string texto;  // FNC1 as GS, start codes and code set changes left out
    bool comecaComFnc1 = false;
};

// Code 128 field data with the printer's invocation codes (">8" FNC1, ">9" ">:" ">;" start
// codes, ">5" ">6" ">7" code set changes, "><" the character ">") read.
std::optional<std::string> LerCode128(std::string_view dados, DadosCode128& r) {
    bool inicio = true;
    for (size_t i = 0; i < dados.size(); ++i) {
        if (dados[i] != '>') {
            r.texto += dados[i];
            inicio = false;
            continue;
        }
        const char codigo = i + 1 < dados.size() ? dados[++i] : '\0';
        if (codigo == '8') {
            if (inicio)
                r.comecaComFnc1 = true;
            else
                r.texto += kGS;
            inicio = false;
        } else if (codigo == '<') {
            r.texto += '>';
            inicio = false;
        } else if (std::string_view("9:;567").find(codigo) == std::string_view::npos ||
                   codigo == '\0') {
            return "código de controle \">" + std::string(1, codigo) + "\" não reconhecido";
        }
    }
    return std::nullopt;
}

// One field of the label as the scan below collects it.
struct CampoZpl {
    std::string origem;  // its ^FO (or ^FT) with the parameters
    bool code128 = false;
    bool modoUccEan = false;
    bool digitoUcc = false;  // the printer adds a Mod 10 check digit to the data (^BC's e)
    std::optional<char> indicadorHex;
    std::optional<std::string> dados;
};

std::optional<std::string> ProblemaCampo(const CampoZpl& campo) {
    if (!campo.code128 || !campo.dados)
        return std::nullopt;
    // The printer ignores line breaks in a label's text, field data too.
    std::string dados;
    for (char c : SemEscapes(*campo.dados, campo.indicadorHex))
        if (c != '\r' && c != '\n')
            dados += c;
    DadosCode128 lido;
    std::vector<ElementoGs1> elementos;
    if (campo.modoUccEan) {
        std::string semEspacos;
        for (char c : dados)
            if (c != ' ')
                semEspacos += c;
        if (auto problema = LerCode128(semEspacos, lido))
            return problema;
        auto problema = !lido.texto.empty() && lido.texto.front() == '('
                            ? ElementosEntreParenteses(lido.texto, elementos)
                            : ElementosSeguidos(lido.texto, elementos);
        if (problema)
            return problema;
    } else {
        const auto problema = LerCode128(dados, lido);
        if (!lido.comecaComFnc1)
            return std::nullopt;  // not a GS1 symbol; what the printer makes of it is its own
        if (problema)
            return problema;
        if (campo.digitoUcc && SoDigitos(lido.texto))
            lido.texto += static_cast<char>('0' + DigitoEsperado(lido.texto + "0"));
        if (auto problema = ElementosSeguidos(lido.texto, elementos))
            return problema;
    }
    return ProblemaElementosGs1(elementos);
}

}  // namespace

void ConferirCodigosGs1(std::string_view zpl, const std::string& idLayout) {
    const std::string ligada = LowerCase(Trim(Setting("labels/check_gs1", "1")));
    if (ligada == "0" || ligada == "false" || ligada == "off" || ligada == "no")
        return;
    if (const auto problema = ProblemaCodigosGs1(zpl))
        throw ErroEtiqueta("Código de barras GS1-128 inválido no Layout Etiqueta (" + idLayout +
                           "), " + *problema + ". A etiqueta não foi impressa.");
}

std::optional<std::string> ProblemaCodigosGs1(std::string_view zpl) {
    CampoZpl campo;
    size_t i = zpl.find_first_of("^~");
    while (i != std::string_view::npos) {
        const size_t fim = zpl.find_first_of("^~", i + 1);
        const std::string_view comando = zpl.substr(i + 1, std::min<size_t>(2, zpl.size() - i - 1));
        const std::string nome = UpperCase(std::string(comando));
        const std::string_view parametros =
            zpl.substr(i + 1 + comando.size(),
                       (fim == std::string_view::npos ? zpl.size() : fim) - i - 1 - comando.size());
        if (zpl[i] == '^' && (nome == "FD" || nome == "FV")) {
            // Field data runs up to the next command of either prefix; a "~" of its own is the
            // printer's too.
            campo.dados = std::string(parametros);
        } else if (zpl[i] == '^' && nome == "FH") {
            campo.indicadorHex = parametros.empty() ? '_' : parametros.front();
        } else if (zpl[i] == '^' && (nome == "FO" || nome == "FT")) {
            campo.origem = "^" + nome + std::string(parametros);
        } else if (zpl[i] == '^' && nome.size() == 2 && nome[0] == 'B' && nome != "BY") {
            campo.code128 = nome == "BC";
            std::vector<std::string> p;
            std::string atual;
            for (char c : parametros) {
                if (c == ',') {
                    p.push_back(Trim(atual));
                    atual.clear();
                } else {
                    atual += c;
                }
            }
            p.push_back(Trim(atual));
            campo.digitoUcc = campo.code128 && p.size() > 4 && UpperCase(p[4]) == "Y";
            campo.modoUccEan = campo.code128 && p.size() > 5 && UpperCase(p[5]) == "D";
        } else if (zpl[i] == '^' && (nome == "FS" || nome == "XZ" || nome == "XA")) {
            if (auto problema = ProblemaCampo(campo))
                return "campo em " + (campo.origem.empty() ? "^FO0,0" : campo.origem) + ": " +
                       *problema;
            campo = CampoZpl{};
        }
        i = fim;
    }
    return std::nullopt;
}

}  // namespace pa::labels
