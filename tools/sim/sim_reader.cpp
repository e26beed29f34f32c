// The barcode reader as a program: writes one code per box on a serial device or to the clients of
// a TCP port, --interval-ms apart, then ends.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <string>

#include "common/text_encoding.h"
#include "tools/sim/reader_simulator.h"
#include "tools/sim/sim_cli.h"

namespace {

constexpr const char* kDescription =
    "Writes each code on a serial device (--serial) or to the clients of a TCP port (--tcp),\n"
    "between the start (default none) and stop (default \\r) strings, which take C escapes\n"
    "(\\x02, \\r, \\n), --interval-ms apart (default 1000). Codes of the ERP's pre-labels are\n"
    "their 25 characters.";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::ReaderConfig config;
    int intervalMs = 1000;
    return pa::sim::RunBoxProgram(
        {.name = "sim_reader",
         .description = kDescription,
         .textOption = {"code", "A code as typed (repeatable).", "TEXT"},
         .textNoun = "code",
         .compose = &pa::sim::ReaderCode,
         .options = {{"serial", "The serial device to write on.", "DEVICE"},
                     {"tcp", "The TCP port to serve (0: a free one).", "PORT"},
                     {"start", "Written before each code.", "TEXT"},
                     {"stop", "Written after each code (default \\r).", "TEXT"},
                     {"interval-ms", "Pause between two codes (default 1000).", "MS"}},
         .configure =
             [&](const pa::cli::CommandLine& line) {
                 // tcpPort keeps ReaderConfig's value when --tcp is absent; a negative value means
                 // no TCP.
                 config.serialDevice = line.value("serial").toStdString();
                 config.tcpPort = line.number("tcp", 0, 65535, config.tcpPort);
                 // A usage error here ends the run before any box is loaded.
                 if (config.serialDevice.empty() && config.tcpPort < 0)
                     throw pa::cli::UsageError("informe --serial DEVICE ou --tcp PORT");
                 // Escapes are turned into bytes only for the strings given; otherwise
                 // ReaderConfig's defaults stay.
                 if (line.isSet("start"))
                     config.start = pa::sim::Unescape(line.value("start").toStdString());
                 if (line.isSet("stop"))
                     config.stop = pa::sim::Unescape(line.value("stop").toStdString());
                 // 0 is accepted as the pause between codes.
                 intervalMs = line.number("interval-ms", 0, pa::cli::kMaxMs, intervalMs);
             },
         .run =
             [&](const std::vector<std::string>& codes) {
                 // Built inside run, after the codes are loaded, so an empty source never opens
                 // the device.
                 pa::sim::ReaderSimulator reader(config);
                 if (config.tcpPort >= 0)
                     std::printf("listening on port %d\n", reader.tcpPort());
                 std::fflush(stdout);
                 size_t next = 0;
                 QTimer pace;
                 // Each tick sends one code, and the tick after the last code ends the event loop.
                 // The first code waits one interval, and the program ends one interval after its
                 // last send.
                 QObject::connect(&pace, &QTimer::timeout, [&] {
                     if (next == codes.size()) {
                         app.quit();
                         return;
                     }
                     const int peers = reader.send(codes[next]);
                     std::printf("%s -> %d\n", pa::Latin1ToUtf8(codes[next]).c_str(), peers);
                     std::fflush(stdout);
                     ++next;
                 });
                 pace.start(intervalMs);
                 // The exit code is the event loop's, which quit() leaves at 0.
                 return app.exec();
             }});
}
