/*
 * Builds the label SQL from layout data. Constants go through LiteralSql and column names through
 * IdentificadorSql, both of which double their own quote character. ItemLayout turns one layout
 * field into a select item with its alias. InstrucaoLayout lists the items over the data query.
 */
#include "labels/sql_literal.h"

namespace pa::labels {
namespace {

std::string Citar(std::string_view texto, char aspa) {
    // Each quote character inside the text is doubled, so it's becomes 'it''s'.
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
    // A mask with no D or G produces no separators, so the TO_CHAR text is returned as it is.
    if (formato.find_first_of("DdGg") == std::string::npos)
        return texto;
    // Both backends write D as '.' and G as ','; swap them through a character no mask writes.
    return "REPLACE(REPLACE(REPLACE(" + texto + ", '.', '~'), ',', '.'), '~', ',')";
}

std::optional<std::string> ItemLayout(const CampoLayout& campo, const ColunaDados& coluna) {
    const std::string formato = LiteralSql(campo.formato);
    const std::string largura = std::to_string(static_cast<long long>(campo.tamanho));
    const bool unicode = campo.tipo == "U";
    // The alias is X followed by the record order, with UNICODE added for a "U" field: order "3"
    // gives X3UNICODE.
    std::string alias = "X" + campo.ordemRegistro;
    if (unicode)
        alias += "UNICODE";

    // Trimming takes precedence over fixed width. Otherwise a fixed field is right-padded to
    // tamanho, and number columns are trimmed before padding.
    auto padrao = [&](const std::string& expr, bool aparaAntes) {
        if (campo.apara)
            return "TRIM(" + expr + ")";
        if (!campo.fixo)
            return expr;
        return "RPAD(" + (aparaAntes ? "TRIM(" + expr + ")" : expr) + ", " + largura + ")";
    };
    std::string item;
    // Any type other than "V" or "U" is a constant, quoted as a literal.
    if (campo.tipo != "V" && !unicode) {
        item = padrao(LiteralSql(campo.conteudo), false);
    } else {
        const std::string nome = IdentificadorSql(coluna.nome);
        switch (coluna.tipo) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                item = padrao(NumeroComVirgula(nome, campo.formato), true);
                break;
            case db::FieldType::DateTime:
                item = padrao("TO_CHAR(" + nome + ", " + formato + ")", false);
                break;
            case db::FieldType::Text:
                item = padrao(nome, false);
                break;
            default:
                // Column types other than integer, float, date-time and text produce no item.
                return std::nullopt;
        }
    }
    return item + " " + IdentificadorSql(alias);
}

std::string InstrucaoLayout(const std::vector<std::string>& itens, const std::string& sqlDados) {
    // With no items, the statement still returns one Null line per data row.
    if (itens.empty())
        return "SELECT NULL LINHA FROM (" + sqlDados + ") DADOS";
    std::string sql = "SELECT " + itens[0];
    for (size_t i = 1; i < itens.size(); ++i)
        sql += ",\n" + itens[i];
    return sql + "\n   FROM (" + sqlDados + ") DADOS";
}

}  // namespace pa::labels
