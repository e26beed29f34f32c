#include "common/settings.h"

#include <fmt/core.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "common/ini_file.h"
#include "common/text_encoding.h"

extern char** environ;

namespace pa {
namespace {

struct Snapshot {
    IniFile file;
    bool filePrivate = false;                        // nobody but the owner can read it
    std::map<std::string, std::string> environment;  // PA_* variables
};

std::pair<std::string_view, std::string_view> SplitKey(std::string_view key) {
    const size_t slash = key.find('/');
    if (slash == std::string_view::npos)
        return {{}, key};
    return {key.substr(0, slash), key.substr(slash + 1)};
}

std::string EnvironmentName(std::string_view key) {
    std::string name = "PA_";
    for (char c : UpperCase(key)) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += alnum ? c : '_';
    }
    return name;
}

bool IsSecret(std::string_view key) {
    const std::string name = LowerCase(SplitKey(key).second);
    for (const char* word : {"password", "passwd", "senha", "secret", "token"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

bool IsPrivate(const std::filesystem::path& path) {
    std::error_code ec;
    const auto perms = std::filesystem::status(path, ec).permissions();
    using std::filesystem::perms;
    return !ec && (perms & (perms::group_all | perms::others_all)) == perms::none;
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::shared_ptr<const Snapshot> Load() {
    auto snapshot = std::make_shared<Snapshot>();
    const std::filesystem::path path = SettingsFilePath();
    if (!path.empty()) {
        snapshot->file = IniFile::load(path);
        snapshot->filePrivate = IsPrivate(path);
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t eq = text.find('=');
        if (text.starts_with("PA_") && eq != std::string_view::npos)
            snapshot->environment.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    if (!snapshot->filePrivate) {
        std::string ignored;
        for (const auto& section : snapshot->file.sections())
            for (const auto& name : snapshot->file.keys(section))
                if (IsSecret(name))
                    ignored += (ignored.empty() ? "" : ", ") + section + '/' + name;
        if (!ignored.empty())
            fmt::print(stderr,
                       "aviso: {} pode ser lido por outros usuários; {} ignorado(s) "
                       "(use chmod 600)\n",
                       path.string(), ignored);
    }
    return snapshot;
}

std::mutex mutex;
std::shared_ptr<const Snapshot> current;

std::shared_ptr<const Snapshot> Current() {
    std::lock_guard lock(mutex);
    if (!current)
        current = Load();
    return current;
}

}  // namespace

std::filesystem::path SettingsFilePath() {
    const std::filesystem::path relative = "producao_automatizada/station.ini";
    if (auto config = EnvOrEmpty("PA_CONFIG"); !config.empty())
        return config;
    if (auto xdg = EnvOrEmpty("XDG_CONFIG_HOME"); !xdg.empty())
        return xdg / relative;
    if (auto home = EnvOrEmpty("HOME"); !home.empty())
        return std::filesystem::path(home) / ".config" / relative;
    return {};
}

std::optional<std::string> Setting(std::string_view key) {
    const auto snapshot = Current();
    if (auto it = snapshot->environment.find(EnvironmentName(key));
        it != snapshot->environment.end())
        return it->second;
    if (IsSecret(key) && !snapshot->filePrivate)
        return std::nullopt;
    const auto [section, name] = SplitKey(key);
    return snapshot->file.value(section, name);
}

std::string Setting(std::string_view key, std::string_view fallback) {
    return Setting(key).value_or(std::string(fallback));
}

void ReloadSettings() {
    auto fresh = Load();
    std::lock_guard lock(mutex);
    current = std::move(fresh);
}

}  // namespace pa
