/*
 * Holds the one process-wide FormatSettings, built with its defaults on the first call.
 */
#include "common/format_settings.h"

namespace pa {

FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

}  // namespace pa
