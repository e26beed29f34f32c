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
        "                     [--reply-timeout-ms MS] [--connect-timeout-ms MS]\n"
        "                     (BOXES | --record TEXT...)\n"
        "Connects to the station's server (default 127.0.0.1:2000), sends each record and\n"
        "waits for its reply: a reply ends after --quiet-ms (default 20) without bytes; a\n"
        "box without a byte of reply within --reply-timeout-ms (default 5000) has none.\n"
        "BOXES:\n%s"
        "  --record TEXT                     a record as typed (repeatable)\n",
        pa::sim::kBoxSourceUsage);
    return code;
}

double Ms(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::TorfresmaConfig config;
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
            else if (arg == "--record")
                source.texts.push_back(value);
            else
                return Usage(stderr, 2);
        }
        const std::vector<std::string> records =
            pa::sim::LoadTexts(source, &pa::sim::TorfresmaRecord);
        if (records.empty()) {
            std::fprintf(stderr, "sim_torfresma: no record to send\n");
            return 1;
        }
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_torfresma: %s\n", e.what());
        return 1;
    }
}
