// Deployment settings of this installation (database, users, passwords, controller address,
// port maps, sound file, OPC library path): the station's INI file, overridden by the
// environment.
//
// A key is "section/name" ("database/password"). The file is the one PA_CONFIG names, else
// $XDG_CONFIG_HOME/producao_automatizada/station.ini, else
// ~/.config/producao_automatizada/station.ini. The variable PA_<SECTION>_<NAME> (upper case,
// other characters as '_') overrides the file: PA_DATABASE_PASSWORD. Both are read once; reading
// is safe from any thread. Passwords and other secrets are taken from the file only while no
// other user can read it (mode 0600, as for ~/.pgpass); the environment always counts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pa {

std::optional<std::string> Setting(std::string_view key);
std::string Setting(std::string_view key, std::string_view fallback);

// The settings file this process reads (it may not exist).
std::filesystem::path SettingsFilePath();

// Reads the file and the environment again (for tests and after a deliberate change).
void ReloadSettings();

}  // namespace pa
