// The barcode reader as a program: writes one code per box on a serial device or to the clients of
// a TCP port, --interval-ms apart, then ends.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/text_encoding.h"
#include "tools/sim/reader_simulator.h"
#include "tools/sim/sim_cli.h"

namespace {

int Usage(FILE* to, int code) {
    std::fprintf(to,
                 "usage: sim_reader (--serial DEVICE | --tcp PORT) [--start TEXT] [--stop TEXT]\n"
                 "                  [--interval-ms MS] (BOXES | --code TEXT...)\n"
                 "Writes each code between the start (default none) and stop (default \\r)\n"
                 "strings, which take C escapes (\\x02, \\r, \\n), --interval-ms apart (default\n"
                 "1000). Codes of the ERP's pre-labels are their 25 characters.\n"
                 "BOXES:\n%s"
                 "  --code TEXT                       a code as typed (repeatable)\n",
                 pa::sim::kBoxSourceUsage);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::sim::ReaderConfig config;
    int intervalMs = 1000;
    return pa::sim::RunBoxProgram(
        {.name = "sim_reader",
         .textOption = "--code",
         .textNoun = "code",
         .compose = &pa::sim::ReaderCode,
         .usage = &Usage,
         .option =
             [&](const std::string& arg, const char* value) {
                 if (arg == "--serial")
                     config.serialDevice = value;
                 else if (arg == "--tcp")
                     config.tcpPort = std::atoi(value);
                 else if (arg == "--start")
                     config.start = pa::sim::Unescape(value);
                 else if (arg == "--stop")
                     config.stop = pa::sim::Unescape(value);
                 else if (arg == "--interval-ms")
                     intervalMs = std::atoi(value);
                 else
                     return false;
                 return true;
             },
         .run =
             [&](const std::vector<std::string>& codes) {
                 if (config.serialDevice.empty() && config.tcpPort < 0)
                     return Usage(stderr, 2);
                 pa::sim::ReaderSimulator reader(config);
                 if (config.tcpPort >= 0)
                     std::printf("listening on port %d\n", reader.tcpPort());
                 std::fflush(stdout);
                 size_t next = 0;
                 QTimer pace;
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
                 return app.exec();
             }},
        argc, argv);
}
