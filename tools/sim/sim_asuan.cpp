// The Asuan controller as a program: an OPC UA server that offers one box at a time to the station
// (identifier, 32 data items, acknowledge item), prints each box the station takes with its
// record-to-acknowledge latency, then a summary.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "common/text_encoding.h"
#include "tools/sim/asuan_simulator.h"
#include "tools/sim/sim_cli.h"

namespace {

constexpr const char* kDescription =
    "Serves OPC UA on 127.0.0.1:PORT (default 4840): the identifier item (default\n"
    "ns=1;s=Asuan.Ident), the data items NODE[0]..NODE[31] (default ns=1;s=Asuan.Dados) and\n"
    "the acknowledge item (default ns=1;s=Asuan.Ack). A box is offered while the station's\n"
    "acknowledge is \"1\" and taken at its \"0\"; --pause-ms (default 0) passes before the\n"
    "next. Misbehaviour: --missing leaves a node out, --bad-data makes a data item hold \"4A\",\n"
    "--reject-sessions 1 takes no session. Ends when every box is taken.";

// Nanoseconds as fractional milliseconds: 1500000 ns gives 1.5.
double Ms(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int Servir(pa::sim::AsuanConfig config, const std::vector<std::string>& records) {
    // Set on this copy of the config before the controller is built, so the simulator receives it
    // with the rest. The record is Latin-1 and is converted to UTF-8 for the terminal.
    config.onExchange = [](const pa::sim::AsuanExchange& e) {
        std::printf("%s taken (%.3f ms)\n", pa::Latin1ToUtf8(e.record).c_str(), Ms(e.latency));
        std::fflush(stdout);
    };
    pa::sim::AsuanSimulator controller(config);
    // Flushed so a script reading stdout gets the endpoint before any box is served.
    std::printf("listening on %s\n", controller.endpoint().c_str());
    std::fflush(stdout);
    controller.send(records);
    // A year stands for no limit. The result tells whether every box was taken, and it decides the
    // exit code below.
    const bool all = controller.waitUntilIdle(std::chrono::hours(24 * 365));
    const auto exchanges = controller.exchanges();
    std::printf("boxes %zu, taken %zu", records.size(), exchanges.size());
    // The percentiles are printed only when the median has a value; otherwise the summary stops at
    // the two counts.
    if (auto p50 = pa::sim::LatencyPercentile(exchanges, 0.5))
        std::printf(", latency p50 %.3f ms, p99 %.3f ms", Ms(*p50),
                    Ms(*pa::sim::LatencyPercentile(exchanges, 0.99)));
    std::printf("\n");
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::AsuanConfig config;
    return pa::sim::RunBoxProgram(
        {.name = "sim_asuan",
         .description = kDescription,
         .textOption = {"record", "A record as typed, at most 32 characters (repeatable).", "TEXT"},
         .textNoun = "record",
         .compose = &pa::sim::AsuanRecord,
         .options = {{"port", "The port to serve (default 4840; 0: a free one).", "PORT"},
                     {"ident", "The identifier item.", "NODE"},
                     {"data", "The data items' prefix.", "NODE"},
                     {"ack", "The acknowledge item.", "NODE"},
                     {"pause-ms", "Pause after a box is taken.", "MS"},
                     {"missing", "A node left out.", "NODE"},
                     {"bad-data", "The data item that holds \"4A\".", "INDEX"},
                     {"reject-sessions", "1: no session is taken.", "0|1"}},
         .configure =
             [&](const pa::cli::CommandLine& line) {
                 config.port = line.number("port", 0, 65535, config.port);
                 // Each node identifier replaces its default only when given.
                 if (line.isSet("ident"))
                     config.identItem = line.value("ident").toStdString();
                 if (line.isSet("data"))
                     config.dataItem = line.value("data").toStdString();
                 if (line.isSet("ack"))
                     config.ackItem = line.value("ack").toStdString();
                 config.pauseMs = line.number("pause-ms", 0, pa::cli::kMaxMs, config.pauseMs);
                 // Read even when the option is not set, which leaves missingItem empty.
                 config.missingItem = line.value("missing").toStdString();
                 // The range 0..31 matches the 32 data items NODE[0]..NODE[31].
                 config.badDataItem = line.number("bad-data", 0, 31, config.badDataItem);
                 // Only the value 1 turns session rejection on.
                 config.rejectSessions = line.number("reject-sessions", 0, 1) == 1;
             },
         .run = [&](const std::vector<std::string>& records) { return Servir(config, records); }});
}
