// The main of the test programs without a Qt application of their own: the process's folders,
// then every test.
#include <gtest/gtest.h>

#include "tests/support/process_folders.h"

int main(int argc, char** argv) {
    const pa::test::ProcessFolders folders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
