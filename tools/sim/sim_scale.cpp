// The scale simulator as a program: sends frames of one layout at a fixed rate on a serial device
// or to the clients of a TCP port, until it is killed.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "tools/cli/command_line.h"
#include "tools/sim/scale_simulator.h"

namespace {

constexpr const char* kDescription =
    "Sends weighing frames on a serial device (--serial) or to the clients of a TCP port\n"
    "(--tcp): each --weight in turn (default 1.25 kg), --frames-per-weight times (default 5),\n"
    "--interval-ms apart (default 100), until it is ended.";

// Maps the --layout name to its layout; any other name is a usage error that quotes the value
// given.
pa::sim::ScaleLayout Layout(const QString& name) {
    if (name == "fixed")
        return pa::sim::ScaleLayout::Fixed;
    if (name == "sequence")
        return pa::sim::ScaleLayout::Sequence;
    if (name == "bracketed")
        return pa::sim::ScaleLayout::Bracketed;
    throw pa::cli::UsageError(
        ("--layout espera fixed, sequence ou bracketed, não '" + name + "'").toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::cli::CommandLine line("sim_scale", kDescription);
    line.parser().addOptions({
        {"serial", "The serial device to write on.", "DEVICE"},
        {"tcp", "The TCP port to serve (0: a free one).", "PORT"},
        {"layout", "The frame layout (default fixed).", "fixed|sequence|bracketed"},
        {"weight", "A weight in kg (repeatable).", "KG"},
        {"frames-per-weight", "Frames sent of each weight.", "N"},
        {"interval-ms", "Pause between two frames.", "MS"},
        {"moving", "The frames say the weight is not stable."},
    });
    return line.run(app.arguments(), [&] {
        pa::sim::ScaleConfig config;
        config.serialDevice = line.value("serial").toStdString();
        // Out-of-range ports are refused; without --tcp the config's -1 stays, which means no TCP.
        config.tcpPort = line.number("tcp", 0, 65535, config.tcpPort);
        if (config.serialDevice.empty() && config.tcpPort < 0)
            throw pa::cli::UsageError("informe --serial DEVICE ou --tcp PORT");
        if (line.isSet("layout"))
            config.layout = Layout(line.value("layout"));
        // The weights given replace the default 1.25 kg as a whole.
        if (line.isSet("weight"))
            config.weightsKg = line.decimals("weight", -99999, 99999);
        // At least one frame of each weight and at least 1 ms between frames.
        config.framesPerWeight =
            line.number("frames-per-weight", 1, 1000000, config.framesPerWeight);
        config.intervalMs = line.number("interval-ms", 1, pa::cli::kMaxMs, config.intervalMs);
        config.stable = !line.isSet("moving");
        // Throws when the device or port cannot be opened, before anything is printed.
        pa::sim::ScaleSimulator scale(config);
        if (config.tcpPort >= 0)
            std::printf("listening on port %d\n", scale.tcpPort());
        std::fflush(stdout);
        // Runs until the process is ended while the simulator sends from its own thread.
        return app.exec();
    });
}
