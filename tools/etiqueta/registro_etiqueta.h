// A label record read from text: one field of TEtiqueta per line, "name = value", by the field's
// own name.
#pragma once

#include <stdexcept>
#include <string>

#include "labels/etiqueta.h"

namespace pa::ferramenta {

struct ErroRegistro : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sets the field `nome` from `valor`. Integer fields take an integer they can hold; yes/no fields
// take 1/0, sim/não or true/false; dates dd/mm/yyyy [hh:nn[:ss]], or "hoje" with an optional +N or
// -N days (and the same after a time: "hoje+60"); nullable fields take "null" or nothing for Null,
// a number, a date or a text; listaLoteAbate takes "lot:pieces" pairs separated by commas. Window
// objects and queries are not fields of a record. Throws ErroRegistro naming the field.
void DefinirCampo(labels::TEtiqueta& etiqueta, const std::string& nome, const std::string& valor);

// Reads a whole record: blank lines and lines starting with '#' are skipped. Throws ErroRegistro
// with the line's number.
labels::TEtiqueta LerRegistro(const std::string& texto);

}  // namespace pa::ferramenta
