// What the simulator programs share: where their boxes come from and how bytes are written on a
// command line.
#pragma once

#include <cstdio>
#include <functional>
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

// The frame every box-sending program shares: the box source's options (--sqlite, --pg, --file,
// --line, --tare-g, --all), `textOption` for texts typed one by one, the program's own options
// (`option` takes each with its value and says whether it knows it), then `run` with the texts to
// send. A usage error prints `usage` and gives 2; nothing to send, or a run that throws, prints
// why after `name` and gives 1; otherwise `run`'s result.
struct BoxProgram {
    const char* name;        // "sim_torfresma"
    const char* textOption;  // "--record"
    const char* textNoun;    // "record", for "no record to send"
    std::string (*compose)(const BoxReading&);
    int (*usage)(FILE* to, int code);
    std::function<bool(const std::string& option, const char* value)> option;
    std::function<int(const std::vector<std::string>& texts)> run;
};
int RunBoxProgram(const BoxProgram& program, int argc, char** argv);

// C-style escapes (\r, \n, \t, \\, \xHH) turned into their bytes: "\x02" for STX.
std::string Unescape(const std::string& text);

}  // namespace pa::sim
