// A barcode reader: writes each code between the configured start and stop strings on a serial
// device (a pseudo-terminal end) or to every client of a TCP port, from a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include "tools/sim/worker_thread.h"

namespace pa::sim {

struct ReaderConfig {
    std::string serialDevice;  // a device path, or
    int tcpPort = -1;          // a TCP port on the loopback interface; 0 picks a free one
    std::string start;         // written before each code
    std::string stop = "\r";   // written after each code
};

class ReaderSimulator {
  public:
    // Opens the device or listens. Throws std::runtime_error when it cannot.
    explicit ReaderSimulator(ReaderConfig config);
    ~ReaderSimulator();
    ReaderSimulator(const ReaderSimulator&) = delete;
    ReaderSimulator& operator=(const ReaderSimulator&) = delete;

    int tcpPort() const { return tcpPort_; }
    int clients() const { return clients_; }  // TCP clients connected now

    // Writes start + code + stop (code as bytes: Latin-1 text, or anything for bad input) and
    // returns how many peers it went to (the serial device counts as one).
    int send(const std::string& code);
    int writeRaw(const std::string& bytes);  // the bytes alone, without start and stop

  private:
    class Worker;

    std::atomic<int> clients_{0};
    int tcpPort_ = -1;
    std::string start_, stop_;
    WorkerThread<Worker> worker_;
};

}  // namespace pa::sim
