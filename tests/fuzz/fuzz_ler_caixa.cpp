// Any reading record, as a link delivers it (UTF-8 of the controller's 8-bit text), under either
// decimal separator and on an Asuan line or another: reading its fields never fails, and a box
// whose fields pass has a product code that is a non-zero integer, a pre-label number of one to
// ten characters that are not all zeros, a finite weight above 0 kg, and a piece count that is an
// integer (never empty or "00" on an Asuan line). A field that fails leaves its error message.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/format_settings.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "production/campos_registro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pa::formatSettings().decimalSeparator = in.ConsumeBool() ? ',' : '.';
    pa::formatSettings().thousandSeparator =
        pa::formatSettings().decimalSeparator == ',' ? '.' : ',';
    const bool asuan = in.ConsumeBool();
    pa::production::TDadosCaixa c;
    c.FRetorno = pa::DeviceTextToUtf8(in.ConsumeRemainingBytesAsString());

    pa::production::LerIdentificacao(c);
    if (c.vERRO.empty()) {
        const auto codigo = pa::TryStrToInt(c.FCodigoProduto);
        const size_t caracteres = pa::Utf8ToLatin1(c.FNumeroCaixa).size();
        if (!codigo || *codigo == 0 || std::to_string(*codigo) != c.FCodigoProduto ||
            caracteres < 1 || caracteres > 10 || c.FNumeroCaixa == "0000000000")
            std::abort();
    }
    if (pa::Utf8ToLatin1(c.FTemperatura).size() > 1 || pa::Utf8ToLatin1(c.FTipoLinha).size() > 1)
        std::abort();

    pa::production::LerPesoPecas(c, asuan);
    if (!c.vERRO.empty())
        return 0;
    if (!std::isfinite(c.Peso_Gravar) || c.Peso_Gravar <= 0 ||
        c.FPeso.find('g') != c.FPeso.rfind('g'))
        std::abort();
    if (!pa::TryStrToInt(c.FPecas) || (asuan && (c.FPecas.empty() || c.FPecas == "00")))
        std::abort();
    return 0;
}
