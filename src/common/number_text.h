// Numbers as text: Delphi-style pictures, general float text and text-to-number with the
// process's format settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/format_settings.h"

namespace pa {

// Picture formatting: '0' digit or zero, '#' optional digit, '.' decimal point, ',' thousands
// grouping, "..."/'...' literals, other characters literal, up to three ';' sections
// (positive;negative;zero). Rounds half away from zero as the picture's decimals require.
std::string FormatFloat(std::string_view picture, double value,
                        const FormatSettings& fs = formatSettings());

// General float text: shortest form with up to 15 significant digits, the settings' decimal
// separator, exponent form ("1,5E20") only where plain digits would exceed 15 digits.
std::string FloatToStr(double value, const FormatSettings& fs = formatSettings());

// Reads an optionally signed number with the settings' decimal separator (and an exponent);
// blanks around it are allowed. nullopt when the text is not a number.
std::optional<double> TryStrToFloat(std::string_view text,
                                    const FormatSettings& fs = formatSettings());
std::optional<long long> TryStrToInt(std::string_view text);

}  // namespace pa
