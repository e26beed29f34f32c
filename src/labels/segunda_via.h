// A second copy of a recorded box's label: the record that prints it again, with a reason, on
// the label run's own second-copy road, writing nothing to stock.
#pragma once

#include <stdexcept>
#include <string>

#include "labels/etiqueta.h"

namespace pa::labels {

// The box cannot have a second copy: no box, or more than one, has that number, or it was
// cancelled. The text says which, in the operator's words.
struct ErroSegundaVia : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `modelo`, the station's record for a box label (its layouts, printer, workstation and carcass
// marking), made into the record of a second copy of the box `numeroCaixa` for the reason
// `idMotivo`: the box's own data read back from its entry lot on the library's database (key,
// product, weights, tares, pieces, dates, order, language), the second-copy marks set
// (seta2ViaImpressa, reimpressao, idMotivoSegundaVia, idLoteEntrada), one label, and every step
// that checks or writes stock off (checks, box record, production row, shelf, slaughter lots,
// reprocessing). The run then marks the box and its carcass records as second copy and records the
// copy in ornix_pcp.segunda_via. Throws ErroSegundaVia; the database's errors as they come.
TEtiqueta SegundaVia(TEtiqueta modelo, const std::string& numeroCaixa, int idMotivo);

}  // namespace pa::labels
