/*
 * Converts between day-count doubles and the ERP's Oracle-style text for dates and numbers.
 * TokenizeDateMask splits a date mask into field tokens and literals, and FormatOracleDate and
 * ParseOracleDate both walk those tokens in order. FormatOracleNumber rounds through RoundNumber
 * first, then lays the digits into the mask from right to left. OracleNumberText and
 * ParseOracleNumber deal only with plain decimal text. No function keeps state between calls.
 */
#include "erp/oracle_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/datetime.h"

namespace erp {

namespace {

enum class Tok { Yyyy, Yy, Mm, Dd, Hh24, Hh12, Mi, Ss, Literal };

struct Token {
    Tok kind;
    std::string text;  // the literal's text
};

// Only s is uppercased, so word must already be uppercase. A word that runs past the end of s
// gives false.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[at + i])) != word[i])
            return false;
    return true;
}

std::vector<Token> TokenizeDateMask(std::string_view mask) {
    // Longer words are tried first, so YYYY is not read as YY twice and HH24 is not read as HH
    // plus a literal "24". A bare HH means HH12.
    static const std::pair<std::string_view, Tok> kWords[] = {
        {"YYYY", Tok::Yyyy}, {"HH24", Tok::Hh24}, {"HH12", Tok::Hh12},
        {"YY", Tok::Yy},     {"MM", Tok::Mm},     {"DD", Tok::Dd},
        {"HH", Tok::Hh12},   {"MI", Tok::Mi},     {"SS", Tok::Ss}};
    std::vector<Token> out;
    for (size_t i = 0; i < mask.size();) {
        // A double-quoted run becomes one literal without its quotes, and an unclosed quote takes
        // the rest of the mask. For example, 'DD"de"MM' gives Dd, "de", Mm.
        if (mask[i] == '"') {
            const auto end = mask.find('"', i + 1);
            const auto stop = end == std::string_view::npos ? mask.size() : end;
            out.push_back({Tok::Literal, std::string(mask.substr(i + 1, stop - i - 1))});
            i = stop == mask.size() ? stop : stop + 1;
            continue;
        }
        bool matched = false;
        for (const auto& [word, kind] : kWords) {
            if (StartsWithNoCase(mask, i, word)) {
                out.push_back({kind, {}});
                i += word.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out.push_back({Tok::Literal, std::string(1, mask[i++])});
    }
    return out;
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Starting parts for ParseOracleDate: whatever Date() decodes to, with the day set to 1, so a mask
// without DD yields the 1st.
pa::DateParts Today() {
    pa::DateParts p = pa::DecodeDateTime(pa::Date());
    p.day = 1;
    return p;
}

}  // namespace

// For example, '999.99' has no date field and gives false, while 'DD/MM' gives true.
bool IsDateMask(std::string_view mask) {
    for (const auto& t : TokenizeDateMask(mask))
        if (t.kind != Tok::Literal)
            return true;
    return false;
}

std::string FormatOracleDate(double days, std::string_view mask) {
    // Whole seconds, as Oracle's DATE keeps them.
    const pa::DateParts p = pa::DecodeDateTime(std::round(days * 86400.0) / 86400.0);
    std::string out;
    for (const auto& t : TokenizeDateMask(mask)) {
        switch (t.kind) {
            case Tok::Yyyy: {
                char b[8];
                std::snprintf(b, sizeof b, "%04d", p.year);
                out += b;
                break;
            }
            case Tok::Yy:
                out += TwoDigits(p.year % 100);
                break;
            case Tok::Mm:
                out += TwoDigits(p.month);
                break;
            case Tok::Dd:
                out += TwoDigits(p.day);
                break;
            case Tok::Hh24:
                out += TwoDigits(p.hour);
                break;
            case Tok::Hh12:
                // Hour 0 shows as 12 and hour 13 as 01. No AM/PM token exists, so the half of the
                // day is not shown.
                out += TwoDigits(p.hour % 12 == 0 ? 12 : p.hour % 12);
                break;
            case Tok::Mi:
                out += TwoDigits(p.minute);
                break;
            case Tok::Ss:
                out += TwoDigits(p.second);
                break;
            case Tok::Literal:
                out += t.text;
                break;
        }
    }
    return out;
}

std::optional<double> ParseOracleDate(std::string_view text, std::string_view mask) {
    // Each field reads at most its width in digits after skipping blanks. So '1/2/2024' under
    // DD/MM/YYYY reads day 1 and month 2, and the missing time stays 00:00:00.
    pa::DateParts p = Today();
    p.hour = p.minute = p.second = p.msec = 0;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    // Reads no digits at all as a failure. No range check happens here.
    auto number = [&](size_t maxDigits) -> std::optional<int> {
        skipBlanks();
        size_t n = 0;
        int v = 0;
        while (i < text.size() && n < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text[i]))) {
            v = v * 10 + (text[i++] - '0');
            ++n;
        }
        if (n == 0)
            return std::nullopt;
        return v;
    };
    for (const auto& t : TokenizeDateMask(mask)) {
        skipBlanks();
        if (i >= text.size())
            break;  // the rest of the mask keeps its defaults
        std::optional<int> v;
        switch (t.kind) {
            case Tok::Yyyy:
                if (!(v = number(4)))
                    return std::nullopt;
                p.year = *v;
                break;
            case Tok::Yy:
                if (!(v = number(2)))
                    return std::nullopt;
                // YY always lands in 2000–2099: '99' gives 2099.
                p.year = 2000 + *v;
                break;
            case Tok::Mm:
                if (!(v = number(2)))
                    return std::nullopt;
                p.month = *v;
                break;
            case Tok::Dd:
                if (!(v = number(2)))
                    return std::nullopt;
                p.day = *v;
                break;
            case Tok::Hh24:
            case Tok::Hh12:
                if (!(v = number(2)))
                    return std::nullopt;
                p.hour = *v;
                break;
            case Tok::Mi:
                if (!(v = number(2)))
                    return std::nullopt;
                p.minute = *v;
                break;
            case Tok::Ss:
                if (!(v = number(2)))
                    return std::nullopt;
                p.second = *v;
                break;
            case Tok::Literal:
                // Any punctuation stands for any other; blanks were skipped.
                for (char c : t.text) {
                    if (std::isspace(static_cast<unsigned char>(c)))
                        continue;
                    // '01.02.2024' matches DD/MM/YYYY, but '0102' fails at the literal because a
                    // digit stands where the '/' should be.
                    if (i >= text.size() || std::isalnum(static_cast<unsigned char>(text[i])))
                        return std::nullopt;
                    ++i;
                }
                break;
        }
    }
    skipBlanks();
    // Text left over fails the parse. For example, '01/02/2024' under 'DD/MM' stops at the second
    // '/' and gives nullopt.
    if (i != text.size())
        return std::nullopt;
    return pa::TryEncodeDateTime(p);
}

// Picks the mask by the first separator. A '-' before any '/' means ISO order, where a 'T' may
// stand between date and time; anything else is read day first. So '2024-03-05T08:30' and
// '05/03/2024' are both 5 March 2024, at 08:30 and midnight.
std::optional<double> ParseOracleDate(std::string_view text) {
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    if (dash != std::string_view::npos && (slash == std::string_view::npos || dash < slash)) {
        std::string iso(text);
        if (const auto t = iso.find('T'); t != std::string::npos)
            iso[t] = ' ';
        return ParseOracleDate(iso, "YYYY-MM-DD HH24:MI:SS");
    }
    return ParseOracleDate(text, "DD/MM/YYYY HH24:MI:SS");
}

// '9' and '0' are digit slots, and '.' or D marks the point. The output carries one extra leading
// slot for the sign. For example, 1234.5 under '9G999D99' gives ' 1,234.50'.
std::string FormatOracleNumber(double value, std::string_view mask) {
    bool fillMode = false;
    if (StartsWithNoCase(mask, 0, "FM")) {
        fillMode = true;
        mask.remove_prefix(2);
    }
    // Split the mask at its decimal point.
    size_t point = std::string_view::npos;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i] == '.' || mask[i] == 'D' || mask[i] == 'd') {
            point = i;
            break;
        }
    const std::string_view intMask = mask.substr(0, point);
    const std::string_view fracMask =
        point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);
    int intDigits = 0, fracDigits = 0;
    size_t firstZero = std::string_view::npos;
    for (size_t i = 0; i < intMask.size(); ++i) {
        if (intMask[i] == '9' || intMask[i] == '0') {
            ++intDigits;
            if (intMask[i] == '0' && firstZero == std::string_view::npos)
                firstZero = i;
        }
    }
    for (char c : fracMask)
        if (c == '9' || c == '0')
            ++fracDigits;

    const double rounded = RoundNumber(std::fabs(value), fracDigits);
    char buf[400];
    // The precision is fracDigits, so fracPart has exactly one character per fractional slot, and
    // the final loop indexes it by that count.
    std::snprintf(buf, sizeof buf, "%.*f", fracDigits, rounded);
    std::string digits(buf);
    const auto dot = digits.find('.');
    std::string intPart = digits.substr(0, dot);
    const std::string fracPart = dot == std::string::npos ? "" : digits.substr(dot + 1);
    if (intPart == "0")
        intPart.clear();  // a leading zero only where the mask asks for one
    // The sign follows the rounded value, so -0.004 under '0.00' prints ' 0.00' with no minus.
    const bool negative = value < 0 && rounded != 0;

    std::string out;
    // For example, 12345 under '999' gives ' ###', or '###' with FM.
    if (static_cast<int>(intPart.size()) > intDigits) {
        // Does not fit: every digit position shows '#'.
        out = " ";
        for (char c : mask)
            out += (c == '9' || c == '0') ? '#' : (c == 'D' || c == 'd') ? '.' : c;
        return fillMode ? out.substr(1) : out;
    }
    // Integer part, right to left through the mask.
    std::string intOut;
    int remaining = static_cast<int>(intPart.size());
    bool signPlaced = false;
    auto placeSign = [&] {
        if (!signPlaced) {
            intOut.insert(intOut.begin(), negative ? '-' : ' ');
            signPlaced = true;
        }
    };
    for (size_t k = intMask.size(); k-- > 0;) {
        const char c = intMask[k];
        // Empty slots from the first '0' rightwards print '0' instead of blank. So 0.5 under
        // '990.00' gives '   0.50'.
        const bool forcedZero = firstZero != std::string_view::npos && k >= firstZero;
        if (c == '9' || c == '0') {
            if (remaining > 0) {
                intOut.insert(intOut.begin(), intPart[--remaining]);
            } else if (forcedZero) {
                intOut.insert(intOut.begin(), '0');
            } else {
                placeSign();
                intOut.insert(intOut.begin(), ' ');
            }
        } else if (c == ',' || c == 'G' || c == 'g') {
            // A separator prints only with digits still to place or a forced zero to its left;
            // otherwise it becomes blank. The sign takes the first blank slot, so -5 under
            // '9G999D99' gives '    -5.00'.
            const bool digitsLeft =
                remaining > 0 || (firstZero != std::string_view::npos && k > firstZero);
            if (digitsLeft) {
                intOut.insert(intOut.begin(), ',');
            } else {
                placeSign();
                intOut.insert(intOut.begin(), ' ');
            }
        } else {
            intOut.insert(intOut.begin(), c);
        }
    }
    placeSign();
    out = intOut;
    if (point != std::string_view::npos) {
        out += '.';
        size_t f = 0;
        for (char c : fracMask)
            out += (c == '9' || c == '0') ? fracPart[f++] : c;
    }
    // FM drops the leading blanks, for example ' 1,234.50' becomes '1,234.50'.
    if (fillMode) {
        const auto b = out.find_first_not_of(' ');
        out = b == std::string::npos ? std::string() : out.substr(b);
    }
    return out;
}

