#include "tests/platform/qt_app.h"

#include <QCoreApplication>

namespace pa::test {

void EnsureQtApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "pa_tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends.
    new QCoreApplication(argc, argv);
}

}  // namespace pa::test
