// The toolkit's own texts in the windows (dialog buttons, edit menus, calendar...) replaced by
// the workstation's control-texts file ("traducaodevexpress.ini"). A key is a standard text as the
// toolkit writes it ("OK", "Cancel", "&Copy"); its value is shown instead wherever the toolkit
// shows that text. The windows' own texts follow the language (language.h), not this file.
#pragma once

#include <map>
#include <string>

namespace pa::dialogs {

// Replaces the texts applied before; an empty set takes them away. UI thread only; without an
// application object nothing is applied.
void AplicarTextosControles(const std::map<std::string, std::string>& textos);

}  // namespace pa::dialogs
