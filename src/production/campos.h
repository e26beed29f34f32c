// Reading the cycle's statements: a column of the current row, Null when the statement is closed
// or has no row.
#pragma once

#include <string_view>

#include "common/value.h"
#include "db/query.h"

namespace pa::production {

inline Value Campo(const db::Query& q, std::string_view nome) {
    if (!q.active())
        return Value::null();
    return q.fieldByName(nome).value();
}

// A number read from a column or a text: Null, Empty and a blank text count as 0; any other text
// that is not a number throws ConversionError.
double Numero(const Value& v);

// A column of the current row as a number: 0 when the statement is closed or has no row, and
// for Null or a blank text.
inline double NumeroCampo(const db::Query& q, std::string_view nome) {
    return Numero(Campo(q, nome));
}

// A Null for 0, else the number.
inline Value NuloSeZero(double v) {
    return v == 0 ? Value::null() : Value(v);
}

}  // namespace pa::production
