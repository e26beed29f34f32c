// Layout texts placed in composed SQL: constants as string literals and column names as quoted
// identifiers, their quotes doubled, so no layout text reaches beyond its own value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <string_view>
#include "db/field.h"

namespace pa::labels {

std::string LiteralSql(std::string_view texto);       // 'it''s'
std::string IdentificadorSql(std::string_view nome);  // "A""B"
// TO_CHAR of a number column with a format; the format's decimal and group marks (D, G) come out
// as a decimal comma and a grouping point.
std::string NumeroComVirgula(const std::string& coluna, const std::string& formato);

// One field of an export layout (ORNIX_VEN.LAYOUT_EXP_CAMPO and its record's row).
struct CampoLayout {
    std::string tipo;      // "V" a column of the data query, "U" one in Unicode, else a constant
    std::string conteudo;  // the constant, or the column's name
    std::string formato;   // of a number or a date column
    double tamanho = 0;    // the width of a fixed record's field
    bool fixo = false;     // the record's fields have fixed widths
    bool apara = false;    // blanks around the value are dropped
    std::string ordemRegistro;  // the record's order: the field's alias is "X" and it
};

// The data query's column that a "V" or "U" field names, as the backend reports it.
struct ColunaDados {
    std::string nome;
    db::FieldType tipo = db::FieldType::Text;
};

// The field as an item of the label statement's select list, with its alias; nullopt for a column
// of a type a label cannot show (a "U" field still sends its label straight to the port).
std::optional<std::string> ItemLayout(const CampoLayout& campo, const ColunaDados& coluna);

// The label statement: the items over the data query as a derived table (which PostgreSQL must
// name); with no item, one Null line per row.
std::string InstrucaoLayout(const std::vector<std::string>& itens, const std::string& sqlDados);

}  // namespace pa::labels
