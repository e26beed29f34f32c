// What the simulator programs share: where their boxes come from and how bytes are written on a
// command line.
#pragma once

#include <string>
#include <vector>

#include "tools/sim/pre_label_boxes.h"

namespace pa::sim {

// The options every program takes for its boxes: an ERP to read the pre-labels from (a SQLite
// folder or a PostgreSQL connection string; a password comes from PGPASSWORD or ~/.pgpass, never
// from the command line), a file, or texts given one by one.
struct BoxSource {
    std::string sqliteFolder;
    std::string pgConninfo;
    std::string file;
    std::vector<std::string> texts;  // UTF-8 as typed; sent as Latin-1
    PreLabelFilter filter;
    bool fromErp() const { return !sqliteFolder.empty() || !pgConninfo.empty(); }
};

// Consumes the option at argv[i] (and its value) when it is one of BoxSource's: --sqlite, --pg,
// --file, --line, --tare-g, --all. Returns false when the option is not one of them; throws
// std::invalid_argument when its value is missing.
bool ParseBoxSourceOption(int argc, char** argv, int& i, BoxSource& source);
inline constexpr const char* kBoxSourceUsage =
    "  --sqlite FOLDER | --pg CONNINFO   the boxes of the ERP's pre-labels\n"
    "      --line ID                     only the pre-labels of that line\n"
    "      --all                         also those whose box already has an entry lot\n"
    "      --tare-g GRAMS                added to each pre-label's net weight\n"
    "  --file FILE                       one text per line, sent as its bytes (Latin-1)\n";

// The texts to send: `compose` applied to each pre-label's box, the file's lines, or the texts
// converted to Latin-1. Throws std::runtime_error or pa::db::DatabaseError.
std::vector<std::string> LoadTexts(const BoxSource& source,
                                   std::string (*compose)(const BoxReading&));

// C-style escapes (\r, \n, \t, \\, \xHH) turned into their bytes: "\x02" for STX.
std::string Unescape(const std::string& text);

}  // namespace pa::sim
