/*
 * These tests check the text helpers: Latin-1 to UTF-8 conversion and back, device text, cutting
 * UTF-8 to a byte limit, letter case, trimming, Copy counted from one, and the UTF-8
 * continuation-byte test. Parameterized suites take small structs with their own operator<<, so a
 * failing case prints readable text.
 */
#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace pa {
namespace {

TEST(Latin1, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Latin1ToUtf8(all);
    // Worked numbers: the 128 bytes below 0x80 stay one byte each and the other 128 take two each,
    // so 128 + 256 = 384.
    EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
    EXPECT_EQ(Utf8ToLatin1(utf8), all);
}

TEST(Latin1, ControllerMessageConverts) {
    EXPECT_EQ(Latin1ToUtf8("200: Transa\xE7\xE3o OK"), "200: Transação OK");
    EXPECT_EQ(Utf8ToLatin1("200: Transação OK"), "200: Transa\xE7\xE3o OK");
    EXPECT_EQ(Latin1ToUtf8("\xA0\xFF"), "\u00A0ÿ");
}

TEST(DeviceText, IsLatin1WithNulAsAQuestionMark) {
    // The length constructor keeps the embedded NUL, which comes back as '?'.
    EXPECT_EQ(DeviceTextToUtf8(std::string("12\0\xe7\xe3o g", 8)), "12?\xc3\xa7\xc3\xa3o g");
    EXPECT_EQ(DeviceTextToUtf8(std::string("\0\0", 2)), "??");
    EXPECT_EQ(DeviceTextToUtf8(""), "");
}

TEST(Utf8Prefix, CutsAtMostThatManyBytesNeverInsideACharacter) {
    EXPECT_EQ(Utf8Prefix("abc", 5), "abc");
    EXPECT_EQ(Utf8Prefix("abc", 2), "ab");
    // The second character takes two bytes, so a limit of 2 would split it and only "a" is kept.
    EXPECT_EQ(Utf8Prefix("a\xc3\xa9", 2), "a");
    EXPECT_EQ(Utf8Prefix("a\xc3\xa9", 3), "a\xc3\xa9");
    // A three-byte character under a two-byte limit leaves nothing.
    EXPECT_EQ(Utf8Prefix("\xe2\x82\xac", 2), "");
}

struct ReplaceCase {
    const char* utf8;
    const char* latin1;
};

// Lets gtest print the case as text when a parameter fails.
std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) {
    return os << "'" << c.latin1 << "'";
}

class Utf8ToLatin1Test : public testing::TestWithParam<ReplaceCase> {};

TEST_P(Utf8ToLatin1Test, ReplacesWhatLatin1CannotHold) {
    EXPECT_EQ(Utf8ToLatin1(GetParam().utf8), GetParam().latin1);
}

// A truncated sequence gives a single replacement in all. Each byte of an overlong, surrogate or
// out-of-range form, and each stray byte, gets its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToLatin1Test,
    testing::Values(ReplaceCase{"R$ 5 €", "R$ 5 ?"},           // outside Latin-1
                    ReplaceCase{"日本", "??"},                 // three-byte characters
                    ReplaceCase{"a\xF0\x9F\x98\x80z", "a?z"},  // four-byte character
                    ReplaceCase{"\xC3", "?"},                  // truncated at the end
                    ReplaceCase{"a\xC3(", "a?("},              // lead byte without continuation
                    ReplaceCase{"\xE2\x82x", "?x"},            // truncated, one replacement
                    ReplaceCase{"\x80\xBF", "??"},             // stray continuation bytes
                    ReplaceCase{"\xC0\xAF", "??"},             // overlong '/'
                    ReplaceCase{"\xE0\x80\xAF", "???"},        // overlong three-byte form
                    ReplaceCase{"\xED\xA0\x80", "???"},        // surrogate
                    ReplaceCase{"\xF4\x90\x80\x80", "????"},   // above U+10FFFF
                    ReplaceCase{"\xFF\xFEok", "??ok"}));

TEST(Utf8ToLatin1, UsesTheGivenReplacement) {
    EXPECT_EQ(Utf8ToLatin1("x€y", '_'), "x_y");
}

struct CaseCase {
    const char* lower;
    const char* upper;
};

std::ostream& operator<<(std::ostream& os, const CaseCase& c) {
    return os << "'" << c.lower << "'";
}

class LetterCaseTest : public testing::TestWithParam<CaseCase> {};

