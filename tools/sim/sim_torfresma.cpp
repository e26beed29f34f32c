// The Torfresma controller as a program: connects to the station, sends one reading record per
// box, waits for each reply and prints it with its latency, then a summary.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "common/text_encoding.h"
#include "tools/sim/sim_cli.h"
#include "tools/sim/torfresma_simulator.h"

namespace {

constexpr const char* kDescription =
    "Connects to the station's server (default 127.0.0.1:2000), sends each record and waits for\n"
    "its reply: a reply ends after --quiet-ms (default 20) without bytes; a box without a byte\n"
    "of reply within --reply-timeout-ms (default 5000) has none; --pause-ms (default 0) passes\n"
    "after each box before the next.";

// Nanoseconds as fractional milliseconds, printed with three decimals: 2345678 ns prints as 2.346.
double Ms(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sends the records, one line per exchange, then the summary; 0 when every box was answered.
int Enviar(pa::sim::TorfresmaConfig config, const std::vector<std::string>& records) {
    // Each box has one of three outcomes: not sent because the station could not be reached, sent
    // with no reply, or answered with the reply text. The latency is read only for answered
    // exchanges.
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
    // A year stands for no limit.
    controller.waitUntilIdle(std::chrono::hours(24 * 365));
    const auto exchanges = controller.exchanges();
    // Counts the boxes that got a reply. The summary's box count comes from the exchanges, not
    // from the records.
    size_t answered = 0;
    for (const auto& e : exchanges)
        answered += e.answered() ? 1 : 0;
    std::printf("boxes %zu, replies %zu", exchanges.size(), answered);
    // p99 is printed only alongside a median.
    if (auto p50 = pa::sim::LatencyPercentile(exchanges, 0.5))
        std::printf(", latency p50 %.3f ms, p99 %.3f ms", Ms(*p50),
                    Ms(*pa::sim::LatencyPercentile(exchanges, 0.99)));
    std::printf("\n");
    // Exit 0 only when every exchange got a reply.
    return answered == exchanges.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::TorfresmaConfig config;
    return pa::sim::RunBoxProgram(
        {.name = "sim_torfresma",
         .description = kDescription,
         .textOption = {"record", "A record as typed (repeatable).", "TEXT"},
         .textNoun = "record",
         .compose = &pa::sim::TorfresmaRecord,
         .options = {{"host", "The station's host (default 127.0.0.1).", "HOST"},
                     {"port", "The station's port (default 2000).", "PORT"},
                     {"quiet-ms", "Silence that ends a reply.", "MS"},
                     {"reply-timeout-ms", "Wait for a reply's first byte.", "MS"},
                     {"connect-timeout-ms", "Wait for the station to accept a connection.", "MS"},
                     {"pause-ms", "Pause after each box.", "MS"}},
         .configure =
             [&](const pa::cli::CommandLine& line) {
                 if (line.isSet("host"))
                     config.host = line.value("host").toStdString();
                 // 1..65535, because this is a port to connect to.
                 config.port = line.number("port", 1, 65535, config.port);
                 config.quietMs = line.number("quiet-ms", 1, pa::cli::kMaxMs, config.quietMs);
                 config.replyTimeoutMs =
                     line.number("reply-timeout-ms", 1, pa::cli::kMaxMs, config.replyTimeoutMs);
                 // Of the timeouts, only this one accepts 0.
                 config.connectTimeoutMs =
                     line.number("connect-timeout-ms", 0, pa::cli::kMaxMs, config.connectTimeoutMs);
                 config.pauseMs = line.number("pause-ms", 0, pa::cli::kMaxMs, config.pauseMs);
             },
         .run = [&](const std::vector<std::string>& records) { return Enviar(config, records); }});
}
