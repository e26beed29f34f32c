// The Aplipack controller as a program: listens for the station and sends it one message per box,
// then ends once every message has gone.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/sim/aplipack_simulator.h"
#include "tools/sim/sim_cli.h"

namespace {

int Usage(FILE* to, int code) {
    std::fprintf(
        to,
        "usage: sim_aplipack [--port PORT] [--interval-ms MS] (BOXES | --message TEXT...)\n"
        "Listens on 127.0.0.1:PORT (default 2000; 0 picks a free port) and, once the\n"
        "station connects, sends each message --interval-ms apart (default 200).\n"
        "BOXES:\n%s"
        "  --message TEXT                    a message as typed (repeatable)\n",
        pa::sim::kBoxSourceUsage);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::AplipackConfig config;
    pa::sim::BoxSource source;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h")
                return Usage(stdout, 0);
            if (pa::sim::ParseBoxSourceOption(argc, argv, i, source))
                continue;
            if (i + 1 >= argc)
                return Usage(stderr, 2);
            const char* value = argv[++i];
            if (arg == "--port")
                config.port = std::atoi(value);
            else if (arg == "--interval-ms")
                config.intervalMs = std::atoi(value);
            else if (arg == "--message")
                source.texts.push_back(value);
            else
                return Usage(stderr, 2);
        }
        const std::vector<std::string> messages =
            pa::sim::LoadTexts(source, &pa::sim::AplipackMessage);
        if (messages.empty()) {
            std::fprintf(stderr, "sim_aplipack: no message to send\n");
            return 1;
        }
        pa::sim::AplipackSimulator controller(config);
        std::printf("listening on port %d\n", controller.port());
        std::fflush(stdout);
        controller.send(messages);
        controller.waitUntilSent(messages.size(), std::chrono::hours(24 * 365));
        std::printf("messages sent %zu, connections %d\n", controller.sentCount(),
                    controller.connections());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_aplipack: %s\n", e.what());
        return 1;
    }
}
