// Pictures and date texts as the ERP's rows give them: any FormatFloat picture and any
// FormatDateTime format, over any number and any date of the years 1 to 9999, give a text and
// never fail; the message picture "#,##0.00" reads back as its value to the cent; and any text that
// TryStrToDateTime takes is a date-time that reads back as itself through its own text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/datetime.h"
#include "common/format_settings.h"
#include "common/number_text.h"

namespace {

constexpr double kPrimeiroDia = -693593;  // 0001-01-01
constexpr double kUltimoDia = 2958465;    // 9999-12-31

// The picture of ERROR_0022's remaining weight reads back as the value rounded to the cent.
void PesoRestante(double valor, const pa::FormatSettings& fs) {
    if (!(std::abs(valor) < 1e12))
        return;
    std::string texto = pa::FormatFloat("#,##0.00", valor, fs);
    std::erase(texto, fs.thousandSeparator);
    const auto lido = pa::TryStrToFloat(texto, fs);
    if (!lido || std::abs(*lido - valor) > 0.005 + 1e-9 * std::abs(valor))
        std::abort();
}

// A date-time's text reads back as it, to the second.
void VoltaComoEra(pa::TDateTime t, const pa::FormatSettings& fs) {
    const std::string texto = pa::FormatDateTime("dd/mm/yyyy hh:nn:ss", t, fs);
    const auto lido = pa::TryStrToDateTime(texto, fs);
    if (!lido || pa::FormatDateTime("dd/mm/yyyy hh:nn:ss", *lido, fs) != texto)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pa::FormatSettings fs;
    if (in.ConsumeBool()) {
        fs.decimalSeparator = '.';
        fs.thousandSeparator = ',';
    }
    const std::string picture = in.ConsumeRandomLengthString(64);
    const double valor = in.ConsumeBool() ? in.ConsumeFloatingPoint<double>()
                                          : in.ConsumeFloatingPointInRange(-1e7, 1e7);
    const std::string formatado = pa::FormatFloat(picture, valor, fs);
    if (formatado.size() > 400 + 8 * picture.size())
        std::abort();
    PesoRestante(valor, fs);

    const pa::TDateTime t = in.ConsumeFloatingPointInRange(kPrimeiroDia, kUltimoDia + 0.99999);
    const std::string formato = in.ConsumeRandomLengthString(64);
    const std::string data_hora = pa::FormatDateTime(formato, t, fs);
    if (data_hora.size() > 16 * (formato.size() + 1))
        std::abort();
    VoltaComoEra(t, fs);

    const std::string texto = in.ConsumeRemainingBytesAsString();
    if (const auto lido = pa::TryStrToDateTime(texto, fs)) {
        if (!(*lido >= kPrimeiroDia && *lido < kUltimoDia + 1))
            std::abort();
        pa::DecodeDateTime(*lido);
        VoltaComoEra(*lido, fs);
    }
    return 0;
}
