// Any record file of the etiqueta tool: it is read, or refused with ErroRegistro naming its line,
// never anything else; a record read holds in each integer field the very number its line gave
// (one it cannot hold is refused) and in each date field a date of the years 1 to 9999.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "tools/etiqueta/registro_etiqueta.h"

namespace {

using pa::labels::TEtiqueta;

struct Inteiro {
    const char* nome;
    int64_t (*ler)(const TEtiqueta&);
};
const Inteiro kInteiros[] = {
    {"qtdEtiquetas", [](const TEtiqueta& e) -> int64_t { return e.qtdEtiquetas; }},
    {"iteracaoEtiquetas", [](const TEtiqueta& e) -> int64_t { return e.iteracaoEtiquetas; }},
    {"qtdPC", [](const TEtiqueta& e) -> int64_t { return e.qtdPC; }},
    {"atualizaLoteAbate", [](const TEtiqueta& e) -> int64_t { return e.atualizaLoteAbate; }},
    {"banda", [](const TEtiqueta& e) -> int64_t { return e.banda; }},
};
const char* const kOutros[] = {"dataProducao", "dataValidade", "dataAbate",     "listaLoteAbate",
                               "pesoLiquido",  "validaPeso",   "codigoProduto", "PreEtiquetaID"};

// The number of a line's value, with either decimal separator.
std::optional<double> Numero(const std::string& v) {
    if (const auto n = pa::TryStrToFloat(v))
        return n;
    pa::FormatSettings ponto = pa::formatSettings();
    ponto.decimalSeparator = '.';
    return pa::TryStrToFloat(v, ponto);
}

void DataValida(pa::TDateTime t) {
    try {
        pa::DecodeDateTime(t);
    } catch (const std::invalid_argument&) {
        std::abort();
    }
}

void DataValida(const pa::Value& v) {
    if (v.kind() == pa::Value::Kind::DateTime)
        DataValida(v.asDateTime());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string texto;
    std::vector<std::pair<const Inteiro*, std::string>> inteiros;
    if (in.ConsumeBool()) {
        // Lines of known fields, which the raw text rarely names.
        for (int n = in.ConsumeIntegralInRange(1, 6); n > 0; --n) {
            std::string valor = in.ConsumeRandomLengthString(24);
            std::replace(valor.begin(), valor.end(), '\n', ' ');
            std::replace(valor.begin(), valor.end(), '\r', ' ');
            if (in.ConsumeBool()) {
                const Inteiro& campo = kInteiros[in.ConsumeIntegralInRange<size_t>(0, 4)];
                inteiros.emplace_back(&campo, pa::Trim(valor));
                texto += std::string(campo.nome) + " = " + valor + "\n";
            } else {
                texto += std::string(kOutros[in.ConsumeIntegralInRange<size_t>(0, 7)]) + " = " +
                         valor + "\n";
            }
        }
    } else {
        texto = in.ConsumeRemainingBytesAsString();
    }
    TEtiqueta e;
    try {
        e = pa::ferramenta::LerRegistro(texto);
    } catch (const pa::ferramenta::ErroRegistro&) {
        return 0;
    }
    DataValida(e.dataProducao);
    DataValida(e.dataImpressa);
    DataValida(e.dataValidade);
    DataValida(e.dataAbate);
    DataValida(e.dataCongelamento);
    // A field's last line is its value.
    for (size_t i = 0; i < inteiros.size(); ++i) {
        bool ultima = true;
        for (size_t j = i + 1; j < inteiros.size(); ++j)
            ultima = ultima && inteiros[j].first != inteiros[i].first;
        if (!ultima)
            continue;
        const auto n = Numero(inteiros[i].second);
        if (!n || static_cast<double>(inteiros[i].first->ler(e)) != *n) {
            std::fprintf(stderr, "%s = \"%s\" read as %lld\n", inteiros[i].first->nome,
                         inteiros[i].second.c_str(),
                         static_cast<long long>(inteiros[i].first->ler(e)));
            std::abort();
        }
    }
    return 0;
}
