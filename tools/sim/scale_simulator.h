// A scale that keeps sending frames at a fixed rate on a serial device or to every client of a
// TCP port, on a thread of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>
#include "tools/sim/worker_thread.h"

#include "tools/sim/scale_frames.h"

namespace pa::sim {

struct ScaleConfig {
    ScaleLayout layout = ScaleLayout::Fixed;
    std::vector<double> weightsKg = {1.25};  // sent in turn, each `framesPerWeight` times, cycling
    int framesPerWeight = 5;
    bool stable = true;
    int intervalMs = 100;
    std::string serialDevice;  // a device path (a pseudo-terminal end), or
    int tcpPort = -1;          // a TCP port on the loopback interface; 0 picks a free one
};

class ScaleSimulator {
  public:
    // Starts sending. Throws std::runtime_error when the device or the port cannot be opened.
    explicit ScaleSimulator(ScaleConfig config);
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator&) = delete;
    ScaleSimulator& operator=(const ScaleSimulator&) = delete;

    int tcpPort() const { return tcpPort_; }  // the port listened on (TCP only)

  private:
    class Worker;
    int tcpPort_ = -1;
    WorkerThread<Worker> worker_;
};

}  // namespace pa::sim
