// The library's lifetime: what loading creates and LibExit frees, and the modal clock check.
#pragma once

#include "common/datetime.h"

namespace pa {

inline constexpr const char* kMsgRelogioDivergente =
    "Data/hora do servidor é muito diferente do computador local.";

// The clocks may differ by up to three hours (0.125 day) either way, limits excluded.
inline bool RelogiosCompativeis(TDateTime servidor, TDateTime local) {
    return !(local < servidor - 0.125 || local > servidor + 0.125);
}

void InicializarBiblioteca();  // library load
void FinalizarBiblioteca();    // LibExit

}  // namespace pa
