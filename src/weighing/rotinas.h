// Small helpers of the weighing routines: the work folder, a digits-only filter and a
// text-to-number conversion.
#pragma once

#include <string>
#include <string_view>

#include "common/format_settings.h"

namespace pa::weighing {

// The station's work folder (PORT.INI, label files): a folder of the current user inside the
// temporary folder, created on demand, always ending with '/'. Throws std::runtime_error when
// the folder cannot be created or belongs to someone else.
std::string PastaTemporaria();

// The text with every character outside '0'..'9' removed.
std::string SomenteNumeros(std::string_view texto);

// Converts a number written with the process's format (group separators allowed, and removed);
// `padrao` when the text is not a number.
double TextoParaNumero(std::string_view texto, double padrao,
                       const FormatSettings& fs = formatSettings());

}  // namespace pa::weighing
