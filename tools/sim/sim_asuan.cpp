// The Asuan controller as a program: an OPC UA server that offers one box at a time to the station
// (identifier, 32 data items, acknowledge item), prints each box the station takes with its
// record-to-acknowledge latency, then a summary.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_encoding.h"
#include "tools/sim/asuan_simulator.h"
#include "tools/sim/sim_cli.h"

namespace {

int Usage(FILE* to, int code) {
    std::fprintf(
        to,
        "usage: sim_asuan [--port PORT] [--ident NODE] [--data NODE] [--ack NODE] [--pause-ms MS]\n"
        "                 [--missing NODE] [--bad-data INDEX] [--reject-sessions 1]\n"
        "                 (BOXES | --record TEXT...)\n"
        "Serves OPC UA on 127.0.0.1:PORT (default 4840): the identifier item (default\n"
        "ns=1;s=Asuan.Ident), the data items NODE[0]..NODE[31] (default ns=1;s=Asuan.Dados)\n"
        "and the acknowledge item (default ns=1;s=Asuan.Ack). A box is offered while the\n"
        "station's acknowledge is \"1\" and taken at its \"0\"; --pause-ms (default 0) passes\n"
        "before the next. Misbehaviour: --missing leaves a node out, --bad-data makes a data\n"
        "item hold \"4A\", --reject-sessions 1 takes no session. Ends when every box is taken.\n"
        "BOXES:\n%s"
        "  --record TEXT                     a record as typed, at most 32 characters "
        "(repeatable)\n",
        pa::sim::kBoxSourceUsage);
    return code;
}

double Ms(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int Servir(pa::sim::AsuanConfig config, const std::vector<std::string>& records) {
    config.onExchange = [](const pa::sim::AsuanExchange& e) {
        std::printf("%s taken (%.3f ms)\n", pa::Latin1ToUtf8(e.record).c_str(), Ms(e.latency));
        std::fflush(stdout);
    };
    pa::sim::AsuanSimulator controller(config);
    std::printf("listening on %s\n", controller.endpoint().c_str());
    std::fflush(stdout);
    controller.send(records);
    const bool all = controller.waitUntilIdle(std::chrono::hours(24 * 365));
    const auto exchanges = controller.exchanges();
    std::printf("boxes %zu, taken %zu", records.size(), exchanges.size());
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
         .textOption = "--record",
         .textNoun = "record",
         .compose = &pa::sim::AsuanRecord,
         .usage = &Usage,
         .option =
             [&](const std::string& arg, const char* value) {
                 if (arg == "--port")
                     config.port = std::atoi(value);
                 else if (arg == "--ident")
                     config.identItem = value;
                 else if (arg == "--data")
                     config.dataItem = value;
                 else if (arg == "--ack")
                     config.ackItem = value;
                 else if (arg == "--pause-ms")
                     config.pauseMs = std::atoi(value);
                 else if (arg == "--missing")
                     config.missingItem = value;
                 else if (arg == "--bad-data")
                     config.badDataItem = std::atoi(value);
                 else if (arg == "--reject-sessions")
                     config.rejectSessions = std::atoi(value) != 0;
                 else
                     return false;
                 return true;
             },
         .run = [&](const std::vector<std::string>& records) { return Servir(config, records); }},
        argc, argv);
}
