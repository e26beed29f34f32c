/*
 * Splits a text catalog of SQL routines into SqlRoutine records. A line starting with "--@" opens
 * a routine and is parsed by a regex into name, argument types, return type and the "stable" flag.
 * The lines after it, up to the next header, form the body. Each body is trimmed and must not be
 * empty, and its SQLite copy has the PostgreSQL schema qualifiers removed. SqlRoutines parses the
 * embedded script once and keeps the result.
 */
#include "erp/routine_catalog.h"

#include <regex>
#include <sstream>
#include <stdexcept>

#include "common/text_encoding.h"
#include "erp/embedded_sql.h"

namespace erp {

namespace {

std::string Trim(const std::string& s) {
    return std::string(pa::TrimChars(s, " \t\r\n"));
}

SqlRoutine ParseHeader(const std::string& header) {
    static const std::regex re(
        R"(^\s*([a-z_][a-z0-9_]*(?:\.[a-z_][a-z0-9_]*){1,2})\s*\(([^)]*)\)\s+returns\s+([a-z ]+?)(\s+stable)?\s*$)");
    std::smatch m;
    if (!std::regex_match(header, m, re))
        throw std::runtime_error("malformed routine header: " + header);
    SqlRoutine r;
    r.name = m[1];
    r.returns = m[3];
    r.readsOnly = m[4].matched;
    std::stringstream args(m[2].str());
    // Blank pieces are skipped, so "()" gives no argument types.
    for (std::string a; std::getline(args, a, ',');)
        if (auto t = Trim(a); !t.empty())
            r.argTypes.push_back(t);
    return r;
}

}  // namespace

std::string SqlRoutine::postgresName() const {
    std::string out = name;
    // Only the second dot is replaced: "ornix.pkg.f" becomes "ornix.pkg__f", and "ornix.f" stays
    // as it is.
    if (const auto second = out.find('.', out.find('.') + 1); second != std::string::npos)
        out.replace(second, 1, "__");
    return out;
}

std::string SqlRoutine::sqliteName() const {
    std::string out;
    // Every dot becomes "__": "ornix.pkg.f" becomes "ornix__pkg__f".
    for (char c : name)
        out += c == '.' ? std::string("__") : std::string(1, c);
    return out;
}

std::vector<SqlRoutine> ParseRoutineCatalog(const std::string& text) {
    static const std::string kMark = "--@";
    std::vector<SqlRoutine> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kMark, 0) == 0) {
            out.push_back(ParseHeader(line.substr(kMark.size())));
        } else if (!out.empty()) {
            out.back().body += line;
            out.back().body += '\n';
        }
    }
    // The schemas of PostgreSQL's own and orafce's functions and of the ERP's compatibility
    // functions; on SQLite those functions are registered without a schema.
    static const std::regex kQualifier(R"(\b(ornix_compat|oracle|pg_catalog)\.)");
    for (auto& r : out) {
        r.body = Trim(r.body);
        if (r.body.empty())
            throw std::runtime_error("routine without a body: " + r.name);
        // Example: "oracle.trunc(x)" becomes "trunc(x)".
        r.sqliteBody = std::regex_replace(r.body, kQualifier, "");
    }
    return out;
}

const std::vector<SqlRoutine>& SqlRoutines() {
    // A function-local static is built on the first call only; a malformed script makes that call
    // throw.
    static const std::vector<SqlRoutine> routines =
        ParseRoutineCatalog(std::string(Script("sql/routines.sql")));
    return routines;
}

}  // namespace erp
