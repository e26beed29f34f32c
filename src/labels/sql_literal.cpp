#include "labels/sql_literal.h"

namespace pa::labels {
namespace {

std::string Citar(std::string_view texto, char aspa) {
    std::string r(1, aspa);
    for (char c : texto) {
        r += c;
        if (c == aspa)
            r += aspa;
    }
    return r + aspa;
}

}  // namespace

std::string LiteralSql(std::string_view texto) {
    return Citar(texto, '\'');
}

std::string IdentificadorSql(std::string_view nome) {
    return Citar(nome, '"');
}

std::string NumeroComVirgula(const std::string& coluna, const std::string& formato) {
    const std::string texto = "TO_CHAR(" + coluna + ", " + LiteralSql(formato) + ")";
    if (formato.find_first_of("DdGg") == std::string::npos)
        return texto;
    // Both backends write D as '.' and G as ','; swap them through a character no mask writes.
    return "REPLACE(REPLACE(REPLACE(" + texto + ", '.', '~'), ',', '.'), '~', ',')";
}

}  // namespace pa::labels
