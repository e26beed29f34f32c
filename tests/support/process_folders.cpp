/*
 * Puts TMPDIR, XDG_CONFIG_HOME, XDG_CONFIG_DIRS and XDG_STATE_HOME under one mkdtemp folder, each
 * in a subfolder with mode 0700. The destructor gives every variable its earlier value back, or
 * unsets it, and then removes the folder.
 */
#include "tests/support/process_folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pa::test {

ProcessFolders::ProcessFolders() {
    const char* outer = std::getenv("TMPDIR");
    // The parent folder is the TMPDIR already in force, or /tmp when it is unset or empty.
    std::string pattern = std::string(outer && *outer ? outer : "/tmp") + "/pa-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp " + pattern + " failed");
    path_ = pattern;
    for (const auto& [variable, folder] : {std::pair{"TMPDIR", "tmp"},
                                           {"XDG_CONFIG_HOME", "config"},
                                           {"XDG_CONFIG_DIRS", "machine-config"},
                                           {"XDG_STATE_HOME", "state"}}) {
        const std::filesystem::path p = path_ / folder;
        std::filesystem::create_directory(p);
        ::chmod(p.c_str(), 0700);
        const char* earlier = std::getenv(variable);
        // An unset variable is recorded as nullopt, so the destructor unsets it rather than
        // setting it to an empty string.
        before_[variable] = earlier ? std::optional<std::string>(earlier) : std::nullopt;
        setenv(variable, p.c_str(), 1);
    }
}

ProcessFolders::~ProcessFolders() {
    for (const auto& [variable, value] : before_) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace pa::test
