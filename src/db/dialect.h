// Renders the ERP's Oracle-dialect SQL for the backend in use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pa::db {

enum class BackendKind { Sqlite, Postgres };

struct RenderedStatement {
    std::string sql;
    // Parameter names (upper case) in the order the backend numbers them: one entry per distinct
    // name ($1, $2, ... on PostgreSQL; ?1, ?2, ... on SQLite).
    std::vector<std::string> params;
};

// One Oracle statement, or an anonymous block of calls, becomes one or more statements (none
// for a SET ROLE on SQLite, which has no roles).
// Throws DialectError naming the construct it cannot render.
std::vector<RenderedStatement> RenderSql(std::string_view oracleSql, BackendKind backend);

// The statement's parameter names (upper case), each once, in order of first appearance.
std::vector<std::string> ParamNames(std::string_view oracleSql);

// RenderSql and ParamNames of a text, worked out once in the process and shared by every query
// that runs that text (thread-safe; a text that does not render is not kept).
std::shared_ptr<const std::vector<RenderedStatement>> CachedRendering(const std::string& oracleSql,
                                                                      BackendKind backend);
std::shared_ptr<const std::vector<std::string>> CachedParamNames(const std::string& oracleSql);

}  // namespace pa::db