// Each pair is checked in both directions.
TEST_P(LetterCaseTest, UpperAndLowerAreInverse) {
    EXPECT_EQ(UpperCase(GetParam().lower), GetParam().upper);
    EXPECT_EQ(LowerCase(GetParam().upper), GetParam().lower);
}

INSTANTIATE_TEST_SUITE_P(Texts, LetterCaseTest,
                         testing::Values(CaseCase{"ímpar", "ÍMPAR"}, CaseCase{"ação", "AÇÃO"},
                                         CaseCase{"pêssego à água", "PÊSSEGO À ÁGUA"},
                                         CaseCase{"über ñandú øre þ", "ÜBER ÑANDÚ ØRE Þ"},
                                         CaseCase{"ÿ", "Ÿ"},
                                         CaseCase{"caixa 12 - ok", "CAIXA 12 - OK"},
                                         CaseCase{"", ""}));

// Each text must come back unchanged from both calls, malformed bytes included.
TEST(LetterCase, LeavesOtherTextIntact) {
    // Sharp s, the multiplication and division signs, micro sign, other scripts, bad bytes.
    for (const char* text : {"ß", "×÷", "µ", "日本", "Ωω", "\xC3", "\xFF\xC3(", "123 !?"}) {
        EXPECT_EQ(UpperCase(text), text) << text;
        EXPECT_EQ(LowerCase(text), text) << text;
    }
    // In mixed text only the letters that have a case pair change, and everything around them
    // stays as is.
    EXPECT_EQ(UpperCase("日本a€b"), "日本A€B");
    EXPECT_EQ(LowerCase("Ωω ÇA"), "Ωω ça");
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(Trim("  a b \r\n"), "a b");
    EXPECT_EQ(Trim("\t\x01x\x1f"), "x");
    EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(Trim(" ção "), "ção");
    EXPECT_EQ(Trim("a  b"), "a  b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // Only single bytes that are blanks or controls are removed. A multibyte no-break space stays
    // as text.
    EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break space is text
}

// Only the characters in the given set are removed. An empty set removes nothing.
TEST(TrimChars, RemovesOnlyTheGivenCharactersAtBothEnds) {
    const struct {
        const char* texto;
        const char* brancos;
        const char* esperado;
    } casos[] = {
        {" \tA B\t ", " \t", "A B"},
        {"\r x \r", " ", "\r x \r"},
        {"\r x \r", " \r", "x"},
        {"   ", " ", ""},
        {"", " ", ""},
        {"x", "", "x"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TrimChars(c.texto, c.brancos), c.esperado) << c.texto;
}

// Delphi's Copy, the one the cycle, the conveyor link and the scale frames all cut with.
TEST(Copy, CountsFromOneAndClampsAsDelphiDoes) {
    // The largest long long stands for "to the end". Worked case: an index of 0 or below counts as
    // 1, so {-4, 2} gives "ab". An index past the end, or a count of 0 or less, gives "". {5, 9}
    // is cut to "ef".
    constexpr long long kAteOFim = std::numeric_limits<long long>::max();
    const struct {
        long long indice, quantos;
        const char* esperado;
    } casos[] = {
        {1, 3, "abc"},        {3, 2, "cd"},  {5, 9, "ef"}, {6, 1, "f"}, {7, 1, ""},
        {0, 2, "ab"},         {-4, 2, "ab"}, {2, 0, ""},   {2, -1, ""}, {1, kAteOFim, "abcdef"},
        {4, kAteOFim, "def"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Copy("abcdef", c.indice, c.quantos), c.esperado)
            << "Copy(\"abcdef\", " << c.indice << ", " << c.quantos << ")";
    // Without a count, Copy takes the rest of the text.
    EXPECT_EQ(Copy("abcdef", 3), "cdef");
    EXPECT_EQ(Copy("", 1, 1), "");
}

// Continuation bytes lie from 0x80 to 0xBF. The loops check both edges and the bytes just outside
// them.
TEST(IsUtf8Continuation, OnlyTheBytesThatContinueASequence) {
    const std::string e = "é";  // C3 A9
    EXPECT_FALSE(IsUtf8Continuation(e[0]));
    EXPECT_TRUE(IsUtf8Continuation(e[1]));
    for (const char c : {'a', '\x7f', '\xc0', '\xff'})
        EXPECT_FALSE(IsUtf8Continuation(c)) << int(static_cast<unsigned char>(c));
    for (const char c : {'\x80', '\xbf'})
        EXPECT_TRUE(IsUtf8Continuation(c)) << int(static_cast<unsigned char>(c));
}

}  // namespace
}  // namespace pa
