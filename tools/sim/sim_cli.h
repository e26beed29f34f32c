// What the simulator programs share: where their boxes come from and how bytes are written on a
// command line.
#pragma once

#include <QCommandLineOption>
#include <functional>
#include <string>
#include <vector>

#include "tools/cli/command_line.h"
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

// The texts to send: `compose` applied to each pre-label's box, the file's lines, or the texts
// converted to Latin-1. Throws std::runtime_error or pa::db::DatabaseError.
std::vector<std::string> LoadTexts(const BoxSource& source,
                                   std::string (*compose)(const BoxReading&));

// The frame every box-sending program shares, on the program's QCoreApplication: the box
// source's options (--sqlite, --postgres, --file, --line, --tare-g, --all), `textOption` for texts
// typed one by one, and the program's own `options`. `configure` reads the program's own from the
// command line (pa::cli::CommandLine::number... throw pa::cli::UsageError), then `run` gets the
// texts to send. Help and version give 0 and a usage error 2; nothing to send, or a run that
// throws, prints why after `name` and gives 1; otherwise `run`'s result.
struct BoxProgram {
    const char* name;               // "sim_torfresma"
    const char* description;        // what the program does, for its --help
    QCommandLineOption textOption;  // {"record", "A record as typed (repeatable).", "TEXT"}
    const char* textNoun;           // "record", for "no record to send"
    std::string (*compose)(const BoxReading&);
    QList<QCommandLineOption> options;
    std::function<void(const pa::cli::CommandLine&)> configure;
    std::function<int(const std::vector<std::string>& texts)> run;
};
int RunBoxProgram(const BoxProgram& program);

// C-style escapes (\r, \n, \t, \\, \xHH) turned into their bytes: "\x02" for STX.
std::string Unescape(const std::string& text);

}  // namespace pa::sim
