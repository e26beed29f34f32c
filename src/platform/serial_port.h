// A serial port as the station's routines see it: a Windows-style name, line settings that can be
// stored in and loaded from an INI file, open/close, buffers and what has arrived.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace pa::platform {

// The rates a serial port stores by number; any other is stored as a custom rate.
inline constexpr std::array<int, 15> kStandardBaudRates = {110,   300,   600,    1200,   2400,
                                                           4800,  9600,  14400,  19200,  38400,
                                                           56000, 57600, 115200, 128000, 256000};

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Odd, Even, Mark, Space };
enum class FlowControl { Hardware, Software, None, Custom };

// The port is missing, busy, or its settings file cannot be written.
struct SerialPortError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SerialPort : public QObject {
    Q_OBJECT
  public:
    // A new port: "COM1", 9600 baud, 8 data bits, one stop bit, no parity, no flow control.
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // The name as stored ("COM3" or a device path); it takes effect at the next open().
    void setPortName(std::string name) { name_ = std::move(name); }
    const std::string& portName() const { return name_; }
    // The line settings apply at once to an open port.
    void setBaudRate(int baud);
    int baudRate() const { return baud_; }
    void setDataBits(int bits);  // 5 to 8; anything else is ignored
    int dataBits() const { return dataBits_; }
    void setStopBits(StopBits bits);
    StopBits stopBits() const { return stopBits_; }
    void setParity(Parity parity);
    Parity parity() const { return parity_; }
    void setFlowControl(FlowControl flow);
    FlowControl flowControl() const { return flow_; }

    // Opens the device the name leads to (see serial_port_map.h) for reading and writing, taking
    // it for this process alone. Throws SerialPortError when there is no such device or it is busy.
    void open();
    void close();
    bool isOpen() const { return port_.isOpen(); }
    void clearBuffers();  // discards what is waiting in both directions
    // What has arrived, up to `max` bytes, without waiting.
    std::string read(size_t max);
    // Waits up to `msecs` for data to arrive; true when some did.
    bool waitForData(int msecs);
    void write(std::string_view data);

    // The settings in the INI layout of the station's port files: section named after the
    // component (objectName(), or "ComPort"), keys Port, BaudRate (or Custom and CustomBaudRate),
    // StopBits, DataBits, Parity, FlowControl. store() throws SerialPortError when the file
    // cannot be written; load() keeps the current value of every key missing or unreadable.
    void storeSettings(const std::filesystem::path& iniFile) const;
    void loadSettings(const std::filesystem::path& iniFile);

  signals:
    void dataArrived();

  private:
    std::string section() const;
    void applyLineSettings();

    std::string name_ = "COM1";
    int baud_ = 9600;
    int dataBits_ = 8;
    StopBits stopBits_ = StopBits::One;
    Parity parity_ = Parity::None;
    FlowControl flow_ = FlowControl::None;
    QSerialPort port_;
};

}  // namespace pa::platform
