// The process's format settings: what "the current format" means for every number and date
// that turns into text or is read from text without an explicit format.
#pragma once

#include <string>

namespace pa {

struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longTimeFormat = "hh:nn:ss";
};

// The one process-wide instance; a Brazilian workstation's defaults until someone sets it.
// Set at library load, read afterwards from any thread.
FormatSettings& formatSettings();

}  // namespace pa
