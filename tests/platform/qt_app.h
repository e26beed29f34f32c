// The Qt application object that serial-port and socket tests need for their events.
#pragma once

namespace pa::test {

// Creates the process's QCoreApplication on first call; later calls do nothing.
void EnsureQtApp();

}  // namespace pa::test
