/*
 * Checks the date-time helpers, where a TDateTime holds the day count from 1899-12-30 in its
 * integer part and the time of day in its fraction. The tests move between three forms: DateParts
 * fields, the encoded double, and text. FormatDateTime, DateTimeToStr and DateToStr write that
 * text under a FormatSettings, and TryStrToDateTime reads it. Encoding is checked against fixed
 * day numbers and a decode round trip, and text is checked by parameterized tables and a
 * write-then-read loop. Now and Date are checked under several time zones set through the TZ
 * environment variable, which TimeZone restores after each one.
 */
#include "common/datetime.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace pa {
namespace {

// 2000-01-01 is day 36526; 2026 adds 26 years with 7 leap days, then 334 days to 1 December.
constexpr double kDec15th2026 = 36526 + 26 * 365 + 7 + 334 + 14;

// Default settings; the cases below show they give '/' and ':' separators and a day/month/year
// short date.
const FormatSettings kBrazil{};

// Compares every field, msec included, so a round trip fails on any millisecond drift.
bool SameParts(const DateParts& a, const DateParts& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.msec == b.msec;
}

TEST(EncodeDateTime, CountsDaysFrom1899_12_30) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    // 1900-01-01 is 2, not 1, because day 0 is 1899-12-30 and 1899-12-31 is day 1.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(2026, 12, 15), kDec15th2026);
    // Noon adds 0.5 and 06:00 adds 0.25 to the day number.
    EXPECT_EQ(EncodeDateTime({2026, 12, 15, 12, 0, 0, 0}), kDec15th2026 + 0.5);
    EXPECT_EQ(EncodeDateTime({1899, 12, 30, 6, 0, 0, 0}), 0.25);
}

TEST(EncodeDateTime, DaysBefore1899KeepTheTimeAsAPositiveFraction) {
    // The integer part is the day, the fraction's absolute value the time.
    EXPECT_EQ(EncodeDateTime({1899, 12, 29, 12, 0, 0, 0}), -1.5);
    // -2.25 is day -2 (1899-12-28) with 0.25 for 06:00, not day -3 plus 0.75 as a plain floor
    // would give.
    EXPECT_EQ(EncodeDateTime({1899, 12, 28, 6, 0, 0, 0}), -2.25);
    EXPECT_TRUE(SameParts(DecodeDateTime(-1.5), DateParts{1899, 12, 29, 12, 0, 0, 0}));
    EXPECT_TRUE(SameParts(DecodeDateTime(-2.25), DateParts{1899, 12, 28, 6, 0, 0, 0}));
    // DateOf keeps the integer part toward zero: -1.5 gives -1, which is 1899-12-29, and a
    // positive value simply drops its fraction.
    EXPECT_EQ(DateOf(-1.5), -1);
    EXPECT_EQ(DateOf(kDec15th2026 + 0.75), kDec15th2026);
}

TEST(EncodeDateTime, RoundTripsThroughDecode) {
    // Covers leap days in 2024 and 2000, the century year 1900, dates before day 0, and both ends
    // of the year range 1 to 9999, with milliseconds at 0, 1, 500 and 999.
    const DateParts cases[] = {
        {2026, 12, 15, 8, 5, 3, 45},     {2024, 2, 29, 23, 59, 59, 999}, {2000, 2, 29, 0, 0, 0, 1},
        {1900, 3, 1, 12, 0, 0, 0},       {1600, 3, 1, 1, 2, 3, 4},       {1, 1, 1, 0, 0, 0, 0},
        {9999, 12, 31, 23, 59, 59, 999}, {1850, 7, 4, 18, 30, 0, 500},
    };
    for (const auto& p : cases) {
        const TDateTime t = EncodeDateTime(p);
        const DateParts back = DecodeDateTime(t);
        EXPECT_TRUE(SameParts(back, p)) << p.year << "-" << p.month << "-" << p.day << " gave "
                                        << back.year << "-" << back.month << "-" << back.day;
    }
}

TEST(EncodeDateTime, RejectsImpossibleDatesAndTimes) {
    // Each part is range-checked: month 1 to 12, day within its month with 1900 not a leap year,
    // year 1 to 9999, hour below 24, minute and second below 60, msec below 1000, and no
    // negatives; fields left out default to zero.
    const DateParts impossible[] = {
        {2026, 2, 31},
        {2025, 2, 29},
        {1900, 2, 29},
        {2026, 13, 1},
        {2026, 0, 1},
        {2026, 4, 31},
        {0, 1, 1},
        {10000, 1, 1},
        {2026, 1, 0},
        {2026, 1, 1, 24, 0, 0, 0},
        {2026, 1, 1, 0, 60, 0, 0},
        {2026, 1, 1, 0, 0, 60, 0},
        {2026, 1, 1, 0, 0, 0, 1000},
        {2026, 1, 1, -1, 0, 0, 0},
    };
    for (const auto& p : impossible) {
        // For the same bad parts, TryEncodeDateTime answers nullopt while EncodeDateTime throws
        // invalid_argument.
        EXPECT_EQ(TryEncodeDateTime(p), std::nullopt) << p.year << "-" << p.month << "-" << p.day;
        EXPECT_THROW(EncodeDateTime(p), std::invalid_argument);
    }
    EXPECT_TRUE(TryEncodeDateTime({2024, 2, 29}).has_value());
    EXPECT_TRUE(TryEncodeDateTime({2000, 2, 29}).has_value());
}

