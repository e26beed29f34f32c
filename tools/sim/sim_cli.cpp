#include "tools/sim/sim_cli.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "common/text_encoding.h"
#include "db/connection.h"
#include "db/session.h"
#include "erp/erp.h"

namespace pa::sim {
namespace {

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Consumes the option at argv[i] (and its value) when it is one of BoxSource's; false when it is
// not one of them; throws std::invalid_argument when its value is missing.
bool ParseBoxSourceOption(int argc, char** argv, int& i, BoxSource& source) {
    const std::string arg = argv[i];
    if (arg == "--all") {
        source.filter.pendingOnly = false;
        return true;
    }
    std::string* text = arg == "--sqlite" ? &source.sqliteFolder
                        : arg == "--pg"   ? &source.pgConninfo
                        : arg == "--file" ? &source.file
                                          : nullptr;
    if (!text && arg != "--line" && arg != "--tare-g")
        return false;
    if (i + 1 >= argc)
        throw std::invalid_argument(arg + " needs a value");
    const std::string value = argv[++i];
    if (text)
        *text = value;
    else if (arg == "--line")
        source.filter.line = std::atoll(value.c_str());
    else
        source.filter.tareGrams = std::atoll(value.c_str());
    return true;
}

}  // namespace

int RunBoxProgram(const BoxProgram& program, int argc, char** argv) {
    BoxSource source;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h")
                return program.usage(stdout, 0);
            if (ParseBoxSourceOption(argc, argv, i, source))
                continue;
            if (i + 1 >= argc)
                return program.usage(stderr, 2);
            const char* value = argv[++i];
            if (arg == program.textOption)
                source.texts.push_back(value);
            else if (!program.option(arg, value))
                return program.usage(stderr, 2);
        }
        const std::vector<std::string> texts = LoadTexts(source, program.compose);
        if (texts.empty()) {
            std::fprintf(stderr, "%s: no %s to send\n", program.name, program.textNoun);
            return 1;
        }
        return program.run(texts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.name, e.what());
        return 1;
    }
}

std::vector<std::string> LoadTexts(const BoxSource& source,
                                   std::string (*compose)(const BoxReading&)) {
    if (!source.file.empty())
        return ReadLines(source.file);
    if (!source.fromErp()) {
        std::vector<std::string> texts;
        for (const std::string& t : source.texts)
            texts.push_back(pa::Utf8ToLatin1(t));
        return texts;
    }
    auto& session = pa::db::Session::instance();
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
            out += c;
        }
    }
    return out;
}

}  // namespace pa::sim
