// Production dates of a box: the production day that starts at the company's hour, the slaughter
// and print dates, and the shelf-life date.
#pragma once

#include <string>

#include "common/datetime.h"

namespace pa::production {

// The production day of a moment of the server's clock: the day before when the day's start
// ("HH24:MI", empty for midnight) has not been reached by the server's time ("HH24:MI", compared
// as text); no time part.
TDateTime DiaProducao(TDateTime servidor, const std::string& hora_inicio_dia,
                      const std::string& hora_transacao);

}  // namespace pa::production
