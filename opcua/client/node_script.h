// Where the node side of the OPC UA pieces is found, and the command line that runs one of its
// scripts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pa::opcua {

// $PA_OPCUA_DIR; else the folder "opcua" beside the binary that holds this code (the library's
// folder, installed or in the build folder), or the library's private folder,
// lib/producao_automatizada/opcua, in the binary's folder or up to three above it (a program in
// bin/, a test in the build folder); empty when there is none.
std::filesystem::path OpcuaFolder();

// `node <folder>/<script> args...`. Throws std::runtime_error, with a line saying what is missing
// and how to install it, when the folder has no node_modules with node-opcua.
std::vector<std::string> NodeScript(const std::string& script,
                                    const std::vector<std::string>& args = {});

}  // namespace pa::opcua
