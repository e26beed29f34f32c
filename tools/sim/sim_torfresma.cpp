// The Torfresma controller as a program: connects to the station, sends one reading record per
// box, waits for each reply and prints it with its latency, then a summary.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/text_encoding.h"
#include "tools/sim/sim_cli.h"
#include "tools/sim/torfresma_simulator.h"

namespace {

int Usage(FILE* to, int code) {
    std::fprintf(
        to,
        "usage: sim_torfresma [--host HOST] [--port PORT] [--quiet-ms MS]\n"
        "                     [--reply-timeout-ms MS] [--connect-timeout-ms MS] [--pause-ms MS]\n"
        "                     (BOXES | --record TEXT...)\n"
        "Connects to the station's server (default 127.0.0.1:2000), sends each record and\n"
        "waits for its reply: a reply ends after --quiet-ms (default 20) without bytes; a\n"
        "box without a byte of reply within --reply-timeout-ms (default 5000) has none;\n"
        "--pause-ms (default 0) passes after each box before the next.\n"
        "BOXES:\n%s"
        "  --record TEXT                     a record as typed (repeatable)\n",
        pa::sim::kBoxSourceUsage);
    return code;
}

double Ms(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sends the records, one line per exchange, then the summary; 0 when every box was answered.
int Enviar(pa::sim::TorfresmaConfig config, const std::vector<std::string>& records) {
    config.onExchange = [](const pa::sim::TorfresmaExchange& e) {
        const std::string record = pa::Latin1ToUtf8(e.record);
        if (!e.sent)
            std::printf("%s -> (station not reachable)\n", record.c_str());
        else if (!e.answered())
            std::printf("%s -> (no reply)\n", record.c_str());
        else
            std::printf("%s -> %s (%.3f ms)\n", record.c_str(), e.replyText().c_str(),
                        Ms(*e.latency));
        std::fflush(stdout);
    };
    pa::sim::TorfresmaSimulator controller(config);
    controller.send(records);
    controller.waitUntilIdle(std::chrono::hours(24 * 365));
    const auto exchanges = controller.exchanges();
    size_t answered = 0;
    for (const auto& e : exchanges)
        answered += e.answered() ? 1 : 0;
    std::printf("boxes %zu, replies %zu", exchanges.size(), answered);
    if (auto p50 = pa::sim::LatencyPercentile(exchanges, 0.5))
        std::printf(", latency p50 %.3f ms, p99 %.3f ms", Ms(*p50),
                    Ms(*pa::sim::LatencyPercentile(exchanges, 0.99)));
    std::printf("\n");
    return answered == exchanges.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::TorfresmaConfig config;
    return pa::sim::RunBoxProgram(
        {.name = "sim_torfresma",
         .textOption = "--record",
         .textNoun = "record",
         .compose = &pa::sim::TorfresmaRecord,
         .usage = &Usage,
         .option =
             [&](const std::string& arg, const char* value) {
                 if (arg == "--host")
                     config.host = value;
                 else if (arg == "--port")
                     config.port = std::atoi(value);
                 else if (arg == "--quiet-ms")
                     config.quietMs = std::atoi(value);
                 else if (arg == "--reply-timeout-ms")
                     config.replyTimeoutMs = std::atoi(value);
                 else if (arg == "--connect-timeout-ms")
                     config.connectTimeoutMs = std::atoi(value);
                 else if (arg == "--pause-ms")
                     config.pauseMs = std::atoi(value);
                 else
                     return false;
                 return true;
             },
         .run = [&](const std::vector<std::string>& records) { return Enviar(config, records); }},
        argc, argv);
}
