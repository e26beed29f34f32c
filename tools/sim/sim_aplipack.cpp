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
    return pa::sim::RunBoxProgram(
        {.name = "sim_aplipack",
         .textOption = "--message",
         .textNoun = "message",
         .compose = &pa::sim::AplipackMessage,
         .usage = &Usage,
         .option =
             [&](const std::string& arg, const char* value) {
                 if (arg == "--port")
                     config.port = std::atoi(value);
                 else if (arg == "--interval-ms")
                     config.intervalMs = std::atoi(value);
                 else
                     return false;
                 return true;
             },
         .run =
             [&](const std::vector<std::string>& messages) {
                 pa::sim::AplipackSimulator controller(config);
                 std::printf("listening on port %d\n", controller.port());
                 std::fflush(stdout);
                 controller.send(messages);
                 controller.waitUntilSent(messages.size(), std::chrono::hours(24 * 365));
                 std::printf("messages sent %zu, connections %d\n", controller.sentCount(),
                             controller.connections());
                 return 0;
             }},
        argc, argv);
}
