/*
 * Turns doubles into text and text into numbers. Both formatters first turn the absolute value
 * into a Decimal of at most 15 significant digits through to_chars, then read its digits by power
 * of ten with DigitAt. FormatFloat picks a picture section by sign and zero, scans it into a
 * Layout, rounds the Decimal to the layout's decimals and walks the section again, emitting
 * digits, separators and literals. TryStrToFloat rewrites the text with '.' before from_chars, and
 * TryStrToInt reads decimal or hexadecimal.
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/text_encoding.h"

namespace pa {
namespace {

// A finite double as decimal digits: |value| = 0.d1d2d3... x 10^exponent. No trailing zeros in
// `digits`; zero has no digits.
struct Decimal {
    std::string digits;
    // Example: 123.45 has digits 12345 and exponent 3, and 0.005 has 5 and -2; a positive exponent
    // is the count of integer digits.
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};

constexpr int kPrecision = 15;
// Beyond this many integer digits a picture gives way to the general format.
constexpr int kMaxPictureIntegerDigits = 18;

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Example: 1234.5 prints as 1.23450000000000e+03, giving digits 123450000000000 and exponent 3 + 1
// = 4, then 12345 once the zeros go. The sign is dropped; callers add it.
Decimal ToDecimal(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             kPrecision - 1);
    std::string_view text(buf, res.ptr - buf);  // "d.dddddddddddddde+XX"
    Decimal d;
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    int exp10 = 0;
    auto exponent = text.substr(e + 1);
    if (exponent.front() == '+')
        exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), exp10);
    d.exponent = exp10 + 1;
    StripTrailingZeros(d);
    return d;
}

// Rounds half away from zero to `decimals` places after the point.
void RoundTo(Decimal& d, int decimals) {
    if (d.isZero())
        return;
    // keep is how many leading digits remain. Example: 9.96 to 1 decimal has digits 996, exponent
    // 1 and keep 2; the dropped 6 rounds 99 up, the carry makes 100 with exponent 2, and stripping
    // leaves 1 with exponent 2, that is 10.
    long keep = static_cast<long>(d.exponent) + decimals;
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < static_cast<long>(d.digits.size())) {
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            long i = keep - 1;
            while (i >= 0 && d.digits[i] == '9')
                d.digits[i--] = '0';
            if (i >= 0) {
                ++d.digits[i];
            } else {
                // Also reached with keep 0: 0.006 to 2 decimals has digits 6 and exponent -2, and
                // becomes digits 1 with exponent -1, that is 0.01.
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    StripTrailingZeros(d);
}

// The digit at `power` (10^power) of the decimal, '0' where it has none.
char DigitAt(const Decimal& d, int power) {
    long index = static_cast<long>(d.exponent) - 1 - power;
    if (index < 0 || index >= static_cast<long>(d.digits.size()))
        return '0';
    return d.digits[index];
}

std::string NonFiniteText(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// --- pictures ------------------------------------------------------------------------------

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Splits a picture at ';' outside quoted literals.
std::vector<std::string_view> SplitSections(std::string_view picture) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    // A ';' inside a quoted literal does not split, and an unclosed quote runs to the end. There
    // is always at least one section.
    char quote = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == ';') {
            sections.push_back(picture.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(picture.substr(start));
    return sections;
}

// What a section asks for: digit places before and after the point, which are forced.
struct Layout {
    int integerPlaces = 0;
    int decimalPlaces = 0;
    int firstForced = std::numeric_limits<int>::max();  // placeholder index of the first '0'
    int minDecimals = 0;
    bool grouping = false;
};

Layout ScanSection(std::string_view section) {
    Layout layout;
    // Example: "#,##0.0#" has 6 placeholders, the point after the 4th and '0' at indexes 3 and 4,
    // giving integerPlaces 4, decimalPlaces 2, firstForced 3, minDecimals 1 and grouping on.
    int placeholders = 0, lastForced = 0, pointAt = -1;
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        switch (c) {
            case '"':
            case '\'':
                quote = c;
                break;
            case '0':
                layout.firstForced = std::min(layout.firstForced, placeholders);
                lastForced = ++placeholders;
                break;
            case '#':
                ++placeholders;
                break;
            case '.':
                if (pointAt < 0)
                    pointAt = placeholders;
                break;
            case ',':
                if (pointAt < 0)
                    layout.grouping = true;
                break;
            default:
                break;
        }
    }
    layout.integerPlaces = pointAt < 0 ? placeholders : pointAt;
    layout.decimalPlaces = placeholders - layout.integerPlaces;
    layout.minDecimals = std::max(0, lastForced - layout.integerPlaces);
    return layout;
}

std::string ApplySection(std::string_view section, const Layout& layout, const Decimal& d,
                         const FormatSettings& fs) {
    std::string out;
    const int integerDigits = std::max(d.exponent, 0);
    int significantDecimals = 0;
    // significantDecimals ends at the last non-zero digit within the picture's places, so '#'
    // decimals show no trailing zeros.
    for (int j = 0; j < layout.decimalPlaces; ++j)
        if (DigitAt(d, -1 - j) != '0')
            significantDecimals = j + 1;

    auto putInteger = [&](char digit, int power) {
        out += digit;
        // Example: 1234567 gets a separator after the digits at powers 6 and 3, giving 1.234.567
        // with the default settings.
        if (layout.grouping && power > 0 && power % 3 == 0)
            out += fs.thousandSeparator;
    };
    int placeholder = 0;
    bool pointSeen = false, pointPending = false;
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                out += c;
            }
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
        } else if (c == '0' || c == '#') {
            // Example: "0.00" with 123.456 rounds to 123.46; the first placeholder puts 1 and 2
            // ahead of itself, then 3, and the decimals follow as 123,46.
            if (placeholder == 0)  // digits the picture has no place for go in front
                for (int p = integerDigits - 1; p >= layout.integerPlaces; --p)
                    putInteger(DigitAt(d, p), p);
            if (placeholder < layout.integerPlaces) {
                int power = layout.integerPlaces - 1 - placeholder;
                // An integer placeholder prints when the value has a digit there or it lies at or
                // after the first '0': "##0" gives 7 for 7, and "000" gives 007.
                if (power < integerDigits || placeholder >= layout.firstForced)
                    putInteger(DigitAt(d, power), power);
            } else {
                int j = placeholder - layout.integerPlaces;
                if (j < significantDecimals || j < layout.minDecimals) {
                    // The separator waits for the first decimal digit, so "0.##" gives 3 for 3,
                    // with no bare separator.
                    if (pointPending)
                        out += fs.decimalSeparator;
                    pointPending = false;
                    out += DigitAt(d, -1 - j);
                }
            }
            ++placeholder;
        } else if (c == '.') {
            if (!pointSeen)
                pointPending = true;
            pointSeen = true;
        } else if (c != ',') {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value, const FormatSettings& fs) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    auto sections = SplitSections(picture);
    if (picture.empty())
        return FloatToStr(value, fs);
    auto sectionOr0 = [&](size_t i) {
        // A missing or empty section falls back to the first, so "0.0;;" shows zero through the
        // first section.
        return i < sections.size() && !sections[i].empty() ? sections[i] : sections[0];
    };
    const bool negative = value < 0;
    std::string_view section = sectionOr0(value == 0 ? 2 : negative ? 1 : 0);
    Layout layout = ScanSection(section);
    Decimal d = ToDecimal(value);
    RoundTo(d, layout.decimalPlaces);
    // More than 18 integer digits fall back to the general format, e.g. 1e20 prints as 1E20.
    if (d.exponent > kMaxPictureIntegerDigits)
        return FloatToStr(value, fs);
    if (d.isZero() && value != 0) {  // rounded away: it is shown as zero, without a sign
        // Example: -0.001 with "0.00" gives 0,00 through the zero section, not -0,00.
        section = sectionOr0(2);
        layout = ScanSection(section);
        return ApplySection(section, layout, d, fs);
    }
    std::string text = ApplySection(section, layout, d, fs);
    // A minus is added only when the first section is used; comparing data pointers tells whether
    // the fallback picked it, so "0;(0)" gives (5) for -5.
    if (negative && section.data() == sections[0].data())
        text.insert(text.begin(), '-');
    return text;
}

std::string FloatToStr(double value, const FormatSettings& fs) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    Decimal d = ToDecimal(value);
    if (d.isZero())
        return "0";
    std::string out = value < 0 ? "-" : "";
    // Example: 1.5e20 has digits 15 and exponent 21, giving 1,5E20; 0.00001 (exponent -4) gives
    // 1E-5, while 0.0001 (exponent -3) stays plain as 0,0001.
    if (d.exponent > kPrecision || d.exponent < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += fs.decimalSeparator;
            out.append(d.digits, 1);
        }
        out += 'E';
        out += std::to_string(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out += '0';
        out += fs.decimalSeparator;
        out.append(-d.exponent, '0');
        out += d.digits;
        return out;
    }
    // DigitAt pads with zeros, so 1200 (digits 12, exponent 4) prints all four integer digits, and
    // 12.5 continues with ,5.
    for (int p = d.exponent - 1; p >= 0; --p)
        out += DigitAt(d, p);
    if (static_cast<int>(d.digits.size()) > d.exponent) {
        out += fs.decimalSeparator;
        out.append(d.digits, d.exponent);
    }
    return out;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view s) {
    return TrimChars(s, " \t");
}

}  // namespace

std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& fs) {
    text = TrimBlanks(text);
    // Rewritten with '.' so that the reading does not depend on the C locale.
    std::string plain;
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            plain += text[i++];
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == fs.decimalSeparator) {
        plain += '.';
        ++i;
        mantissaDigits += digits();
    }
    // Needs at least one digit on either side of the separator: 5, ,5 and 5, are read, but a lone
    // separator is not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        if (digits() == 0)
            return std::nullopt;
    }
    // Anything left over fails the whole text, so with the default settings 1.234,5 is rejected at
    // its '.' rather than read as 1.
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

std::optional<long long> TryStrToInt(std::string_view text) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // After the sign comes '$' or 0x/0X for hexadecimal, else decimal; a second sign fails,
    // because from_chars on an unsigned type takes none.
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    unsigned long long magnitude = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Empty digits, as in "-" or "$", and a magnitude wider than 64 bits both fail here.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // Hexadecimal is a bit pattern ($FFFFFFFFFFFFFFFF is -1); decimal must fit.
    if (base == 10 && magnitude > kMax + (negative ? 1 : 0))
        return std::nullopt;
    // Negation wraps as unsigned and the cast back is modulo 2^64, so -9223372036854775808 reads
    // as the minimum and -$1 reads as -1.
    return static_cast<long long>(negative ? 0ULL - magnitude : magnitude);
}

}  // namespace pa
