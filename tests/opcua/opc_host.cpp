// A host of the OPC client library, as the station's is: loads it at run time and connects, prints
// the pid of the library's bridge, then ends without disconnecting: "exit" returns from main (the
// library is unloaded), "wait" waits to be killed.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "opc_client.h"
#include "tests/opcua/bridge_process.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: opc_host LIBRARY ENDPOINT exit|wait\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    const auto connect = reinterpret_cast<decltype(&ConnectOPC)>(dlsym(library, "ConnectOPC"));
    if (!connect || connect("", argv[2], -1) < 0)
        return 1;
    std::printf("%d\n", pa::test::BridgeOf());
    std::fflush(stdout);
    if (std::string(argv[3]) == "wait")
        for (;;)
            pause();
    return 0;
}
