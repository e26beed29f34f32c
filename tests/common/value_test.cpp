/*
 * These tests check Value, which keeps a kind for each value (Int, Int64, Double, DateTime, text,
 * bytes) along with separate empty and null states. Conversions between kinds use the format
 * settings the tests expect: a comma as the decimal separator and day/month/year dates. A text
 * that does not convert throws ConversionError.
 */
#include "common/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pa {
namespace {

TEST(Value, EmptyAndNullAreDifferent) {
    // A default Value is empty, while Value::null() is null. Both read as "", 0 and false.
    const Value empty, null = Value::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_TRUE(empty.isNullOrEmpty() && null.isNullOrEmpty());
    EXPECT_FALSE(empty == null);
    EXPECT_FALSE(Value(0).isNullOrEmpty());
    for (const Value& v : {empty, null}) {
        EXPECT_EQ(v.asText(), "");
        EXPECT_EQ(v.asDouble(), 0.0);
        EXPECT_EQ(v.asInt(), 0);
        EXPECT_FALSE(v.asBool());
    }
}

TEST(Value, TextReadsNumbersWithTheFormatSettings) {
    // The comma is the decimal separator, so "1.5" throws. Blanks around the number are accepted.
    EXPECT_EQ(Value("1,5").asDouble(), 1.5);
    EXPECT_EQ(Value(" -2,25 ").asDouble(), -2.25);
    EXPECT_THROW(Value("1.5").asDouble(), ConversionError);
    EXPECT_THROW(Value("abc").asDouble(), ConversionError);
    EXPECT_THROW(Value("").asInt(), ConversionError);
    EXPECT_EQ(Value("12").asInt(), 12);
    // A '$' prefix reads hex: 0x1F = 31.
    EXPECT_EQ(Value("$1F").asInt(), 31);
    EXPECT_EQ(Value("9223372036854775807").asInt(), std::numeric_limits<int64_t>::max());
}

TEST(Value, NumbersAndDatesBecomeTextWithTheFormatSettings) {
    EXPECT_EQ(Value(1.5).asText(), "1,5");
    // Large doubles are written in exponent form.
    EXPECT_EQ(Value(1e20).asText(), "1E20");
    EXPECT_EQ(Value(int64_t{-42}).asText(), "-42");
    EXPECT_EQ(Value(true).asText(), "True");
    EXPECT_EQ(Value::dateTime(EncodeDateTime({2026, 12, 15, 12})).asText(), "15/12/2026 12:00:00");
    EXPECT_EQ(Value::dateTime(EncodeDate(2026, 12, 15)).asText(), "15/12/2026");
    EXPECT_EQ(Value("15/12/2026 12:00").asDateTime(), EncodeDateTime({2026, 12, 15, 12}));
    EXPECT_THROW(Value("31/02/2026").asDateTime(), ConversionError);
}

// Ties go to the even neighbor: 2.5 gives 2 and 3.5 gives 4. 1e15 + 0.5 is held exactly, so it
// rounds down to the even 1e15.
TEST(Value, AsIntRoundsHalfToEven) {
    const struct {
        double value;
        int64_t expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                 {1.5, 2}, {2.4, 2}, {2.6, 3},   {-2.6, -3}, {1e15 + 0.5, 1000000000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.value).asInt(), c.expected) << c.value;
    EXPECT_EQ(Value("2,5").asInt(), 2);
    EXPECT_EQ(Value("3,5").asInt(), 4);
}

// 9223372036854775808.0 is 2^63, one above the largest int64, so it throws. -2^63 fits exactly.
TEST(Value, AsIntRejectsNumbersThatDoNotFit) {
    for (double v : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e19, -1e19, 9223372036854775808.0})
        EXPECT_THROW(Value(v).asInt(), ConversionError) << v;
    EXPECT_EQ(Value(-9223372036854775808.0).asInt(), std::numeric_limits<int64_t>::min());
}

TEST(Value, KeepsKindsApart) {
    EXPECT_EQ(Value(5).kind(), Value::Kind::Int);
    // A long long literal becomes Int64, while a plain int stays Int.
    EXPECT_EQ(Value(5LL).kind(), Value::Kind::Int64);
    EXPECT_EQ(Value(int64_t{5}).kind(), Value::Kind::Int64);
    EXPECT_EQ(Value(5.0).kind(), Value::Kind::Double);
    EXPECT_EQ(Value::dateTime(5.0).kind(), Value::Kind::DateTime);
    // Equality compares kinds as well as values, so 5 and 5.0 are not equal.
    EXPECT_FALSE(Value(5) == Value(5.0));
    EXPECT_TRUE(Value("a") == Value(std::string("a")));
    EXPECT_FALSE(Value("a") == Value::bytes("a"));
    // Bools count as numbers. Text holding digits does not.
    EXPECT_TRUE(Value(5).isNumber() && Value(true).isNumber());
    EXPECT_FALSE(Value("5").isNumber());
}

TEST(Value, BoolsReadTheirNames) {
    // Names match without regard to case, and "1" or "0" are accepted too.
    EXPECT_TRUE(Value("True").asBool());
    EXPECT_TRUE(Value("TRUE").asBool());
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_TRUE(Value("1").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_THROW(Value("talvez").asBool(), ConversionError);
}

TEST(Value, BytesAreReadAsIs) {
    const std::string raw("\x00\xFF", 2);
    EXPECT_EQ(Value::bytes(raw).asBytes(), raw);
    EXPECT_EQ(Value("abc").asBytes(), "abc");
    // Text reads as its bytes, but a number does not convert to bytes.
    EXPECT_THROW(Value(1).asBytes(), ConversionError);
}

}  // namespace
}  // namespace pa
