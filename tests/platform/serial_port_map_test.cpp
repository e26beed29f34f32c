// Serial port names of the stored data and the devices they lead to.
#include "platform/serial_port_map.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

#include "common/settings.h"
#include "tests/platform/pty_pair.h"

namespace pa::platform {
namespace {

class MapaPortas : public ::testing::Test {
  protected:
    // PA_CONFIG names a file in the temporary folder that is never created, so only defaults and
    // the PA_PORTS_COM3 override apply. The variables take effect only through ReloadSettings, and
    // TearDown reloads again so later tests do not see them.
    void SetUp() override {
        ::setenv("PA_CONFIG", (dir_.path() + "/none.ini").toLocal8Bit().constData(), 1);
        ::setenv("PA_PORTS_COM3", "/dev/ttyUSB0", 1);
        ReloadSettings();
    }
    void TearDown() override {
        ::unsetenv("PA_PORTS_COM3");
        ::unsetenv("PA_CONFIG");
        ReloadSettings();
    }
    QTemporaryDir dir_;
};

// COMn maps to /dev/ttyS(n-1), for example com12 to /dev/ttyS11, in any letter case, while COM3
// takes its configured device. An absolute device path passes through unchanged. Zero, a leading
// zero, a sign, trailing letters, other prefixes, bare names, relative paths and the empty name
// give no device.
TEST_F(MapaPortas, NamesAndDevices) {
    const struct {
        const char* nome;
        std::optional<std::string> caminho;
    } casos[] = {
        {"COM1", "/dev/ttyS0"},   {"com12", "/dev/ttyS11"},
        {"COM3", "/dev/ttyUSB0"}, {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"COM0", std::nullopt},   {"COM", std::nullopt},
        {"COM01", std::nullopt},  {"COM1a", std::nullopt},
        {"COM+1", std::nullopt},  {"LPT1", std::nullopt},
        {"ttyS0", std::nullopt},  {"../etc/passwd", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(SerialDevicePath(c.nome), c.caminho);
    }
}

// Unlike SerialDevicePath, SerialDeviceOf checks what the path is. A regular file, a folder or a
// missing path gives nothing, whether it is named directly or through a COMn key, while a
// pseudo-terminal end, a character device, is accepted.
TEST_F(MapaPortas, OnlyACharacterDeviceIsAPort) {
    const std::string arquivo = (dir_.path() + "/arquivo").toStdString();
    std::ofstream(arquivo) << "x";
    ::setenv("PA_PORTS_COM4", arquivo.c_str(), 1);
    ReloadSettings();
    EXPECT_EQ(SerialDeviceOf("COM4"), std::nullopt);
    EXPECT_EQ(SerialDeviceOf(arquivo), std::nullopt);
    EXPECT_EQ(SerialDeviceOf(dir_.path().toStdString()), std::nullopt);
    EXPECT_EQ(SerialDeviceOf(arquivo + "-inexistente"), std::nullopt);
    ::unsetenv("PA_PORTS_COM4");

    test::PtyPair pty;
    ::setenv("PA_PORTS_COM4", pty.a().c_str(), 1);
    ReloadSettings();
    EXPECT_EQ(SerialDeviceOf("COM4"), pty.a());
    ::unsetenv("PA_PORTS_COM4");
}

}  // namespace
}  // namespace pa::platform
