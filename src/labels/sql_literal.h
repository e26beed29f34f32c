// Layout texts placed in composed SQL: constants as string literals and column names as quoted
// identifiers, their quotes doubled, so no layout text reaches beyond its own value.
#pragma once

#include <string>
#include <string_view>

namespace pa::labels {

std::string LiteralSql(std::string_view texto);       // 'it''s'
std::string IdentificadorSql(std::string_view nome);  // "A""B"
// TO_CHAR of a number column with a format; the format's decimal and group marks (D, G) come out
// as a decimal comma and a grouping point.
std::string NumeroComVirgula(const std::string& coluna, const std::string& formato);

}  // namespace pa::labels
