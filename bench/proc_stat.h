// A process's figures from /proc/PID/stat, for the benchmarks that watch another process.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace pa::bench {

struct ProcStat {
    pid_t ppid = 0;
    double cpuSeconds = 0;  // user + system
};

inline std::optional<ProcStat> LerProcStat(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string texto((std::istreambuf_iterator<char>(stat)), {});
    // The fields after the command's closing parenthesis: ppid is the 2nd, utime and stime the
    // 12th and 13th.
    const auto fim = texto.rfind(')');
    if (fim == std::string::npos)
        return std::nullopt;
    std::istringstream campos(texto.substr(fim + 1));
    std::string campo;
    ProcStat s;
    double utime = 0, stime = 0;
    for (int i = 1; i <= 13 && campos >> campo; ++i) {
        if (i == 2)
            s.ppid = static_cast<pid_t>(std::stol(campo));
        if (i == 12)
            utime = std::stod(campo);
        if (i == 13)
            stime = std::stod(campo);
    }
    s.cpuSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return s;
}

}  // namespace pa::bench
