// Whether the windowed host has a screen: the X display of DISPLAY answers. Checked before the
// Qt application exists, whose platform would otherwise abort the process.
#pragma once

#include <optional>
#include <string>

// Why the display the environment names cannot be used; nullopt when it can, or when another
// platform than X (QT_QPA_PLATFORM, a Wayland session) takes the window.
std::optional<std::string> TelaIndisponivel();
