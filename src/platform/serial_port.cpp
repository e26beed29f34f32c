/*
 * Wraps a QSerialPort and stores its line settings (baud, data bits, stop bits, parity, flow) in
 * members. The settings are applied to the device whenever it is open, by each setter and again by
 * open. The port name is mapped to a device path through SerialDeviceOf. The settings are saved to
 * and loaded from an INI section named after objectName, with the tables below giving the INI text
 * of each enum value.
 */
#include "platform/serial_port.h"

#include <array>
#include <utility>

#include "common/ini_file.h"
#include "common/text_encoding.h"
#include "platform/serial_port_map.h"
#include "platform/station_log.h"

namespace pa::platform {
namespace {

// The first entry of each table is the text TextOf falls back to for a value it does not list.
constexpr std::array<std::pair<StopBits, const char*>, 3> kStopBitsTexts = {
    {{StopBits::One, "1"}, {StopBits::OneAndHalf, "1.5"}, {StopBits::Two, "2"}}};
constexpr std::array<std::pair<Parity, const char*>, 5> kParityTexts = {{{Parity::None, "None"},
                                                                         {Parity::Odd, "Odd"},
                                                                         {Parity::Even, "Even"},
                                                                         {Parity::Mark, "Mark"},
                                                                         {Parity::Space, "Space"}}};
constexpr std::array<std::pair<FlowControl, const char*>, 4> kFlowTexts = {
    {{FlowControl::Hardware, "Hardware"},
     {FlowControl::Software, "Software"},
     {FlowControl::None, "None"},
     {FlowControl::Custom, "Custom"}}};

template <typename E, size_t N>
const char* TextOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [e, text] : table)
        if (e == value)
            return text;
    return table.front().second;
}

// A missing key or an unrecognised text leaves `value` as it was.
template <typename E, size_t N>
void ReadInto(const std::array<std::pair<E, const char*>, N>& table,
              const std::optional<std::string>& text, E& value) {
    if (!text)
        return;
    for (const auto& [e, t] : table)
        if (*text == t)
            value = e;
}

bool IsStandardBaud(int baud) {
    for (int b : kStandardBaudRates)
        if (b == baud)
            return true;
    return false;
}

QSerialPort::Parity QtParity(Parity p) {
    switch (p) {
        case Parity::None:
            return QSerialPort::NoParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
    // Incoming data is only signalled here; readers pull the bytes through read().
    connect(&port_, &QSerialPort::readyRead, this, &SerialPort::dataArrived);
}

SerialPort::~SerialPort() = default;

// Each setter stores its value and then applies it. On a closed port the value is applied later,
// by open.
void SerialPort::setBaudRate(int baud) {
    baud_ = baud;
    applyLineSettings();
}

void SerialPort::setDataBits(int bits) {
    // Values outside 5 to 8 are ignored, and the previous setting is kept.
    if (bits < 5 || bits > 8)
        return;
    dataBits_ = bits;
    applyLineSettings();
}

void SerialPort::setStopBits(StopBits bits) {
    stopBits_ = bits;
    applyLineSettings();
}

void SerialPort::setParity(Parity parity) {
    parity_ = parity;
    applyLineSettings();
}

void SerialPort::setFlowControl(FlowControl flow) {
    flow_ = flow;
    applyLineSettings();
}

void SerialPort::applyLineSettings() {
    if (!port_.isOpen())
        return;
    port_.setBaudRate(baud_);
    port_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits_));
    // A POSIX line knows one or two stop bits; two gives one and a half with five data bits.
    port_.setStopBits(stopBits_ == StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop);
    port_.setParity(QtParity(parity_));
    // Custom flow control has no QSerialPort counterpart and is treated as no flow control.
    port_.setFlowControl(flow_ == FlowControl::Hardware   ? QSerialPort::HardwareControl
                         : flow_ == FlowControl::Software ? QSerialPort::SoftwareControl
                                                          : QSerialPort::NoFlowControl);
}

