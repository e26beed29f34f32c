/*
 * RunBoxProgram puts the shared box-source options next to a program's own options and reads both.
 * It then lets the program read its own, loads the texts and hands them to the program's run.
 * LoadTexts picks one source in a fixed order: a file, then texts typed on the command line, then
 * the ERP's pre-labels, whose database is attached to the session only for the read. Unescape
 * turns C-style escapes in command-line strings into bytes.
 */
#include "tools/sim/sim_cli.h"

#include <QCoreApplication>
#include <cctype>
#include <cstdio>

#include "common/text_encoding.h"
#include "db/connection.h"
#include "db/session.h"
#include "erp/erp.h"

namespace pa::sim {
namespace {

// The cast keeps chars above 127 from reaching isxdigit as negative values, which it does not
// accept.
bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

constexpr const char* kBoxesHelp =
    "\nThe boxes: those of the ERP's pre-labels (--sqlite or --postgres, with --line, --all and\n"
    "--tare-g; the password comes from PGPASSWORD or ~/.pgpass), the lines of --file, or texts\n"
    "given one by one.";

}  // namespace

int RunBoxProgram(const BoxProgram& program) {
    cli::CommandLine line(program.name, QString::fromUtf8(program.description) + kBoxesHelp);
    line.parser().addOptions({
        {"sqlite", "The ERP in a SQLite folder: the boxes of its pre-labels.", "FOLDER"},
        {"postgres", "The ERP on a PostgreSQL server: the boxes of its pre-labels.", "CONNINFO"},
        {"line", "Only the pre-labels of that production line.", "ID"},
        {"all", "Also the pre-labels whose box already has an entry lot."},
        {"tare-g", "Grams added to each pre-label's net weight.", "GRAMS"},
        {"file", "One text per line, sent as its bytes (Latin-1).", "FILE"},
        program.textOption,
    });
    line.parser().addOptions(program.options);
    return line.run(QCoreApplication::arguments(), [&] {
        line.checkDatabase(false);
        BoxSource source;
        source.sqliteFolder = line.value("sqlite").toStdString();
        source.pgConninfo = line.conninfo("postgres");
        source.file = line.value("file").toStdString();
        for (const QString& text : line.parser().values(program.textOption))
            source.texts.push_back(text.toStdString());
        source.filter.line = line.number("line", 1, 999999999);
        source.filter.tareGrams = line.number("tare-g", 0, 1000000);
        source.filter.pendingOnly = !line.isSet("all");
        // Runs after the source options are read and before any text is loaded, so a usage error
        // in the program's own options stops the run before a database is opened.
        program.configure(line);
        const std::vector<std::string> texts = LoadTexts(source, program.compose);
        if (texts.empty()) {
            std::fprintf(stderr, "%s: no %s to send\n", program.name, program.textNoun);
            return 1;
        }
        return program.run(texts);
    });
}

std::vector<std::string> LoadTexts(const BoxSource& source,
                                   std::string (*compose)(const BoxReading&)) {
    // A file wins over both other sources; its lines are returned without the Latin-1 conversion
    // that typed texts get below.
    if (!source.file.empty())
        return ReadLines(source.file);
    // Typed texts are used only when no database is given; with --sqlite or --postgres they are
    // ignored.
    if (!source.fromErp()) {
        std::vector<std::string> texts;
        for (const std::string& t : source.texts)
            texts.push_back(pa::Utf8ToLatin1(t));
        return texts;
    }
    auto& session = pa::db::Session::instance();
    // SQLite wins when both a folder and a connection string are given.
    if (!source.sqliteFolder.empty())
        session.attach(pa::db::kDataBase, pa::db::OwnSqlite(erp::OpenSqlite(source.sqliteFolder)));
    else
        session.attach(pa::db::kDataBase, pa::db::OpenPostgres(source.pgConninfo));
    std::vector<std::string> texts;
    for (const BoxReading& box : BoxesFromPreLabels(source.filter))
        texts.push_back(compose(box));
    session.detach(pa::db::kDataBase);
    return texts;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r') {
            out += '\r';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'x' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // Any other escaped character stands for itself, which turns a doubled backslash into
            // one and "\q" into q.
            out += c;
        }
    }
    return out;
}

}  // namespace pa::sim
