// Each test program its own folders: the temporary folder (TMPDIR, which QDir::tempPath,
// std::filesystem, the station's work and label folders and every program a test starts read)
// and the user's settings and log folders (XDG_CONFIG_HOME, XDG_STATE_HOME; the machine's
// settings folders, XDG_CONFIG_DIRS, too), all inside one folder made for the process in the
// temporary folder the environment named, and removed with everything in it at the end, when the
// variables get their values back. So runs of the suite in parallel, or two suites on one machine,
// never meet in a file.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pa::test {

class ProcessFolders {
  public:
    ProcessFolders();
    ~ProcessFolders();
    ProcessFolders(const ProcessFolders&) = delete;
    ProcessFolders& operator=(const ProcessFolders&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::map<std::string, std::optional<std::string>> before_;  // each variable's earlier value
};

}  // namespace pa::test
