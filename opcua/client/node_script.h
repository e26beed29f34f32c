// Where the node side of the OPC UA pieces is found, and the command line that runs one of its
// scripts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pa::opcua {

// $PA_OPCUA_DIR; else the folder "opcua" beside the binary that holds this code (the library's
// folder, installed or in the build tree); else the source tree's "opcua".
std::filesystem::path OpcuaFolder();

// `node <folder>/<script> args...`. Throws std::runtime_error, with a line saying what is missing
// and how to install it, when the folder has no node_modules with node-opcua.
std::vector<std::string> NodeScript(const std::string& script,
                                    const std::vector<std::string>& args = {});

}  // namespace pa::opcua
