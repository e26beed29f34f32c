// The scale simulator as a program: sends frames of one layout at a fixed rate on a serial device
// or to the clients of a TCP port, until it is killed.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/sim/scale_simulator.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: sim_scale (--serial DEVICE | --tcp PORT) [--layout fixed|sequence|bracketed]\n"
        "                 [--weight KG]... [--frames-per-weight N] [--interval-ms MS]"
        " [--moving]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::ScaleConfig config;
    config.weightsKg.clear();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--moving") {
            config.stable = false;
            continue;
        }
        if (!value)
            return Usage();
        ++i;
        if (arg == "--serial") {
            config.serialDevice = value;
        } else if (arg == "--tcp") {
            config.tcpPort = std::atoi(value);
        } else if (arg == "--layout") {
            const std::string layout = value;
            if (layout == "fixed") {
                config.layout = pa::sim::ScaleLayout::Fixed;
            } else if (layout == "sequence") {
                config.layout = pa::sim::ScaleLayout::Sequence;
            } else if (layout == "bracketed") {
                config.layout = pa::sim::ScaleLayout::Bracketed;
            } else {
                return Usage();
            }
        } else if (arg == "--weight") {
            config.weightsKg.push_back(std::strtod(value, nullptr));
        } else if (arg == "--frames-per-weight") {
            config.framesPerWeight = std::atoi(value);
        } else if (arg == "--interval-ms") {
            config.intervalMs = std::atoi(value);
        } else {
            return Usage();
        }
    }
    if (config.weightsKg.empty())
        config.weightsKg.push_back(1.25);
    if (config.serialDevice.empty() && config.tcpPort < 0)
        return Usage();
    try {
        pa::sim::ScaleSimulator scale(config);
        if (config.tcpPort >= 0)
            std::printf("listening on port %d\n", scale.tcpPort());
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_scale: %s\n", e.what());
        return 1;
    }
}
