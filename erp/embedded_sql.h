// The ERP's SQL scripts, compiled into the library so that nothing is read from the source tree.
#pragma once

#include <span>
#include <string_view>

namespace erp {

struct EmbeddedScript {
    std::string_view name;  // path under erp/, e.g. "sql/schema.sql"
    std::string_view text;
};

std::span<const EmbeddedScript> EmbeddedScripts();

// The script of that name; throws std::logic_error when it was not embedded.
std::string_view Script(std::string_view name);

}  // namespace erp
