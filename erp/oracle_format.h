// Oracle's TO_CHAR / TO_DATE / TO_NUMBER / TRUNC / ROUND rules for the SQLite ERP, over dates
// held as days since 1899-12-30. Number masks follow PostgreSQL's to_char, so that both backends
// write the same text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace erp {

// True when the mask formats a date (it holds YYYY, YY, MM, DD, HH, MI or SS).
bool IsDateMask(std::string_view mask);

// Date masks: YYYY YY MM DD HH24 HH12 HH MI SS (any case), "quoted text", anything else as is.
std::string FormatOracleDate(double days, std::string_view mask);

// Reads `text` by a date mask; parts missing at the end of the text stay at their defaults
// (the current year and month, day 1, midnight). nullopt when the text does not fit the mask.
std::optional<double> ParseOracleDate(std::string_view text, std::string_view mask);

// Reads "dd/mm/yyyy[ hh24:mi[:ss]]" or "yyyy-mm-dd[ hh24:mi[:ss]]", as the ERP's sessions do.
std::optional<double> ParseOracleDate(std::string_view text);

// Number masks: 9 0 . D , G and the FM prefix; a leading blank stands for the sign.
std::string FormatOracleNumber(double value, std::string_view mask);

// TO_CHAR of a number without a mask: the shortest text that reads back as the number.
std::string OracleNumberText(double value);

// A plain decimal number ("-12.5", "1e3", blanks around); nullopt otherwise.
std::optional<double> ParseOracleNumber(std::string_view text);

// TRUNC(date, fmt): YYYY/YEAR/YY, MM/MON/MONTH, DD/DDD/J, HH/HH24, MI. nullopt for another fmt.
std::optional<double> TruncOracleDate(double days, std::string_view fmt);

// TRUNC and ROUND (halves away from zero) of a number to `decimals` places (may be negative).
double TruncNumber(double value, int decimals);
double RoundNumber(double value, int decimals);

}  // namespace erp
