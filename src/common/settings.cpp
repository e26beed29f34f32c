#include "common/settings.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "common/ini_file.h"
#include "common/text_encoding.h"

extern char** environ;

namespace pa {
namespace {

struct File {
    std::filesystem::path path;
    IniFile ini;
    bool isPrivate = false;  // nobody but the owner can read it
};

struct Snapshot {
    std::vector<File> files;                         // the most specific last
    std::map<std::string, std::string> environment;  // PA_* variables
    std::vector<std::string> warnings;
};

// The keys this system reads, by section; "*" takes any key (the port map's COMn names).
const std::map<std::string, std::vector<std::string>>& KnownKeys() {
    static const std::map<std::string, std::vector<std::string>> known = {
        {"database",
         {"backend", "folder", "user", "host", "port", "dbname", "password", "sslmode",
          "role_password"}},
        {"conveyor",
         {"aplipack_host", "aplipack_port", "torfresma_port", "torfresma_bind", "torfresma_allowed",
          "torfresma_max_connections", "torfresma_idle_timeout"}},
        {"opc", {"client_library"}},
        {"log", {"file", "max_kb", "files"}},
        {"ports", {"*"}},
        {"station", {"sound_file"}},
    };
    return known;
}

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

// The warnings about one file: keys or sections this system does not read, and secrets that a
// readable file cannot hold.
void Check(const File& file, std::vector<std::string>& warnings) {
    std::string ignored;
    for (const IniFile::Entry& e : file.ini.entries()) {
        const std::string where = fmt::format("{}:{}", file.path.string(), e.line);
        const auto section = KnownKeys().find(LowerCase(e.section));
        if (section == KnownKeys().end()) {
            warnings.push_back(
                fmt::format("{}: seção desconhecida [{}] (chave {})", where, e.section, e.key));
            continue;
        }
        const auto& keys = section->second;
        if (keys.front() != "*" &&
            std::find(keys.begin(), keys.end(), LowerCase(e.key)) == keys.end())
            warnings.push_back(
                fmt::format("{}: chave desconhecida {}/{}", where, e.section, e.key));
        if (!file.isPrivate && IsSecret(e.key))
            ignored += (ignored.empty() ? "" : ", ") + e.section + '/' + e.key;
    }
    if (!ignored.empty())
        warnings.push_back(
            fmt::format("{} pode ser lido por outros usuários; {} ignorado(s) (use chmod 600)",
                        file.path.string(), ignored));
}

std::shared_ptr<const Snapshot> Load() {
    auto snapshot = std::make_shared<Snapshot>();
    for (const auto& path : SettingsFiles()) {
        File file{path, IniFile::load(path), IsPrivate(path)};
        Check(file, snapshot->warnings);
        snapshot->files.push_back(std::move(file));
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t eq = text.find('=');
        if (text.starts_with("PA_") && eq != std::string_view::npos)
            snapshot->environment.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    for (const auto& w : snapshot->warnings)
        fmt::print(stderr, "aviso: {}\n", w);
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

// A constant, not a path object: the library reads its settings while it is being loaded, before
// this file's objects are constructed.
constexpr const char* kRelative = "producao_automatizada/station.ini";

std::filesystem::path UserFile() {
    if (auto xdg = EnvOrEmpty("XDG_CONFIG_HOME"); !xdg.empty())
        return std::filesystem::path(xdg) / kRelative;
    if (auto home = EnvOrEmpty("HOME"); !home.empty())
        return std::filesystem::path(home) / ".config" / kRelative;
    return {};
}

}  // namespace

std::vector<std::filesystem::path> SettingsFiles() {
    std::vector<std::filesystem::path> files;
    std::string dirs = EnvOrEmpty("XDG_CONFIG_DIRS");
    if (dirs.empty())
        dirs = "/etc/xdg";
    // The first folder listed is the most important: it comes last.
    for (size_t end = dirs.size();;) {
        const size_t colon = dirs.rfind(':', end == 0 ? 0 : end - 1);
        const size_t begin = colon == std::string::npos ? 0 : colon + 1;
        if (end > begin)
            files.push_back(std::filesystem::path(dirs.substr(begin, end - begin)) / kRelative);
        if (colon == std::string::npos)
            break;
        end = colon;
    }
    files.push_back(UserFile());
    if (auto config = EnvOrEmpty("PA_CONFIG"); !config.empty())
        files.push_back(config);
    std::error_code ec;
    std::erase_if(files,
                  [&](const auto& f) { return f.empty() || !std::filesystem::exists(f, ec); });
    return files;
}

std::vector<std::string> SettingsWarnings() {
    return Current()->warnings;
}

std::optional<std::string> Setting(std::string_view key) {
    const auto snapshot = Current();
    if (auto it = snapshot->environment.find(EnvironmentName(key));
        it != snapshot->environment.end())
        return it->second;
    const auto [section, name] = SplitKey(key);
    for (auto file = snapshot->files.rbegin(); file != snapshot->files.rend(); ++file) {
        if (IsSecret(key) && !file->isPrivate)
            continue;
        if (auto value = file->ini.value(section, name))
            return value;
    }
    return std::nullopt;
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