TEST(DecodeDateTime, RoundsToTheMillisecond) {
    // 0.1 ms before the next midnight rounds up to 00:00:00.000 on 16 December, and DateOf follows
    // the same rounding instead of returning the 15th.
    const TDateTime almostMidnight = kDec15th2026 + 1 - 0.1 / 86'400'000;
    EXPECT_TRUE(SameParts(DecodeDateTime(almostMidnight), DateParts{2026, 12, 16}));
    EXPECT_EQ(DateOf(almostMidnight), kDec15th2026 + 1);
}

TEST(DecodeDateTime, RejectsValuesOutsideTheCalendar) {
    // NaN, a value far past year 9999 and one far before year 1 have no calendar date.
    EXPECT_THROW(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(DecodeDateTime(1e20), std::invalid_argument);
    EXPECT_THROW(DateOf(-1e9), std::invalid_argument);
}

struct FormatCase {
    const char* format;
    const char* expected;
};

// Lets gtest name each parameter by its format string in failure output.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << "'" << c.format << "'";
}

class FormatDateTimeTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimeTest, Formats) {
    // A day and an hour below 10, plus 45 ms, show which tokens pad with zeros.
    const TDateTime t = EncodeDateTime({2026, 12, 5, 8, 5, 3, 45});
    EXPECT_EQ(FormatDateTime(GetParam().format, t, kBrazil), GetParam().expected)
        << GetParam().format;
}

// Tokens ignore case, and single letters drop the leading zero. Text in single or double quotes is
// copied without its quotes. Letter runs with no meaning, such as ddd, and brackets pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatDateTimeTest,
    testing::Values(FormatCase{"dd/mm/yyyy hh:nn:ss", "05/12/2026 08:05:03"},
                    FormatCase{"d/m/yy h:n:s", "5/12/26 8:5:3"}, FormatCase{"zzz", "045"},
                    FormatCase{"z", "45"}, FormatCase{"yyyymmdd", "20261205"},
                    FormatCase{"DD/MM/YYYY", "05/12/2026"},
                    FormatCase{"hh:mm", "08:05"},  // m after an hour is minutes
                    FormatCase{"hh'h'mm", "08h05"}, FormatCase{"'Data:' dd", "Data: 05"},
                    FormatCase{"\"dd\" dd", "dd 05"}, FormatCase{"ddd", "ddd"},
                    FormatCase{"[dd]", "[05]"}));

TEST(FormatDateTime, UsesTheSettingsSeparators) {
    FormatSettings fs;
    fs.dateSeparator = '-';
    fs.timeSeparator = '.';
    // The '/' and ':' in a format are placeholders, replaced by the settings' dateSeparator and
    // timeSeparator.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", kDec15th2026 + 0.5, fs), "15-12-2026 12.00.00");
}

TEST(DateTimeToStr, ShowsTheTimeOnlyWhenThereIsOne) {
    // A zero fraction means midnight and leaves the time out, so day 0 prints as 30/12/1899; -1.5
    // prints the noon of the day before, and DateToStr drops the time even when there is one.
    EXPECT_EQ(DateTimeToStr(kDec15th2026, kBrazil), "15/12/2026");
    EXPECT_EQ(DateTimeToStr(kDec15th2026 + 0.5, kBrazil), "15/12/2026 12:00:00");
    EXPECT_EQ(DateTimeToStr(0, kBrazil), "30/12/1899");
    EXPECT_EQ(DateTimeToStr(-1.5, kBrazil), "29/12/1899 12:00:00");
    EXPECT_EQ(DateToStr(kDec15th2026 + 0.5, kBrazil), "15/12/2026");
}

struct ParseCase {
    const char* text;
    // nullopt means the text must be rejected.
    std::optional<DateParts> expected;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    return os << "'" << c.text << "'";
}

class TryStrToDateTimeTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TryStrToDateTimeTest, Reads) {
    const auto& c = GetParam();
    const auto t = TryStrToDateTime(c.text, kBrazil);
    ASSERT_EQ(t.has_value(), c.expected.has_value()) << "'" << c.text << "'";
    // Compares with EncodeDateTime, so the parser must produce exactly the same double.
    if (t)
        EXPECT_EQ(*t, EncodeDateTime(*c.expected)) << "'" << c.text << "'";
}

