// Text at the device boundaries (8-bit Latin-1 there, UTF-8 inside), its case and blanks, and
// Delphi's Copy.
#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace pa {

std::string Latin1ToUtf8(std::string_view latin1);
// A device's 8-bit text (a controller's record, whatever link brought it) as UTF-8: Latin-1, and
// a NUL, which no database text holds, as "?".
std::string DeviceTextToUtf8(std::string_view latin1);
// Characters outside Latin-1 (and malformed UTF-8 bytes) become `replacement`.
std::string Utf8ToLatin1(std::string_view utf8, char replacement = '?');

// The text cut to at most `maxBytes` bytes without splitting a UTF-8 character.
std::string_view Utf8Prefix(std::string_view utf8, size_t maxBytes);

// Upper and lower case of UTF-8 text, accented Latin letters included ("ímpar" -> "ÍMPAR").
std::string UpperCase(std::string_view utf8);
std::string LowerCase(std::string_view utf8);
std::string Trim(std::string_view text);  // blanks and control characters at both ends
// `text` without the characters of `blanks` at either end.
std::string_view TrimChars(std::string_view text, std::string_view blanks);

// Delphi's Copy: `count` characters (bytes) of `text` from the 1-based `index`, fewer at its end.
// An index below 1 counts as 1; a count below 1, or an index past the end, gives nothing.
std::string_view Copy(std::string_view text, long long index,
                      long long count = std::numeric_limits<long long>::max());

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

// A byte that continues a UTF-8 sequence (10xxxxxx) and so cannot begin a character.
bool IsUtf8Continuation(char c);

}  // namespace pa
