/*
 * Converts between calendar dates and TDateTime, a double that counts days from 1899-12-30 with
 * the time of day in its fraction. It also formats and parses such values as text under a
 * FormatSettings. Encoding counts days relative to 1970 and shifts them by
 * kDaysFrom1970To1899_12_30; decoding first rounds to whole milliseconds through ToMsecs, then
 * splits them into a day and a time. For days before 1899-12-30 the time is subtracted rather than
 * added, so the fraction's magnitude always gives the time of day. TryStrToDateTime reads day,
 * month and year in the order of the short date format, then an optional time.
 */
#include "common/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace pa {
namespace {

constexpr long long kMsecsPerDay = 86'400'000;
constexpr long long kDaysFrom1970To1899_12_30 = -25'569;

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Years are limited to 1 through 9999, the span ToMsecs accepts.
bool IsValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

bool IsValidTime(const DateParts& p) {
    return p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0 &&
           p.second < 60 && p.msec >= 0 && p.msec < 1000;
}

// Proleptic Gregorian calendar, days relative to 1970-01-01 (H. Hinnant's algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, DateParts& p) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(era * 400 + yoe + (p.month <= 2));
}

// 0001-01-01 and the day after 9999-12-31.
constexpr double kFirstDay = -693'593, kPastLastDay = 2'958'466;

// A date-time as whole milliseconds: the day from the integer part and the time from the
// fraction's absolute value, as the ERP reads days before 1899-12-30.
long long ToMsecs(TDateTime t) {
    // The bound one day below kFirstDay admits times on the first day, which subtract from its
    // negative day count; for example, 0001-01-01 12:00 encodes as -693593.5.
    if (!(t > kFirstDay - 1 && t < kPastLastDay))
        throw std::invalid_argument("Data fora do intervalo");
    // Rounding to the nearest millisecond means a fraction within half a millisecond of midnight
    // decodes as the following midnight.
    return std::llround(t * static_cast<double>(kMsecsPerDay));
}

}  // namespace

std::optional<TDateTime> TryEncodeDateTime(const DateParts& p) {
    if (!IsValidDate(p.year, p.month, p.day) || !IsValidTime(p))
        return std::nullopt;
    const double day = static_cast<double>(
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kDaysFrom1970To1899_12_30);
    const double time =
        static_cast<double>(((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.msec) /
        static_cast<double>(kMsecsPerDay);
    // For example, 1899-12-29 06:00 gives day -1 and time 0.25, which encodes as -1.25. Decoding
    // gives ms -108000000: dividing by a day truncates to -1, and llabs of the remainder is
    // 21600000, that is 06:00.
    return day >= 0 ? day + time : day - time;
}

TDateTime EncodeDateTime(const DateParts& p) {
    if (auto t = TryEncodeDateTime(p))
        return *t;
    throw std::invalid_argument("Data ou hora inválida");
}

TDateTime EncodeDate(int year, int month, int day) {
    return EncodeDateTime(DateParts{year, month, day, 0, 0, 0, 0});
}

DateParts DecodeDateTime(TDateTime t) {
    DateParts p;
    const long long ms = ToMsecs(t);
    // Integer division truncates toward zero, giving the day the encoder put in the integer part
    // for either sign.
    CivilFromDays(ms / kMsecsPerDay + kDaysFrom1970To1899_12_30, p);
    long long time = std::llabs(ms % kMsecsPerDay);
    p.msec = static_cast<int>(time % 1000);
    time /= 1000;
    p.second = static_cast<int>(time % 60);
    time /= 60;
    p.minute = static_cast<int>(time % 60);
    p.hour = static_cast<int>(time / 60);
    return p;
}

TDateTime DateOf(TDateTime t) {
    // Truncates toward zero, dropping the time for either sign; for example, -1.25 gives -1.
    return static_cast<double>(ToMsecs(t) / kMsecsPerDay);
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // The milliseconds of the current second, kept nonnegative for instants before 1970.
    const int msec = static_cast<int>(((sinceEpoch % 1000) + 1000) % 1000);
    // A leap second (tm_sec 60) is clamped to 59 so that EncodeDateTime does not reject it.
    return EncodeDateTime(DateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), msec});
}

TDateTime Date() {
    return DateOf(Now());
}

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime t, const FormatSettings& fs) {
    const DateParts p = DecodeDateTime(t);
    std::string out;
    bool afterHour = false;  // "m" right after an hour means minutes, as in "hh:mm"
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // format.
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos)
                end = format.size();
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Letters match case-insensitively, and a run of the same letter forms one token; for
        // example, "YYyy" is a year with count 4.
        const char token = Lower(c);
        size_t count = 1;
        while (i + count < format.size() && Lower(format[i + count]) == token)
            ++count;
        switch (token) {
            case 'd':
            case 'm':
                if (count > 2) {  // day and month names are not supported: kept as written
                    out.append(format.substr(i, count));
                } else if (token == 'm' && afterHour) {
                    AppendNumber(out, p.minute, static_cast<int>(count));
                } else {
                    AppendNumber(out, token == 'd' ? p.day : p.month, static_cast<int>(count));
                }
                break;
            case 'y':
                // One or two y's give two digits and three or more give four; for example, 2024
                // with "yy" gives "24".
                if (count <= 2) {
                    AppendNumber(out, p.year % 100, 2);
                } else {
                    AppendNumber(out, p.year, 4);
                }
                break;
            case 'h':
                AppendNumber(out, p.hour, count >= 2 ? 2 : 1);
                break;
            case 'n':
                AppendNumber(out, p.minute, count >= 2 ? 2 : 1);
                break;
            case 's':
                AppendNumber(out, p.second, count >= 2 ? 2 : 1);
                break;
            case 'z':
                // Three or more z's give three digits; one or two give the plain number.
                AppendNumber(out, p.msec, count >= 3 ? 3 : 1);
                break;
            case '/':
                out.append(count, fs.dateSeparator);
                break;
            case ':':
                out.append(count, fs.timeSeparator);
                break;
            default:
                out.append(format.substr(i, count));
                break;
        }
        // Only letters reset afterHour. In "hh:mm" the ':' keeps it set, so "mm" prints minutes;
        // in "hh dd mm" the 'd' clears it, so "mm" prints the month.
        if (token >= 'a' && token <= 'z')
            afterHour = token == 'h';
        i += count;
    }
    return out;
}

