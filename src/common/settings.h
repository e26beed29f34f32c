// Deployment settings of this installation (database, users, passwords, controller address,
// port maps, sound file, OPC library path): INI files, overridden by the environment.
//
// A key is "section/name" ("database/password"). The files, each over the ones before it: the
// machine's, producao_automatizada/station.ini in each folder of $XDG_CONFIG_DIRS (default
// /etc/xdg; the first folder listed wins); the user's, in $XDG_CONFIG_HOME (default ~/.config);
// the one PA_CONFIG names. The variable PA_<SECTION>_<NAME> (upper case, other characters as
// '_') overrides them all: PA_DATABASE_PASSWORD. They are read once; reading is safe from any
// thread. Passwords and other secrets are taken from a file only while no other user can read
// it and its group cannot change it (mode 0600, or 0640 with the service's group); the
// environment always counts. A file this user cannot read is named, with the user. A file that
// another user could change (it or a folder on its path writable by group or others, a folder
// without the sticky bit; owned by another user than this one or root) is refused whole. A
// refused file, and a key or section this system does not know (with its file and line), are
// reported on stderr and in SettingsWarnings(), which the station's log repeats.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pa {

std::optional<std::string> Setting(std::string_view key);
std::string Setting(std::string_view key, std::string_view fallback);

// A value this system cannot take. Its text names where the value comes from (the file and its
// line, or the environment variable), the key, the value and what the key takes:
// "configuração inválida em /etc/xdg/.../station.ini, linha 3: conveyor/torfresma_port=abc
// (esperado: um número inteiro de 0 a 65535)".
struct InvalidSetting : std::runtime_error {
    InvalidSetting(std::string_view key, std::string_view expected);
};

// A whole-number setting within [min, max]; `fallback` when it is not set; InvalidSetting when
// its value is anything else.
long long SettingNumber(std::string_view key, long long fallback, long long min, long long max);
// A setting that is one of `choices` (compared regardless of case, returned in lower case);
// `fallback` when it is not set; InvalidSetting when its value is anything else.
std::string SettingChoice(std::string_view key, std::string_view fallback,
                          std::initializer_list<std::string_view> choices);

// Every file found (a refused one too), the machine's first and the most specific (PA_CONFIG's,
// else the user's) last; those that do not exist are left out.
std::vector<std::filesystem::path> SettingsFiles();
// What the last reading found wrong: refused files, unknown keys and sections, secrets in
// readable files.
std::vector<std::string> SettingsWarnings();

// Reads the file and the environment again (for tests and after a deliberate change).
void ReloadSettings();

}  // namespace pa
