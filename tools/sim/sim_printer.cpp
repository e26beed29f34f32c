// The network label printer simulator: keeps each job it receives as a file in a folder until it
// is interrupted.
#include <QCoreApplication>
#include <csignal>
#include <iostream>
#include <string>

#include "tools/cli/command_line.h"
#include "tools/sim/printer_simulator.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::cli::CommandLine line(
        "sim_printer",
        "Listens on 127.0.0.1:PORT (default 9100; 0 picks a free port) as a network label\n"
        "printer and keeps each job it receives as a file in FOLDER (default ./labels) until\n"
        "SIGINT or SIGTERM.");
    line.parser().addOptions({
        {"port", "The port to listen on.", "PORT"},
        {"dir", "The folder of the jobs.", "FOLDER"},
    });
    return line.run(app.arguments(), [&] {
        // Defaults to 9100; 0 picks a free port, which printer.port() reports below.
        const auto port = static_cast<uint16_t>(line.number("port", 0, 65535, 9100));
        const std::string folder =
            line.isSet("dir") ? line.value("dir").toStdString() : std::string("labels");
        // Both end signals are blocked before the printer exists. Any thread it starts inherits
        // the mask, and the signals wait for sigwait below instead of ending the process.
        sigset_t endSignals;
        sigemptyset(&endSignals);
        sigaddset(&endSignals, SIGINT);
        sigaddset(&endSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
        pa::sim::PrinterSimulator printer(folder, port);
        std::cout << "sim_printer: listening on 127.0.0.1:" << printer.port() << ", labels in "
                  << folder << std::endl;
        int received = 0;
        // Blocks until SIGINT or SIGTERM arrives; returning then destroys the printer. The Qt
        // event loop is never entered here.
        sigwait(&endSignals, &received);
        return 0;
    });
}
