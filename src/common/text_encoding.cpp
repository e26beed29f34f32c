/*
 * Converts between the 8-bit Latin-1 text of devices and the UTF-8 used inside, and changes case
 * and trims text byte by byte. DecodeUtf8 checks one UTF-8 sequence at a time for Utf8ToLatin1.
 * AppendUtf8 encodes only code points up to 0xFF, which is all the Latin-1 converters pass it.
 * UpperCase and LowerCase edit a copy in place. ASCII letters and two-byte Latin-1 letters keep
 * their length, and ÿ/Ÿ swap one two-byte sequence for another, so neither call changes the text's
 * size.
 */
#include "common/text_encoding.h"

namespace pa {
namespace {

// Widens through unsigned char so that bytes from 0x80 up compare as 128..255 on platforms where
// char is signed.
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

void AppendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else {
        // Two bytes are enough because every caller passes at most 0xFF: 0xE9 gives 0xC3 (0xC0|3)
        // and then 0xA9 (0x80|0x29).
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The code point of the well-formed UTF-8 sequence at s[i], or -1; `length` is how many bytes
// it takes, or how many to skip as one malformed unit (its longest valid-looking prefix).
long DecodeUtf8(std::string_view s, size_t i, size_t& length) {
    const unsigned char lead = Byte(s[i]);
    length = 1;
    if (lead < 0x80)
        return lead;
    size_t need;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    // Keeps the lead byte's payload bits, with a mask of 0x1F, 0x0F or 0x07 for one, two or three
    // continuations. For C3 A9 this gives 3, then (3<<6)|0x29 = 0xE9.
    long codePoint = lead & (0x3F >> need);
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size())
            return -1;
        const unsigned char b = Byte(s[i + k]);
        if (k == 1 ? (b < low || b > high) : !IsUtf8Continuation(b))
            return -1;
        codePoint = (codePoint << 6) | (b & 0x3F);
        // Set only after a byte passes its test, so a cut-off sequence such as E2 82 followed by
        // 'A' is skipped as two bytes, and 'A' is decoded next.
        length = k + 1;
    }
    return codePoint;
}

// The two-byte sequences of U+00C0..U+00FF start with 0xC3; upper and lower case letters
// there differ by 0x20 in the second byte, except for the signs x (0x97) and / (0xB7).
constexpr unsigned char kLatin1Lead = 0xC3;
constexpr unsigned char kYDiaeresisLead = 0xC5, kYDiaeresisUpper = 0xB8;  // U+0178
constexpr unsigned char kYDiaeresisLower = 0xBF;                          // U+00FF after 0xC3

}  // namespace

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1)
        AppendUtf8(out, Byte(c));
    return out;
}

std::string DeviceTextToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1)
        AppendUtf8(out, c == '\0' ? '?' : Byte(c));
    return out;
}

std::string_view Utf8Prefix(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes)
        return utf8;
    // utf8[maxBytes] exists because the text is longer than maxBytes. Stepping back over
    // continuation bytes ends the cut before a lead byte: for 61 C3 A9 and 2, the result is "a".
    while (maxBytes > 0 && IsUtf8Continuation(utf8[maxBytes]))
        --maxBytes;
    return utf8.substr(0, maxBytes);
}

std::string Utf8ToLatin1(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t length;
        const long codePoint = DecodeUtf8(utf8, i, length);
        // Each malformed unit becomes one replacement, and so does each code point above 0xFF.
        out += codePoint >= 0 && codePoint <= 0xFF ? static_cast<char>(codePoint) : replacement;
        i += length;
    }
    return out;
}

std::string UpperCase(std::string_view utf8) {
    std::string out(utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char b = Byte(out[i]);
        if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 0x20);
        } else if (b == kLatin1Lead && i + 1 < out.size()) {
            const unsigned char next = Byte(out[i + 1]);
            // 0xA0..0xBE are the lower-case letters after 0xC3; 0xB7 is the division sign and is
            // skipped. For example, í (C3 AD) becomes Í (C3 8D).
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) {
                out[++i] = static_cast<char>(next - 0x20);
            } else if (next == kYDiaeresisLower) {
                out[i] = static_cast<char>(kYDiaeresisLead);
                // The upper case of ÿ lies outside the 0xC3 block, so both bytes change: C3 BF
                // becomes C5 B8.
                out[++i] = static_cast<char>(kYDiaeresisUpper);
            }
        }
    }
    return out;
}

std::string LowerCase(std::string_view utf8) {
    std::string out(utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char b = Byte(out[i]);
        if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b + 0x20);
        } else if (i + 1 < out.size()) {
            const unsigned char next = Byte(out[i + 1]);
            // The mirror of UpperCase: 0x80..0x9E except 0x97 (the multiplication sign) gain 0x20,
            // and Ÿ (C5 B8) becomes C3 BF.
            if (b == kLatin1Lead && next >= 0x80 && next <= 0x9E && next != 0x97) {
                out[++i] = static_cast<char>(next + 0x20);
            } else if (b == kYDiaeresisLead && next == kYDiaeresisUpper) {
                out[i] = static_cast<char>(kLatin1Lead);
                out[++i] = static_cast<char>(kYDiaeresisLower);
            }
        }
    }
    return out;
}

std::string Trim(std::string_view text) {
    // NUL, the control characters and the space.
    static constexpr std::string_view kBrancos(
        "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
        "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ",
        33);
    // The explicit length of 33 keeps the leading NUL, where a C-string constructor would stop.
    // Every byte up to and including the space is trimmed; bytes above 0x7F never are.
    return std::string(TrimChars(text, kBrancos));
}

std::string_view TrimChars(std::string_view text, std::string_view blanks) {
    const size_t inicio = text.find_first_not_of(blanks);
    if (inicio == std::string_view::npos)
        return {};
    // find_last_not_of cannot fail here, since at least one non-blank byte exists; an all-blank
    // text already returned empty above.
    return text.substr(inicio, text.find_last_not_of(blanks) - inicio + 1);
}

std::string_view Copy(std::string_view text, long long index, long long count) {
    if (index < 1)
        index = 1;
    // Copy("abcdef", 2, 3) gives "bcd". substr clips a count that runs past the end, so the
    // default count takes the rest. An index of 7 on six bytes gives nothing.
    if (count < 1 || static_cast<unsigned long long>(index) > text.size())
        return {};
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace pa
