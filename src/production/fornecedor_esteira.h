// The conveyor vendor of a production line: which controller, if any, feeds the station.
#pragma once

#include <string>

namespace pa::production {

enum class FornecedorEsteira {
    Aplipack,   // a controller the station connects to
    Torfresma,  // controllers that connect to the station's server and take its replies
    Asuan,      // an OPC server
    Serial,     // no controller: a barcode reader and a scale
};

// The line's FORNECEDOR_ESTEIRA_AUTOMAT: "Aplipack", "Torfresma" or "Asuan"; any other text, the
// empty one too, is a serial station.
FornecedorEsteira LerFornecedorEsteira(const std::string& texto);
// The vendor as the line names it; "Serial" for a serial station.
const char* NomeFornecedorEsteira(FornecedorEsteira fornecedor);

}  // namespace pa::production
