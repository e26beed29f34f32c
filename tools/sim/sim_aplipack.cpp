// The Aplipack controller as a program: listens for the station and sends it one message per box,
// then ends once every message has gone.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "tools/sim/aplipack_simulator.h"
#include "tools/sim/sim_cli.h"

namespace {

constexpr const char* kDescription =
    "Listens on 127.0.0.1:PORT (default 2000; 0 picks a free port) and, once the station\n"
    "connects, sends each message --interval-ms apart (default 200).";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::AplipackConfig config;
    // The box-source options, help and the exit codes for usage errors and empty input come from
    // RunBoxProgram; only the port and the pause are this program's own.
    return pa::sim::RunBoxProgram(
        {.name = "sim_aplipack",
         .description = kDescription,
         .textOption = {"message", "A message as typed (repeatable).", "TEXT"},
         .textNoun = "message",
         .compose = &pa::sim::AplipackMessage,
         .options = {{"port", "The port to listen on (default 2000; 0: a free one).", "PORT"},
                     {"interval-ms", "Pause between two messages (default 200).", "MS"}},
         .configure =
             [&](const pa::cli::CommandLine& line) {
                 // Out-of-range values are refused by number(); options that are not given keep
                 // AplipackConfig's defaults.
                 config.port = line.number("port", 0, 65535, config.port);
                 config.intervalMs =
                     line.number("interval-ms", 0, pa::cli::kMaxMs, config.intervalMs);
             },
         .run =
             [&](const std::vector<std::string>& messages) {
                 pa::sim::AplipackSimulator controller(config);
                 // Printed and flushed at once so a script reading stdout learns the port, which
                 // matters when 0 was asked for.
                 std::printf("listening on port %d\n", controller.port());
                 std::fflush(stdout);
                 controller.send(messages);
                 // A year's wait stands for no limit, so the program ends only once every message
                 // has gone.
                 controller.waitUntilSent(messages.size(), std::chrono::hours(24 * 365));
                 std::printf("messages sent %zu, connections %d\n", controller.sentCount(),
                             controller.connections());
                 // The exit code is 0 whatever the counts printed above.
                 return 0;
             }});
}
