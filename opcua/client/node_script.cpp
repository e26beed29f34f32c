#include "opcua/client/node_script.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace pa::opcua {

std::filesystem::path OpcuaFolder() {
    namespace fs = std::filesystem;
    if (const char* dir = std::getenv("PA_OPCUA_DIR"); dir && *dir)
        return dir;
    // Beside the binary (the library, or the host in its folder); else the library's private
    // folder seen from a program in bin/ or from a test or benchmark deeper in the build folder.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OpcuaFolder), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code error;
    fs::path pasta = fs::canonical(info.dli_fname, error).parent_path();
    for (int nivel = 0; !error && nivel < 4; ++nivel, pasta = pasta.parent_path()) {
        for (const fs::path& candidata :
             {pasta / "opcua", pasta / "lib/producao_automatizada/opcua"})
            if (fs::exists(candidata / "client_bridge.js", error))
                return candidata;
    }
    return {};
}

std::vector<std::string> NodeScript(const std::string& script,
                                    const std::vector<std::string>& args) {
    const std::filesystem::path folder = OpcuaFolder();
    std::error_code error;
    if (!std::filesystem::exists(folder / "node_modules" / "node-opcua" / "package.json", error))
        throw std::runtime_error("falta " + (folder / "node_modules").string() +
                                 " (instale com: npm ci --prefix " + folder.string() + ")");
    std::vector<std::string> argv{"node", (folder / script).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace pa::opcua
