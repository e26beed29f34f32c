// Any bytes as the text of a reading record's fields: a device's 8-bit text survives its trip
// through the program's UTF-8 unchanged, so a field keeps its character positions; any UTF-8 comes
// back as one Latin-1 byte a character; and a number the link writes (a weight in grams, a product
// code) reads back as itself under either decimal separator.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/format_settings.h"
#include "common/number_text.h"
#include "common/text_encoding.h"

namespace {

size_t Caracteres(const std::string& utf8) {
    size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pa::FormatSettings fs;
    fs.decimalSeparator = in.ConsumeBool() ? ',' : '.';
    fs.thousandSeparator = fs.decimalSeparator == ',' ? '.' : ',';

    // Short of the largest doubles, whose 15-digit text rounds up past the range.
    const double valor = in.ConsumeFloatingPointInRange(-1e307, 1e307);
    {
        const auto lido = pa::TryStrToFloat(pa::FloatToStr(valor, fs), fs);
        if (!lido || std::abs(*lido - valor) > 1e-14 * std::abs(valor))
            std::abort();
    }
    const long long inteiro = in.ConsumeIntegral<long long>();
    if (pa::TryStrToInt(std::to_string(inteiro)) != inteiro)
        std::abort();

    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const std::string utf8 = pa::Latin1ToUtf8(bytes);
    if (pa::Utf8ToLatin1(utf8) != bytes || Caracteres(utf8) != bytes.size())
        std::abort();
    const std::string latin1 = pa::Utf8ToLatin1(bytes);
    if (pa::Latin1ToUtf8(latin1) == bytes && latin1.size() != Caracteres(bytes))
        std::abort();
    if (const auto n = pa::TryStrToInt(bytes))
        if (const auto f = pa::TryStrToFloat(bytes, fs); f && *f != static_cast<double>(*n))
            std::abort();
    return 0;
}
