/*
 * Checks number formatting and parsing under a FormatSettings. FormatFloat is tested with picture
 * strings and FloatToStr in a general format of up to 15 significant digits, while TryStrToFloat
 * and TryStrToInt read text back. Pictures, values and expected strings sit in parameterized
 * tables, each row printed through its operator<< when it fails. kBrazil supplies comma decimals
 * and dot grouping and kDotDecimal the reverse, and a write-then-read loop ties FloatToStr to
 * TryStrToFloat under both.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

namespace pa {
namespace {

const FormatSettings kBrazil{};  // decimal ',', thousands '.'
// Swaps kBrazil's separators: '.' for decimals and ',' for thousands.
const FormatSettings kDotDecimal{'.', ',', '/', ':', "dd/mm/yyyy", "hh:nn:ss"};

struct PictureCase {
    const char* picture;
    double value;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const PictureCase& c) {
    return os << "'" << c.picture << "' " << c.value;
}

class FormatFloatTest : public testing::TestWithParam<PictureCase> {};

// Each row formats with kBrazil, so ',' in the output is the decimal separator and '.' the
// grouping one.
TEST_P(FormatFloatTest, FormatsWithBrazilianSettings) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatFloat(c.picture, c.value, kBrazil), c.expected)
        << "picture " << c.picture << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    testing::Values(
        // the pictures the station uses
        PictureCase{"00000000", 12, "00000012"}, PictureCase{"00000000", 123456789, "123456789"},
        PictureCase{"000", 7, "007"}, PictureCase{"000", 1234, "1234"},
        PictureCase{",0.000;-,0.000", 1234.5, "1.234,500"},
        PictureCase{",0.000;-,0.000", -1234.5, "-1.234,500"},
        PictureCase{",0.000;-,0.000", 0, "0,000"},
        PictureCase{"#,##0.00", 1234567.891, "1.234.567,89"}, PictureCase{"#,##0.00", 0, "0,00"},
        PictureCase{"#,##0.00", -1234.5, "-1.234,50"}, PictureCase{"0.000 Kg", 1.5, "1,500 Kg"},
        PictureCase{"#####0.00", 0.5, "0,50"},
        // rounding half away from zero, on the decimal digits
        PictureCase{"0", 2.5, "3"}, PictureCase{"0", -2.5, "-3"}, PictureCase{"0", 0.5, "1"},
        PictureCase{"0", 0.4999, "0"}, PictureCase{"0.00", 1.005, "1,01"},
        PictureCase{"0.0", 0.05, "0,1"}, PictureCase{"#,##0.00", 999.995, "1.000,00"},
        PictureCase{"0.00", 9.999, "10,00"},
        // a value that rounds to zero shows no sign
        PictureCase{"0.00", -0.001, "0,00"},
        // sections: positive;negative;zero, the negative one without a sign
        PictureCase{"0.00;(0.00);'zero'", 5, "5,00"},
        PictureCase{"0.00;(0.00);'zero'", -5, "(5,00)"},
        PictureCase{"0.00;(0.00);'zero'", 0, "zero"},
        PictureCase{"0.00;(0.00);'zero'", -0.001, "zero"}, PictureCase{"0;;", -5, "-5"},
        PictureCase{"0;;", 0, "0"},
        // grouping of large numbers
        PictureCase{"#,##0", 1e15, "1.000.000.000.000.000"},
        PictureCase{"#,##0", 1234567890123, "1.234.567.890.123"}, PictureCase{"#,##0", 999, "999"},
        PictureCase{"#,##0", 1000, "1.000"}, PictureCase{",000000", 5, "000.005"},
        // literal text, quoted or not
        PictureCase{"'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
        PictureCase{"'R$ '#,##0.00", -1234.5, "-R$ 1.234,50"}, PictureCase{"\"0.#;\"0", 7, "0.#;7"},
        PictureCase{"00-00", 123456, "1234-56"}, PictureCase{"Lote 000", 42, "Lote 042"},
        // optional digits
        PictureCase{"#.##", 1, "1"}, PictureCase{"#.##", 0.5, ",5"},
        PictureCase{"0.##", 1.25, "1,25"}, PictureCase{"0.0#", 1.2, "1,2"},
        PictureCase{"0.0#", 1.234, "1,23"}, PictureCase{"#", 0, ""},
        PictureCase{".00", 12.5, "12,50"},
        // beyond what a picture holds: the general format
        PictureCase{"0", 1e20, "1E20"}, PictureCase{"", 1.5, "1,5"}));

TEST(FormatFloat, UsesTheSettingsSeparators) {
    // The picture's ',' and '.' mark positions and are replaced in the output by whatever the
    // settings hold.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, kDotDecimal), "1,234.50");
    FormatSettings custom;
    custom.decimalSeparator = '|';
    custom.thousandSeparator = '_';
    EXPECT_EQ(FormatFloat(",0.000", 1234567.5, custom), "1_234_567|500");
}

TEST(FormatFloat, NonFiniteValuesGiveText) {
    // Non-finite values ignore the picture; these calls rely on the settings argument's default.
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FormatFloat(",0.000;-,0.000", -std::numeric_limits<double>::infinity()), "-INF");
}

struct FloatTextCase {
    double value;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const FloatTextCase& c) {
    return os << c.value;
}

class FloatToStrTest : public testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatToStrTest, GeneralFormat) {
    EXPECT_EQ(FloatToStr(GetParam().value, kBrazil), GetParam().expected);
}

// Shows up to 15 significant digits, then switches to exponent form: 123456789012345 stays plain
// while 1e15, needing 16, becomes 1E15, and small values switch after 0,0001. Exponents carry no
// '+' and no leading zeros, trailing zeros are dropped, and -0.0 prints as 0. 0.1 + 0.2 shows 0,3
// because the 15-digit rounding hides its binary error.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    testing::Values(FloatTextCase{0, "0"}, FloatTextCase{-0.0, "0"}, FloatTextCase{1.5, "1,5"},
                    FloatTextCase{-1.5, "-1,5"}, FloatTextCase{100, "100"},
                    FloatTextCase{0.1 + 0.2, "0,3"}, FloatTextCase{1.0 / 3, "0,333333333333333"},
                    FloatTextCase{2.0 / 3, "0,666666666666667"},
                    FloatTextCase{1234567.125, "1234567,125"},
                    FloatTextCase{123456789012345, "123456789012345"}, FloatTextCase{1e15, "1E15"},
                    FloatTextCase{1e20, "1E20"}, FloatTextCase{-2.5e20, "-2,5E20"},
                    FloatTextCase{123456789012345678.0, "1,23456789012346E17"},
                    FloatTextCase{0.0001, "0,0001"}, FloatTextCase{0.00001, "1E-5"},
                    FloatTextCase{1.5e-7, "1,5E-7"},
                    FloatTextCase{5e-324, "4,94065645841247E-324"}));

TEST(FloatToStr, NonFiniteValuesGiveText) {
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatToStr, ReadsBackToTheSameValue) {
    // Each value has at most 15 significant digits, so its text reads back as the identical
    // double.
    for (double v : {1.5, -0.1, 3.14159265358979, 1e20, 1.5e-7, 123456789.125, 0.0001, -7.0}) {
        for (const auto* fs : {&kBrazil, &kDotDecimal}) {
            const std::string text = FloatToStr(v, *fs);
            auto back = TryStrToFloat(text, *fs);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_EQ(*back, v) << text;
        }
    }
}

struct ParseCase {
    const char* text;
    std::optional<double> expected;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    return os << "'" << c.text << "'";
}

class TryStrToFloatTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TryStrToFloatTest, ReadsWithCommaDecimal) {
    EXPECT_EQ(TryStrToFloat(GetParam().text, kBrazil), GetParam().expected)
        << "text '" << GetParam().text << "'";
}

// Only the settings' decimal separator is read, and only once. A thousands separator, inner
// blanks, doubled signs, a bare exponent, overflow to infinity and NaN, infinity or hex spellings
// all fail. Blanks around the number and a missing integer or fraction part are accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryStrToFloatTest,
    testing::Values(ParseCase{"1,5", 1.5}, ParseCase{"1.5", std::nullopt},
                    ParseCase{" -2,25 ", -2.25}, ParseCase{"+3", 3.0}, ParseCase{"1,5E3", 1500.0},
                    ParseCase{"1e-2", 0.01}, ParseCase{"2E+2", 200.0}, ParseCase{",5", 0.5},
                    ParseCase{"5,", 5.0}, ParseCase{"007", 7.0}, ParseCase{"", std::nullopt},
                    ParseCase{"  ", std::nullopt}, ParseCase{",", std::nullopt},
                    ParseCase{"-", std::nullopt}, ParseCase{"abc", std::nullopt},
                    ParseCase{"1,5x", std::nullopt}, ParseCase{"1.000,5", std::nullopt},
                    ParseCase{"1,5,0", std::nullopt}, ParseCase{"1e", std::nullopt},
                    ParseCase{"e5", std::nullopt}, ParseCase{"--1", std::nullopt},
                    ParseCase{"1 5", std::nullopt}, ParseCase{"1e999", std::nullopt},
                    ParseCase{"nan", std::nullopt}, ParseCase{"inf", std::nullopt},
                    ParseCase{"0x10", std::nullopt}));

TEST(TryStrToFloat, DotSettingsTakeDotOnly) {
    // Under dot settings the comma is rejected in turn.
    EXPECT_EQ(TryStrToFloat("1.5", kDotDecimal), 1.5);
    EXPECT_EQ(TryStrToFloat("1,5", kDotDecimal), std::nullopt);
}

struct IntCase {
    const char* text;
    std::optional<long long> expected;
};

std::ostream& operator<<(std::ostream& os, const IntCase& c) {
    return os << "'" << c.text << "'";
}

class TryStrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(TryStrToIntTest, ReadsDecimalAndHex) {
    // TryStrToInt takes no settings, since no separators are involved.
    EXPECT_EQ(TryStrToInt(GetParam().text), GetParam().expected)
        << "text '" << GetParam().text << "'";
}

// Hex comes as '$' or '0x' in either case, with any sign before the '$'. Hex may fill all 64 bits
// and wraps, so sixteen F's give -1, but a seventeenth digit fails. Decimal must fit long long
// exactly, and one past the maximum fails.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryStrToIntTest,
    testing::Values(IntCase{"12", 12}, IntCase{" -7 ", -7}, IntCase{"+3", 3}, IntCase{"007", 7},
                    IntCase{"$1F", 31}, IntCase{"$1f", 31}, IntCase{"-$10", -16},
                    IntCase{"0x1F", 31}, IntCase{"$FFFFFFFFFFFFFFFF", -1},
                    IntCase{"9223372036854775807", std::numeric_limits<long long>::max()},
                    IntCase{"-9223372036854775808", std::numeric_limits<long long>::min()},
                    IntCase{"9223372036854775808", std::nullopt},
                    IntCase{"$10000000000000000", std::nullopt}, IntCase{"1.5", std::nullopt},
                    IntCase{"1,5", std::nullopt}, IntCase{"", std::nullopt},
                    IntCase{"$", std::nullopt}, IntCase{"12a", std::nullopt},
                    IntCase{"$G", std::nullopt}, IntCase{"- 5", std::nullopt},
                    IntCase{"+-5", std::nullopt}, IntCase{"$-5", std::nullopt}));

}  // namespace
}  // namespace pa
