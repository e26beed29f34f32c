// The window tests run inside one QApplication, offscreen unless told otherwise,
// in folders of their own.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/process_folders.h"

int main(int argc, char** argv) {
    const pa::test::ProcessFolders folders;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