void SerialPort::open() {
    // Closing first lets a second open switch to a changed name_.
    close();
    const auto device = SerialDeviceOf(name_);
    if (!device) {
        // Which device the name led to, and where to point it at another.
        const auto caminho = SerialDevicePath(name_);
        std::string detalhe;
        // The path detail is added only for names that are not already device paths starting with
        // "/".
        if (caminho && name_.front() != '/')
            detalhe = " (" + *caminho +
                      ", que não existe nesta máquina; indique o dispositivo na "
                      "chave ports/" +
                      UpperCase(name_) + " das configurações)";
        throw SerialPortError("Porta serial inexistente: " + name_ + detalhe);
    }
    port_.setPortName(QString::fromStdString(*device));
    if (!port_.open(QIODevice::ReadWrite)) {
        const std::string erro = "Não foi possível abrir a porta serial " + name_ + ": " +
                                 port_.errorString().toStdString();
        qCWarning(lcDevices).noquote() << erro.c_str();
        throw SerialPortError(erro);
    }
    // The stored settings are applied only now, because applyLineSettings does nothing while the
    // port is closed.
    applyLineSettings();
    qCInfo(lcDevices).noquote() << "porta serial" << name_.c_str() << "aberta em"
                                << device->c_str();
}

void SerialPort::close() {
    if (!port_.isOpen())
        return;
    port_.close();
    qCInfo(lcDevices).noquote() << "porta serial" << name_.c_str() << "fechada";
}

void SerialPort::clearBuffers() {
    if (port_.isOpen())
        port_.clear(QSerialPort::AllDirections);
}

std::string SerialPort::read(size_t max) {
    if (!port_.isOpen())
        return {};
    return port_.read(static_cast<qint64>(max)).toStdString();
}

bool SerialPort::waitForData(int msecs) {
    // Returns true at once when bytes are already buffered, and false on a closed port without
    // waiting.
    return port_.isOpen() && (port_.bytesAvailable() > 0 || port_.waitForReadyRead(msecs));
}

void SerialPort::write(std::string_view data) {
    if (!port_.isOpen())
        throw SerialPortError("Porta serial fechada: " + name_);
    // flush pushes the data out without waiting for it to be written; write errors are not
    // reported here.
    port_.write(data.data(), static_cast<qint64>(data.size()));
    port_.flush();
}

std::string SerialPort::section() const {
    const std::string name = objectName().toStdString();
    return name.empty() ? "ComPort" : name;
}

void SerialPort::storeSettings(const std::filesystem::path& iniFile) const {
    // Loads the existing file and changes only this section's keys, so the file's other sections
    // and keys are kept.
    IniFile ini = IniFile::load(iniFile);
    const std::string s = section();
    ini.setValue(s, "Port", name_);
    // A rate in kStandardBaudRates is stored as it is and any stale CustomBaudRate key is removed;
    // any other rate is stored as "Custom" plus its number.
    if (IsStandardBaud(baud_)) {
        ini.setValue(s, "BaudRate", std::to_string(baud_));
        ini.removeKey(s, "CustomBaudRate");
    } else {
        ini.setValue(s, "BaudRate", "Custom");
        ini.setValue(s, "CustomBaudRate", std::to_string(baud_));
    }
    ini.setValue(s, "StopBits", TextOf(kStopBitsTexts, stopBits_));
    ini.setValue(s, "DataBits", std::to_string(dataBits_));
    ini.setValue(s, "Parity", TextOf(kParityTexts, parity_));
    ini.setValue(s, "FlowControl", TextOf(kFlowTexts, flow_));
    if (!ini.save(iniFile))
        throw SerialPortError("Não foi possível gravar " + iniFile.string());
}

// Any key that is missing keeps the current value. A "Custom" rate reads CustomBaudRate, with the
// current rate as its default.
void SerialPort::loadSettings(const std::filesystem::path& iniFile) {
    const IniFile ini = IniFile::load(iniFile);
    const std::string s = section();
    if (auto port = ini.value(s, "Port"))
        name_ = *port;
    if (auto baud = ini.value(s, "BaudRate")) {
        if (*baud == "Custom") {
            baud_ = static_cast<int>(ini.intValue(s, "CustomBaudRate", baud_));
        } else if (const long long b = ini.intValue(s, "BaudRate", 0);
                   b > 0 && b <= kStandardBaudRates.back() && IsStandardBaud(static_cast<int>(b))) {
            baud_ = static_cast<int>(b);
        }
    }
    ReadInto(kStopBitsTexts, ini.value(s, "StopBits"), stopBits_);
    // Going through setDataBits applies its 5 to 8 range check to the loaded value.
    setDataBits(static_cast<int>(ini.intValue(s, "DataBits", dataBits_)));
    ReadInto(kParityTexts, ini.value(s, "Parity"), parity_);
    ReadInto(kFlowTexts, ini.value(s, "FlowControl"), flow_);
    applyLineSettings();
}

}  // namespace pa::platform
