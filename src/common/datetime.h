// Date-times as the ERP stores them: days since 1899-12-30, the time of day as the fraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/format_settings.h"

namespace pa {

using TDateTime = double;

struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};

// Encoding an impossible date or time (31/02, 24:00) throws std::invalid_argument; decoding a
// value outside the years 1 to 9999 (or not a number) throws it too.
TDateTime EncodeDateTime(const DateParts& p);
TDateTime EncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeDateTime(const DateParts& p);  // nullopt when impossible
DateParts DecodeDateTime(TDateTime t);
TDateTime DateOf(TDateTime t);  // the date part (time cut off, also for days before 1899)

TDateTime Now();   // local date and time, to the millisecond
TDateTime Date();  // local date

// Delphi-style format: d dd m mm yy yyyy h hh n nn s ss z zzz, '/' and ':' as the settings'
// separators, "quoted" and 'quoted' literals; anything else stands as written.
std::string FormatDateTime(std::string_view format, TDateTime t,
                           const FormatSettings& fs = formatSettings());
// The short date format; with " hh:nn:ss" when the time part is not zero.
std::string DateTimeToStr(TDateTime t, const FormatSettings& fs = formatSettings());
std::string DateToStr(TDateTime t, const FormatSettings& fs = formatSettings());

// Reads "dd/mm/yyyy" with an optional " hh:nn[:ss]"; nullopt when the text is not a date.
std::optional<TDateTime> TryStrToDateTime(std::string_view text,
                                          const FormatSettings& fs = formatSettings());

}  // namespace pa
