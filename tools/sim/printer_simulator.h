// A network label printer's raw port (9100 by default): every connection is one print job, kept
// as a file of its own in a folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace pa::sim {

class PrinterSimulator {
  public:
    // Listens on 127.0.0.1:`port` (0: any free port); throws std::runtime_error when it cannot.
    explicit PrinterSimulator(std::filesystem::path folder, uint16_t port = 9100,
                              const char* address = "127.0.0.1");
    ~PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    uint16_t port() const { return port_; }
    // The files of the jobs received so far, in order of arrival.
    std::vector<std::filesystem::path> labels() const;
    // Waits until at least `count` jobs have arrived or `timeout` passes; true when they have.
    bool waitForLabels(size_t count, std::chrono::milliseconds timeout) const;

  private:
    void run();
    void receive(int connection);

    std::filesystem::path folder_;
    int listener_ = -1;
    int stop_ = -1;  // eventfd written by the destructor
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::filesystem::path> labels_;
    std::thread thread_;
};

}  // namespace pa::sim
