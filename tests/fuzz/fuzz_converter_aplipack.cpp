// Any Aplipack message, under either decimal separator: the conversion never throws; refused, it
// names the error and gives back the message itself; accepted, it is a reading record the cycle
// reads: a 9-digit product code, a 10-character pre-label, "R1", the pieces, "%", and the weight
// in grams the message gave in kilograms, ending in its one "g".
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/format_settings.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "station/link_esteira.h"

namespace {

bool Digitos(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

void RegistroDeLeitura(const std::string& mensagem, const std::string& resultado) {
    const std::string registro = pa::Utf8ToLatin1(resultado);
    if (pa::Latin1ToUtf8(registro) != resultado || registro.size() < 27)
        std::abort();
    if (!Digitos(registro.substr(0, 9)) || registro.compare(19, 2, "R1") != 0 ||
        registro[24] != '%' || registro.back() != 'g')
        std::abort();
    const std::string peso = registro.substr(25, registro.size() - 26);
    const auto gramas = pa::TryStrToFloat(peso);
    if (peso.find('g') != std::string::npos || !gramas || !std::isfinite(*gramas))
        std::abort();
    pa::FormatSettings ponto;
    ponto.decimalSeparator = '.';
    ponto.thousandSeparator = '\0';
    const auto quilos = pa::TryStrToFloat(pa::Utf8ToLatin1(mensagem).substr(20, 5), ponto);
    if (!quilos || std::abs(*gramas - *quilos * 1000) > 1e-9 * std::abs(*quilos * 1000) + 1e-9)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pa::formatSettings().decimalSeparator = in.ConsumeBool() ? ',' : '.';
    pa::formatSettings().thousandSeparator =
        pa::formatSettings().decimalSeparator == ',' ? '.' : ',';
    // What the link hands over: the controller's bytes as its 8-bit text.
    const std::string mensagem = pa::DeviceTextToUtf8(in.ConsumeRemainingBytesAsString());
    std::string vERRO;
    std::string resultado;
    try {
        resultado = pa::station::ConverterMensagemAplipack(mensagem, vERRO);
    } catch (const std::exception&) {
        std::abort();
    }
    if (!vERRO.empty()) {
        if (resultado != mensagem)
            std::abort();
    } else {
        RegistroDeLeitura(mensagem, resultado);
    }
    return 0;
}
