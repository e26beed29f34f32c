// A label's ZPL put together from the layout's own text and text from outside it (a device's,
// an operator's, a database value), so that outside text prints as text and never acts as a
// command: a record carrying "^XZ^XA" or "~JR" must not end the label, start another or reset
// the printer.
#pragma once

#include <string>
#include <vector>

namespace pa::labels {

struct TrechoZpl {
    std::string texto;
    bool externo = false;  // from outside the layout
};

// The pieces joined. The layout's pieces stay as they are. An outside piece that falls in a
// field's data (after the layout's ^FD or ^FV, up to its next command) and holds a "^" or a "~"
// has them written as hexadecimal escapes (^FH): the field gets a ^FH with an indicator that its
// own text does not use when it has none, and with one the outside pieces' indicators are escaped
// too. Outside text that the layout places among its commands (a coordinate, a snippet its data
// query builds) is the layout's design and stays as it is.
std::string ComporZpl(const std::vector<TrechoZpl>& trechos);

// The pieces of one line without the blanks and control characters at its two ends (as Trim).
void AparaTrechos(std::vector<TrechoZpl>& linha);

}  // namespace pa::labels
