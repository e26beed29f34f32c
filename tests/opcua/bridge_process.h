// The OPC client library's bridge among a process's children.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pa::test {

// The pid of the child of `parent` that runs client_bridge.js, or -1.
inline pid_t BridgeOf(pid_t parent = getpid()) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        pid_t ppid = 0;
        if (!(stat >> pid >> name >> state >> ppid) || ppid != parent)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        const std::string line((std::istreambuf_iterator<char>(cmdline)), {});
        if (line.find("client_bridge.js") != std::string::npos)
            return std::stoi(pid);
    }
    return -1;
}

}  // namespace pa::test