std::string DateTimeToStr(TDateTime t, const FormatSettings& fs) {
    const DateParts p = DecodeDateTime(t);
    std::string out = FormatDateTime(fs.shortDateFormat, t, fs);
    // Milliseconds alone do not count as a time; the time is appended only when the hour, minute
    // or second is nonzero.
    if (p.hour != 0 || p.minute != 0 || p.second != 0) {
        out += ' ';
        out += FormatDateTime(fs.longTimeFormat, t, fs);
    }
    return out;
}

std::string DateToStr(TDateTime t, const FormatSettings& fs) {
    return FormatDateTime(fs.shortDateFormat, t, fs);
}

namespace {

// Reads numbers and separators off the front of a text.
struct Scanner {
    std::string_view text;
    size_t pos = 0;

    bool atEnd() const { return pos == text.size(); }
    bool skip(char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool skipBlanks() {
        size_t start = pos;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        return pos > start;
    }
    // A number of `minDigits` to `maxDigits` digits; `digits` says how many were read.
    std::optional<int> number(int minDigits, int maxDigits, int* digits = nullptr) {
        // Fails when fewer than minDigits digits are read or when another digit follows the last
        // one taken; for example, "123" with maxDigits 2 is rejected rather than split.
        int value = 0, n = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && n < maxDigits) {
            value = value * 10 + (text[pos++] - '0');
            ++n;
        }
        if (n < minDigits || (pos < text.size() && text[pos] >= '0' && text[pos] <= '9'))
            return std::nullopt;
        if (digits)
            *digits = n;
        return value;
    }
};

// Where day, month and year stand in the short date format: "dd/mm/yyyy" gives "dmy".
std::string DateOrder(std::string_view shortDateFormat) {
    std::string order;
    for (char c : shortDateFormat) {
        char l = Lower(c);
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos)
            order += l;
    }
    // A format missing any of the three letters falls back to day, month, year.
    return order.size() == 3 ? order : "dmy";
}

// A two-digit year within fifty years of the current one.
int WidenYear(int twoDigitYear) {
    // The result lies in [pivot, pivot + 99]. With a pivot of 1974, 80 gives 1980 and 10 gives
    // 1910, which is below the pivot and so becomes 2010.
    const int pivot = DecodeDateTime(Date()).year - 50;
    int year = pivot / 100 * 100 + twoDigitYear;
    if (year < pivot)
        year += 100;
    return year;
}

}  // namespace

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const FormatSettings& fs) {
    Scanner in{text};
    // Leading blanks are skipped; trailing ones are skipped only after a date, before the time
    // check.
    in.skipBlanks();
    DateParts p;
    const std::string order = DateOrder(fs.shortDateFormat);
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && !in.skip(fs.dateSeparator))
            return std::nullopt;
        int digits = 0;
        auto n = in.number(1, order[k] == 'y' ? 4 : 2, &digits);
        if (!n)
            return std::nullopt;
        if (order[k] == 'd')
            p.day = *n;
        if (order[k] == 'm')
            p.month = *n;
        if (order[k] == 'y') {
            // A year of one or three digits is rejected, as is a year of four digits that is
            // preceded by other text.
            if (digits != 2 && digits != 4)
                return std::nullopt;
            p.year = digits == 2 ? WidenYear(*n) : *n;
        }
    }
    // A time is read only after at least one blank. Seconds are optional and milliseconds are
    // never read.
    if (in.skipBlanks() && !in.atEnd()) {
        auto hour = in.number(1, 2);
        if (!hour || !in.skip(fs.timeSeparator))
            return std::nullopt;
        auto minute = in.number(1, 2);
        if (!minute)
            return std::nullopt;
        p.hour = *hour;
        p.minute = *minute;
        if (in.skip(fs.timeSeparator)) {
            auto second = in.number(1, 2);
            if (!second)
                return std::nullopt;
            p.second = *second;
        }
        in.skipBlanks();
    }
    // Any leftover text, including trailing blanks after a date alone, makes the parse fail.
    if (!in.atEnd())
        return std::nullopt;
    // Range checks are left to TryEncodeDateTime, so day 31 in month 2 returns nullopt there.
    return TryEncodeDateTime(p);
}

}  // namespace pa
