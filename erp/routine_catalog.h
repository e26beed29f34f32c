// The ERP's routines written in plain SQL (sql/routines.sql) and their names on each backend.
#pragma once

#include <string>
#include <vector>

namespace erp {

struct SqlRoutine {
    std::string name;                   // as the ERP calls it: "schema[.package].function"
    std::vector<std::string> argTypes;  // PostgreSQL types of $1, $2, ...
    std::string returns;                // PostgreSQL type, "void" for a procedure
    bool readsOnly = false;             // "stable": a function that changes nothing
    std::string body;                   // SQL statements over $1, $2, ..., names qualified
    std::string sqliteBody;             // the body without the PostgreSQL schemas' qualifiers

    bool isProcedure() const { return returns == "void"; }
    std::string postgresName() const;  // schema.package__function
    std::string sqliteName() const;    // schema__package__function
};

// Parses a catalog: each routine opens with "--@ name(type, ...) returns type".
// Throws std::runtime_error on a malformed header.
std::vector<SqlRoutine> ParseRoutineCatalog(const std::string& text);

// The routines of the embedded sql/routines.sql.
const std::vector<SqlRoutine>& SqlRoutines();

}  // namespace erp
