// Every test program runs in folders of its own (the test main's ProcessFolders).
#include "tests/support/process_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pa::test {
namespace {

std::filesystem::path Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(ProcessFolders, TheTemporarySettingsAndLogFoldersAreTheProgramsOwn) {
    // temp_directory_path reads TMPDIR, which the test main set to <own>/tmp, so its parent is the
    // program's own folder.
    const std::filesystem::path own = std::filesystem::temp_directory_path().parent_path();
    EXPECT_TRUE(own.filename().string().starts_with("pa-test-")) << own;
    for (const char* name : {"TMPDIR", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_STATE_HOME"}) {
        EXPECT_EQ(Variable(name).parent_path(), own) << name;
        EXPECT_TRUE(std::filesystem::is_directory(Variable(name))) << name;
    }

    std::filesystem::path inner;
    {
        // While it lives, a nested ProcessFolders points the variables at its own folder; its
        // destructor restores <own>/tmp and removes inner, as the last two checks show.
        const ProcessFolders another;
        inner = another.path();
        EXPECT_NE(inner, own);
        EXPECT_EQ(Variable("TMPDIR"), inner / "tmp");
    }
    EXPECT_FALSE(std::filesystem::exists(inner));
    EXPECT_EQ(Variable("TMPDIR"), own / "tmp");
}

}  // namespace
}  // namespace pa::test
