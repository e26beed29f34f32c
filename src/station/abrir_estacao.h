// Opening the station window as Ex_F_ProducaoAutomatizada does: non-modal, or modal after the
// check that the server's and the workstation's clocks agree.
#pragma once

#include "common/datetime.h"

namespace pa::station {

inline constexpr const char* kMsgRelogioDivergente =
    "Data/hora do servidor é muito diferente do computador local.";

// The clocks may differ by up to three hours (0.125 day) either way, limits excluded.
inline bool RelogiosCompativeis(TDateTime servidor, TDateTime local) {
    return !(local < servidor - 0.125 || local > servidor + 0.125);
}

// Creates a new station window and points F_ProducaoAutomatizada at it. Non-modal: shows it and
// returns; the window frees itself when closed. Modal: when the clocks differ by more than three
// hours, warns and does not show it; otherwise shows it and returns when it closes; either way
// the window is destroyed and the variable cleared before returning. Needs a QApplication.
void AbrirProducaoAutomatizada(bool modal);

}  // namespace pa::station