// Day and month take one or two digits and the year four here, with three or five year digits
// failing. Blanks around and between parts are allowed, and a time needs at least hours and
// minutes. Trailing text, another separator or an impossible date fails.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryStrToDateTimeTest,
    testing::Values(
        ParseCase{"15/12/2026", DateParts{2026, 12, 15}},
        ParseCase{"5/1/2026", DateParts{2026, 1, 5}},
        ParseCase{"15/12/2026 12:00", DateParts{2026, 12, 15, 12}},
        ParseCase{" 15/12/2026  8:05:03 ", DateParts{2026, 12, 15, 8, 5, 3}},
        ParseCase{"29/02/2024", DateParts{2024, 2, 29}}, ParseCase{"31/02/2026", std::nullopt},
        ParseCase{"29/02/2025", std::nullopt}, ParseCase{"15/13/2026", std::nullopt},
        ParseCase{"0/12/2026", std::nullopt}, ParseCase{"15/12/2026 24:00", std::nullopt},
        ParseCase{"15/12/2026 12:60", std::nullopt}, ParseCase{"15/12/2026 12:00:60", std::nullopt},
        ParseCase{"15/12/2026 12", std::nullopt}, ParseCase{"15/12/2026 12:", std::nullopt},
        ParseCase{"15/12/2026x", std::nullopt}, ParseCase{"15/12/2026 12:00 x", std::nullopt},
        ParseCase{"15-12-2026", std::nullopt}, ParseCase{"15/12", std::nullopt},
        ParseCase{"15/12/202", std::nullopt}, ParseCase{"15/12/20261", std::nullopt},
        ParseCase{"123/12/2026", std::nullopt}, ParseCase{"", std::nullopt},
        ParseCase{"abc", std::nullopt}));

TEST(TryStrToDateTime, TwoDigitYearsFallWithinFiftyYearsOfNow) {
    const int thisYear = DecodeDateTime(Date()).year;
    const auto t = TryStrToDateTime("01/06/" + FormatDateTime("yy", Date()), kBrazil);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(DecodeDateTime(*t).year, thisYear);
    // For 2026, soon is 36 and reads as 2036, while long_ago is (2026-60+100)%100 = 66 and reads
    // as 2066, not 1966, since two-digit years land within fifty years of now.
    const int soon = (thisYear + 10) % 100, long_ago = (thisYear - 60 + 100) % 100;
    EXPECT_EQ(DecodeDateTime(*TryStrToDateTime("1/1/" + std::to_string(soon), kBrazil)).year,
              thisYear + 10);
    EXPECT_EQ(DecodeDateTime(*TryStrToDateTime("1/1/" + std::to_string(long_ago), kBrazil)).year,
              thisYear + 40);
}

TEST(TryStrToDateTime, FollowsTheShortDateOrderAndSeparator) {
    FormatSettings iso;
    // Field order comes from shortDateFormat and the separator from dateSeparator, so the '/' text
    // no longer matches.
    iso.shortDateFormat = "yyyy-mm-dd";
    iso.dateSeparator = '-';
    EXPECT_EQ(TryStrToDateTime("2026-12-15 12:00", iso), kDec15th2026 + 0.5);
    EXPECT_EQ(TryStrToDateTime("15/12/2026", iso), std::nullopt);
}

TEST(TryStrToDateTime, ReadsWhatDateTimeToStrWrites) {
    // Includes 23:59:59 on a day before day 0, where the whole value is negative.
    for (TDateTime t : {kDec15th2026, kDec15th2026 + 0.5, EncodeDateTime({1999, 1, 2, 3, 4, 5}),
                        EncodeDateTime({1899, 12, 29, 23, 59, 59})}) {
        const std::string text = DateTimeToStr(t, kBrazil);
        const auto back = TryStrToDateTime(text, kBrazil);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_TRUE(SameParts(DecodeDateTime(*back), DecodeDateTime(t))) << text;
    }
}

// Sets the time zone for one test and puts the previous one back.
class TimeZone {
  public:
    // Saves TZ only when it is set, so the destructor knows whether to restore it or remove it;
    // tzset makes the C library reread TZ.
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Without tzset the C library would keep the test's zone for later tests.
        tzset();
    }

  private:
    // Empty when TZ was unset before the test.
    std::optional<std::string> old_;
};

TEST(Now, IsLocalTime) {
    const struct {
        const char* tz;
        int offsetHours;
    } zones[] = {{"<-03>3", -3}, {"<+09>-9", 9}, {"UTC0", 0}};
    for (const auto& z : zones) {
        TimeZone zone(z.tz);
        auto local = [&](std::time_t utc) {
            // Turns Unix seconds into local days since 1899-12-30. 25569 is 1970-01-01: 36526 for
            // 2000-01-01 minus 30 years with 7 leap days, or 10957 days.
            return static_cast<double>(utc + z.offsetHours * 3600) / 86400 + 25569;
        };
        const auto before = std::time(nullptr);
        const TDateTime now = Now();
        const TDateTime today = Date();
        const auto after = std::time(nullptr);
        EXPECT_GE(now, local(before)) << z.tz;
        // time() truncates to whole seconds, so Now may run up to one second past after.
        EXPECT_LT(now, local(after + 1)) << z.tz;
        // Either reading is accepted in case midnight passes between the two time() calls.
        EXPECT_TRUE(today == std::floor(local(before)) || today == std::floor(local(after)))
            << z.tz << " " << today;
    }
}

}  // namespace
}  // namespace pa
