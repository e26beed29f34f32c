// Cuts the byte stream of a serial port into packets delimited by a start and a stop string, as
// barcode readers send them.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <string>
#include <string_view>

namespace pa::platform {

class SerialPort;

// Packets leave without their delimiters. With both strings, bytes before a start string are
// discarded and a packet ends at the first stop string after it. With a start string only, a
// packet runs up to the next start string; with a stop string only, from the end of the previous
// packet up to the stop string; with neither, every arrival is a packet. A packet that grows past
// kMaxPacket bytes without its stop string is discarded.
class PacketSplitter : public QObject {
    Q_OBJECT
  public:
    static constexpr size_t kMaxPacket = 64 * 1024;

    explicit PacketSplitter(QObject* parent = nullptr) : QObject(parent) {}

    // Reads what `port` receives from now on (nullptr: from no port).
    void setPort(SerialPort* port);
    SerialPort* port() const { return port_; }
    void setStartString(std::string s) { start_ = std::move(s); }
    const std::string& startString() const { return start_; }
    void setStopString(std::string s) { stop_ = std::move(s); }
    const std::string& stopString() const { return stop_; }

    // Takes received bytes; emits packet() once for each packet they complete.
    void feed(std::string_view data);

  signals:
    void packet(const std::string& text);

  private:
    void readPort();

    SerialPort* port_ = nullptr;
    QMetaObject::Connection connection_;
    std::string start_;
    std::string stop_;
    std::string buffer_;
};

}  // namespace pa::platform
