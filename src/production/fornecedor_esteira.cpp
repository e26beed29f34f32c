/*
 * Converts a production line's conveyor vendor text to the enum and back. Any text it does not
 * recognise maps to Serial.
 */
#include "production/fornecedor_esteira.h"

namespace pa::production {

// Matching is exact and case-sensitive, so "aplipack" or " Aplipack" becomes Serial.
FornecedorEsteira LerFornecedorEsteira(const std::string& texto) {
    if (texto == "Aplipack")
        return FornecedorEsteira::Aplipack;
    if (texto == "Torfresma")
        return FornecedorEsteira::Torfresma;
    if (texto == "Asuan")
        return FornecedorEsteira::Asuan;
    return FornecedorEsteira::Serial;
}

const char* NomeFornecedorEsteira(FornecedorEsteira fornecedor) {
    switch (fornecedor) {
        case FornecedorEsteira::Aplipack:
            return "Aplipack";
        case FornecedorEsteira::Torfresma:
            return "Torfresma";
        case FornecedorEsteira::Asuan:
            return "Asuan";
        case FornecedorEsteira::Serial:
            // Serial breaks to the shared return below, which also covers any value outside the
            // enum.
            break;
    }
    return "Serial";
}

}  // namespace pa::production
