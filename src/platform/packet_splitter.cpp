/*
 * Splits serial bytes into packets. setPort connects the port's dataArrived signal to readPort,
 * which passes each read to feed. feed appends the bytes to buffer_, cuts out every complete
 * packet and emits it, and keeps any unfinished tail for the next arrival.
 */
#include "platform/packet_splitter.h"

#include "platform/serial_port.h"

namespace pa::platform {

void PacketSplitter::setPort(SerialPort* port) {
    // Any buffered partial packet is dropped along with the old connection, so bytes from two
    // ports are never joined into one packet.
    disconnect(connection_);
    port_ = port;
    buffer_.clear();
    if (port_)
        connection_ = connect(port_, &SerialPort::dataArrived, this, &PacketSplitter::readPort);
}

void PacketSplitter::readPort() {
    feed(port_->read(kMaxPacket));
}

void PacketSplitter::feed(std::string_view data) {
    buffer_.append(data);
    // With no delimiters at all, everything received so far becomes one packet and the buffer is
    // emptied.
    if (start_.empty() && stop_.empty()) {
        std::string all = std::move(buffer_);
        buffer_.clear();
        if (!all.empty())
            emit packet(all);
        return;
    }
    for (;;) {
        if (!start_.empty()) {
            const size_t at = buffer_.find(start_);
            if (at == std::string::npos) {
                // Keep only what could be the beginning of a start string.
                const size_t keep = std::min(buffer_.size(), start_.size() - 1);
                buffer_.erase(0, buffer_.size() - keep);
                return;
            }
            buffer_.erase(0, at);
        }
        const std::string& end = stop_.empty() ? start_ : stop_;
        // The search starts after the start string so it cannot match itself. With a start string
        // only, the next start string ends the packet and stays in the buffer to open the next
        // one.
        const size_t end_at = buffer_.find(end, start_.size());
        if (end_at == std::string::npos) {
            // Without its end in sight, a buffer past kMaxPacket is thrown away, which bounds
            // memory when no stop string ever arrives.
            if (buffer_.size() > kMaxPacket)
                buffer_.clear();
            return;
        }
        // When start_ is empty, its size is 0, so the packet begins at the buffer's front.
        std::string text = buffer_.substr(start_.size(), end_at - start_.size());
        buffer_.erase(0, stop_.empty() ? end_at : end_at + stop_.size());
        emit packet(text);
    }
}

}  // namespace pa::platform
