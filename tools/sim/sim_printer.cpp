// The network label printer simulator: sim_printer [--port N] [--dir FOLDER]. Keeps each job it
// receives as a file in FOLDER (default ./labels) until interrupted.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/sim/printer_simulator.h"

int main(int argc, char** argv) {
    uint16_t port = 9100;
    std::string folder = "labels";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port")
            port = static_cast<uint16_t>(std::stoi(argv[i + 1]));
        else if (option == "--dir")
            folder = argv[i + 1];
        else {
            std::cerr << "usage: sim_printer [--port N] [--dir FOLDER]\n";
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        pa::sim::PrinterSimulator printer(folder, port);
        std::cout << "sim_printer: listening on 127.0.0.1:" << printer.port() << ", labels in "
                  << folder << std::endl;
        int received = 0;
        sigwait(&signals, &received);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
