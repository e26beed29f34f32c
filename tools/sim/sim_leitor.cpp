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

// Prints the usage on `to` and returns `code`, so callers can return it straight from main.
int Usage(FILE* to, int code) {
    std::fprintf(to,
                 "usage: sim_leitor (--serial DEVICE | --tcp PORT) [--start TEXT] [--stop TEXT]\n"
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
    pa::sim::BoxSource source;
    int intervalMs = 1000;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h")
                return Usage(stdout, 0);
            // Box-source options are tried first; each remaining option takes the next argument as
            // its value.
            if (pa::sim::ParseBoxSourceOption(argc, argv, i, source))
                continue;
            // An option with no value after it, or an unknown option below, ends with the usage
            // and exit code 2.
            if (i + 1 >= argc)
                return Usage(stderr, 2);
            const char* value = argv[++i];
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
            else if (arg == "--code")
                source.texts.push_back(value);
            else
                return Usage(stderr, 2);
        }
        // Both a device and a port may be given, but at least one is required.
        if (config.serialDevice.empty() && config.tcpPort < 0)
            return Usage(stderr, 2);
        // Exceptions from reading the source that derive from std::exception land in the catch
        // below, which exits with 1.
        const std::vector<std::string> codes = pa::sim::LoadTexts(source, &pa::sim::ReaderCode);
        if (codes.empty()) {
            std::fprintf(stderr, "sim_leitor: no code to send\n");
            return 1;
        }
        pa::sim::ReaderSimulator reader(config);
        if (config.tcpPort >= 0)
            std::printf("listening on port %d\n", reader.tcpPort());
        std::fflush(stdout);
        // Index of the code that the next tick sends.
        size_t next = 0;
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, [&] {
            // The tick after the last code ends the loop. The first code also waits one interval,
            // so the program ends one interval after its last send.
            if (next == codes.size()) {
                app.quit();
                return;
            }
            // Prints whatever count send returns beside the code.
            const int peers = reader.send(codes[next]);
            std::printf("%s -> %d\n", pa::Latin1ToUtf8(codes[next]).c_str(), peers);
            std::fflush(stdout);
            ++next;
        });
        pace.start(intervalMs);
        // The timer fires only inside the event loop, which quit() above ends with 0.
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_leitor: %s\n", e.what());
        return 1;
    }
}
