// The serial port adapter on real pseudo-terminal pairs, and its settings file.
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "common/ini_file.h"
#include "common/settings.h"
#include "tests/platform/pty_pair.h"
#include "tests/platform/qt_app.h"

namespace pa::platform {
namespace {

// Each test gets a fresh socat pair and temporary folder, and SetUp makes sure the Qt application
// that the ports' events need exists.
class PortaSerial : public ::testing::Test {
  protected:
    void SetUp() override { test::EnsureQtApp(); }
    test::PtyPair pty_;
    QTemporaryDir dir_;
};

TEST_F(PortaSerial, StartsAsCom1At9600) {
    SerialPort p;
    EXPECT_EQ(p.portName(), "COM1");
    EXPECT_EQ(p.baudRate(), 9600);
    EXPECT_EQ(p.dataBits(), 8);
    EXPECT_EQ(p.stopBits(), StopBits::One);
    EXPECT_FALSE(p.isOpen());
}

TEST_F(PortaSerial, TransmitsBetweenTheEnds) {
    SerialPort a, b;
    a.setPortName(pty_.a());
    b.setPortName(pty_.b());
    a.open();
    b.open();
    a.write("peso 1,250\r\n");
    std::string recebido;
    // The pseudo-terminal may hand the 12 bytes over in pieces, so reads repeat until all have
    // come or waitForData times out. The last read returns empty without waiting, which shows
    // nothing extra arrived.
    while (recebido.size() < 12 && b.waitForData(5000))
        recebido += b.read(1024);
    EXPECT_EQ(recebido, "peso 1,250\r\n");
    EXPECT_EQ(b.read(1024), "");
}

TEST_F(PortaSerial, ClearingDiscardsWhatArrived) {
    SerialPort a, b;
    a.setPortName(pty_.a());
    b.setPortName(pty_.b());
    a.open();
    b.open();
    a.write("antigo");
    ASSERT_TRUE(b.waitForData(5000));
    // clearBuffers runs only after waitForData has seen "antigo" reach b, so the old text is known
    // to be discarded and not still on its way.
    b.clearBuffers();
    a.write("novo");
    std::string recebido;
    while (recebido.size() < 4 && b.waitForData(5000))
        recebido += b.read(1024);
    // The last four bytes must be the new text, and no whole copy of the old text may come before
    // it.
    EXPECT_EQ(recebido.substr(recebido.size() - 4), "novo");
    EXPECT_EQ(recebido.find("antigo"), std::string::npos);
}

// A pty end that one SerialPort holds open cannot be opened by a second one. A regular file and an
// unknown name also throw, and the object whose open failed stays closed. Once the owner closes,
// that same object opens, so a failed open leaves it usable.
TEST_F(PortaSerial, ABusyOrMissingPortDoesNotOpen) {
    SerialPort dona, outra, arquivo, nada;
    dona.setPortName(pty_.a());
    dona.open();
    outra.setPortName(pty_.a());
    EXPECT_THROW(outra.open(), SerialPortError);
    EXPECT_FALSE(outra.isOpen());

    const std::string comum = (dir_.path() + "/comum").toStdString();
    std::ofstream(comum) << "texto";
    arquivo.setPortName(comum);
    EXPECT_THROW(arquivo.open(), SerialPortError);
    nada.setPortName("NAO_EXISTE");
    EXPECT_THROW(nada.open(), SerialPortError);

    dona.close();
    EXPECT_NO_THROW(outra.open());
}

// A COMn name whose device is missing says which device it led to and which key moves it.
TEST_F(PortaSerial, AMissingComPortNamesItsDeviceAndItsKey) {
    ::setenv("PA_PORTS_COM7", "/dev/nao-existe-7", 1);
    // ReloadSettings must run after setenv for PA_PORTS_COM7 to be read before open. The expected
    // text names both the device the name led to and the ports/COM7 key.
    ReloadSettings();
    SerialPort com;
    com.setPortName("COM7");
    try {
        com.open();
        ADD_FAILURE() << "COM7 opened";
    } catch (const SerialPortError& e) {
        EXPECT_STREQ(e.what(),
                     "Porta serial inexistente: COM7 (/dev/nao-existe-7, que não existe nesta "
                     "máquina; indique o dispositivo na chave ports/COM7 das configurações)");
    }
    ::unsetenv("PA_PORTS_COM7");
    // Reloaded after unsetting, so COM7's device does not carry over into later tests.
    ReloadSettings();
}

TEST_F(PortaSerial, SettingsRoundTripThroughTheIniFile) {
    const std::filesystem::path ini = dir_.path().toStdString() + "/PORT.INI";
    SerialPort balanca;
    balanca.setObjectName("ComPortBalanca");
    balanca.setPortName("COM7");
    balanca.setBaudRate(4000);
    balanca.setDataBits(7);
    balanca.setStopBits(StopBits::OneAndHalf);
    balanca.setParity(Parity::Mark);
    balanca.setFlowControl(FlowControl::Software);
    // Both ports store into one file, each in a section named by its objectName, so storing the
    // second must keep the first's section. A rate outside the standard list, 4000 here, is
    // written as BaudRate=Custom with CustomBaudRate holding the number, while the standard 19200
    // is written directly with no CustomBaudRate key.
    balanca.storeSettings(ini);
    SerialPort leitor;
    leitor.setObjectName("ComPortLeitor");
    leitor.setBaudRate(19200);
    leitor.storeSettings(ini);

    const IniFile lido = IniFile::load(ini);
    EXPECT_EQ(lido.value("ComPortBalanca", "Port", ""), "COM7");
    EXPECT_EQ(lido.value("ComPortBalanca", "BaudRate", ""), "Custom");
    EXPECT_EQ(lido.value("ComPortBalanca", "CustomBaudRate", ""), "4000");
    EXPECT_EQ(lido.value("ComPortBalanca", "StopBits", ""), "1.5");
    EXPECT_EQ(lido.value("ComPortBalanca", "DataBits", ""), "7");
    EXPECT_EQ(lido.value("ComPortBalanca", "Parity", ""), "Mark");
    EXPECT_EQ(lido.value("ComPortBalanca", "FlowControl", ""), "Software");
    EXPECT_EQ(lido.value("ComPortLeitor", "BaudRate", ""), "19200");
    EXPECT_FALSE(lido.hasKey("ComPortLeitor", "CustomBaudRate"));

    SerialPort copia;
    copia.setObjectName("ComPortBalanca");
    // loadSettings picks its section by objectName, so copia reads back balanca's settings, the
    // Custom rate included.
    copia.loadSettings(ini);
    EXPECT_EQ(copia.portName(), "COM7");
    EXPECT_EQ(copia.baudRate(), 4000);
    EXPECT_EQ(copia.dataBits(), 7);
    EXPECT_EQ(copia.stopBits(), StopBits::OneAndHalf);
    EXPECT_EQ(copia.parity(), Parity::Mark);
    EXPECT_EQ(copia.flowControl(), FlowControl::Software);
}

TEST_F(PortaSerial, MissingOrUnreadableKeysKeepTheCurrentValue) {
    const std::filesystem::path ini = dir_.path().toStdString() + "/PORT.INI";
    // A port with no objectName reads the [ComPort] section. Port=COM2 is taken, but BaudRate=4000
    // without a CustomBaudRate key, DataBits=9 and Parity=Impar cannot be read, so those keep
    // 9600, 8 and the Even set before loading.
    std::ofstream(ini) << "[ComPort]\nPort=COM2\nBaudRate=4000\nDataBits=9\nParity=Impar\n";
    SerialPort p;
    p.setParity(Parity::Even);
    p.loadSettings(ini);
    EXPECT_EQ(p.portName(), "COM2");
    EXPECT_EQ(p.baudRate(), 9600);
    EXPECT_EQ(p.dataBits(), 8);
    EXPECT_EQ(p.parity(), Parity::Even);
    EXPECT_EQ(p.stopBits(), StopBits::One);

    SerialPort semArquivo;
    // A missing file neither throws nor changes anything, so the default COM1 stays.
    semArquivo.loadSettings(dir_.path().toStdString() + "/nao-existe.ini");
    EXPECT_EQ(semArquivo.portName(), "COM1");
}

// storeSettings does not create folders, so a path whose folder is missing throws SerialPortError.
TEST_F(PortaSerial, SavingIntoAMissingFolderFails) {
    SerialPort p;
    EXPECT_THROW(p.storeSettings(dir_.path().toStdString() + "/nao/existe/PORT.INI"),
                 SerialPortError);
}

}  // namespace
}  // namespace pa::platform
