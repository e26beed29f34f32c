#include "common/settings.h"

#include <fmt/core.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    bool holdsSecrets = false;  // no other user can read it, nor its group change it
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
          "torfresma_max_connections", "torfresma_idle_timeout", "listen_retries",
          "listen_retry_ms"}},
        {"opc", {"client_library"}},
        {"labels", {"check_gs1"}},
        {"log", {"file", "max_kb", "files"}},
        {"metrics", {"listen"}},
        {"ports", {"*"}},
        {"station", {"sound_file", "name", "controller_absent_s"}},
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

// Secrets are taken from a file that other users cannot read and its group cannot change: mode
// 0600, or 0640 with the service's group (root:producao), as /etc keeps its secrets.
bool HoldsSecrets(const std::filesystem::path& path) {
    std::error_code ec;
    const auto perms = std::filesystem::status(path, ec).permissions();
    using std::filesystem::perms;
    return !ec && (perms & (perms::group_write | perms::others_all)) == perms::none;
}

std::string UserName() {
    if (const passwd* p = getpwuid(geteuid()))
        return p->pw_name;
    return std::to_string(geteuid());
}

// Why a settings file must not be applied: it, or a folder on its way from the root, can be
// changed by another user (writable by its group or by all, a folder without the sticky bit that
// /tmp has; owned by a user other than this one and root), who could then point the station at a
// library or a database of their own. Nothing when it is safe.
std::optional<std::string> Unsafe(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec)
        return fmt::format("{} não pode ser lido ({})", path.string(), ec.message());
    for (std::filesystem::path p = real;; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0)
            return fmt::format("{} não pode ser lido", p.string());
        const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
            return fmt::format("{} pode ser alterado por outros usuários (use chmod go-w)",
                               p.string());
        if (st.st_uid != ::getuid() && st.st_uid != 0)
            return fmt::format("{} pertence a outro usuário", p.string());
        if (p == p.root_path() || p.parent_path() == p)
            return std::nullopt;
    }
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
        if (!file.holdsSecrets && IsSecret(e.key))
            ignored += (ignored.empty() ? "" : ", ") + e.section + '/' + e.key;
    }
    if (!ignored.empty())
        warnings.push_back(
            fmt::format("{} pode ser lido por outros usuários; {} ignorado(s) (use chmod 600, "
                        "ou chmod 640 com o grupo do serviço)",
                        file.path.string(), ignored));
}

std::shared_ptr<const Snapshot> Load() {
    auto snapshot = std::make_shared<Snapshot>();
    for (const auto& path : SettingsFiles()) {
        if (access(path.c_str(), R_OK) != 0) {
            const int erro = errno;
            snapshot->warnings.push_back(
                fmt::format("{}: o usuário {} não pode ler o arquivo ({}); "
                            "suas configurações foram ignoradas",
                            path.string(), UserName(), std::strerror(erro)));
            continue;
        }
        if (const auto why = Unsafe(path)) {
            snapshot->warnings.push_back(fmt::format(
                "{} recusado, nenhuma configuração dele vale: {}", path.string(), *why));
            continue;
        }
        File file{path, IniFile::load(path), HoldsSecrets(path)};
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
    // A file whose folder this user cannot search stays, to be named as unreadable.
    std::erase_if(files, [](const auto& f) {
        std::error_code ec;
        return f.empty() || (!std::filesystem::exists(f, ec) && ec.value() != EACCES);
    });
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
        if (IsSecret(key) && !file->holdsSecrets)
            continue;
        if (auto value = file->ini.value(section, name))
            return value;
    }
    return std::nullopt;
}

std::string Setting(std::string_view key, std::string_view fallback) {
    return Setting(key).value_or(std::string(fallback));
}

namespace {

// Where the value Setting(key) returns comes from: the environment variable, or the file and the
// line of the key; empty when it is not set.
std::string Origin(std::string_view key) {
    const auto snapshot = Current();
    const std::string variable = EnvironmentName(key);
    if (snapshot->environment.count(variable))
        return "na variável " + variable;
    const auto [section, name] = SplitKey(key);
    for (auto file = snapshot->files.rbegin(); file != snapshot->files.rend(); ++file) {
        if (IsSecret(key) && !file->holdsSecrets)
            continue;
        for (const IniFile::Entry& e : file->ini.entries())
            if (LowerCase(e.section) == LowerCase(section) && LowerCase(e.key) == LowerCase(name))
                return fmt::format("em {}, linha {}", file->path.string(), e.line);
    }
    return {};
}

}  // namespace

InvalidSetting::InvalidSetting(std::string_view key, std::string_view expected)
    : std::runtime_error(fmt::format("configuração inválida {}: {}={} (esperado: {})", Origin(key),
                                     key, Setting(key, ""), expected)) {}

long long SettingNumber(std::string_view key, long long fallback, long long min, long long max) {
    const auto text = Setting(key);
    if (!text)
        return fallback;
    errno = 0;
    const std::string trimmed = Trim(*text);
    char* end = nullptr;
    const long long n = std::strtoll(trimmed.c_str(), &end, 10);
    if (trimmed.empty() || *end != '\0' || errno == ERANGE || n < min || n > max)
        throw InvalidSetting(key, fmt::format("um número inteiro de {} a {}", min, max));
    return n;
}

std::string SettingChoice(std::string_view key, std::string_view fallback,
                          std::initializer_list<std::string_view> choices) {
    const auto text = Setting(key);
    if (!text)
        return std::string(fallback);
    const std::string value = LowerCase(Trim(*text));
    std::string names;
    for (const std::string_view choice : choices) {
        if (value == choice)
            return value;
        names += (names.empty() ? "" : " ou ") + std::string(choice);
    }
    throw InvalidSetting(key, names);
}

void ReloadSettings() {
    auto fresh = Load();
    std::lock_guard lock(mutex);
    current = std::move(fresh);
}

}  // namespace pa
