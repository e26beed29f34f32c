// The slaughter records of a box's carcass marked as label printed, or as second copy printed.
#pragma once

#include <string>

#include "labels/etiqueta.h"

namespace pa::labels {

// Marks the records whose tag shares the first four characters of `cracha`, of the label's
// slaughter date and company. A second copy marks only the records already printed; when there
// are none, every record is marked printed. Throws the database's error.
void MarcarRegistroAbate(const TEtiqueta& etiqueta, const std::string& dataBaseName);

}  // namespace pa::labels