// Uses the smallest %g precision that reads back as the same double: 0.1 needs precision 1.
std::string OracleNumberText(double value) {
    char buf[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    std::string s(buf);
    // Exponent form becomes ten fixed decimals with trailing zeros and a bare point cut off. So
    // 1e-05 gives '0.00001', and 1e-12 gives '0'.
    if (s.find('e') != std::string::npos) {
        // Plain decimal notation, as the ERP's numbers always read.
        std::snprintf(buf, sizeof buf, "%.10f", value);
        s = buf;
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

// Blanks are allowed around a single number. For example, ' 12.5 ' gives 12.5, and empty,
// all-blank or '12abc' give nullopt.
std::optional<double> ParseOracleNumber(std::string_view text) {
    const std::string s(text);
    const char* begin = s.c_str();
    while (std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (*begin == '\0')
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0' || !std::isfinite(v))
        return std::nullopt;
    // strtod also reads hexadecimal and "inf"; the ERP's numbers are decimal only.
    for (const char* c = begin; c < end; ++c)
        if (std::isalpha(static_cast<unsigned char>(*c)) && *c != 'e' && *c != 'E')
            return std::nullopt;
    return v;
}

// fmt must equal one of the words whole, in any case; anything else gives nullopt. The value is
// rounded to whole seconds first, so a time 0.4 s before midnight truncates as the next day.
std::optional<double> TruncOracleDate(double days, std::string_view fmt) {
    auto is = [&](std::initializer_list<std::string_view> words) {
        for (auto w : words)
            if (fmt.size() == w.size() && StartsWithNoCase(fmt, 0, w))
                return true;
        return false;
    };
    const double seconds = std::round(days * 86400.0) / 86400.0;
    pa::DateParts p = pa::DecodeDateTime(seconds);
    if (is({"DD", "DDD", "J"}))
        return pa::DateOf(seconds);
    if (is({"MM", "MON", "MONTH"}))
        return pa::EncodeDate(p.year, p.month, 1);
    if (is({"YYYY", "YEAR", "YY", "Y"}))
        return pa::EncodeDate(p.year, 1, 1);
    if (is({"HH", "HH24", "HH12"})) {
        p.minute = p.second = p.msec = 0;
        return pa::EncodeDateTime(p);
    }
    if (is({"MI"})) {
        p.second = p.msec = 0;
        return pa::EncodeDateTime(p);
    }
    return std::nullopt;
}

// Truncation goes toward zero: -2.59 at 1 decimal gives -2.5.
double TruncNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The product is cleaned of binary noise first (2.3 * 100 = 229.99999999999997).
    const double scaled = std::round(value * scale * 1e6) / 1e6;
    return std::trunc(scaled) / scale;
}

// Halves go away from zero after the cleanup, so 2.675 at 2 decimals gives 2.68 even though its
// double lies just below 2.675.
double RoundNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(value * scale * 1e6) / 1e6;
    return std::round(scaled) / scale;
}

}  // namespace erp
