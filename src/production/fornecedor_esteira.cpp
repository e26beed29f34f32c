#include "production/fornecedor_esteira.h"

namespace pa::production {

FornecedorEsteira LerFornecedorEsteira(const std::string& texto) {
    if (texto == "Aplipack")
        return FornecedorEsteira::Aplipack;
    if (texto == "Torfresma")
        return FornecedorEsteira::Torfresma;
    if (texto == "Asuan")
        return FornecedorEsteira::Asuan;
    return FornecedorEsteira::Serial;
}

}  // namespace pa::production
