// The balance of a traced reception item: what was received and what was already produced from
// it (TRastreioOrigem), read by BuscarRastreioOrigem on the library's database.
#pragma once

#include <string>

#include "common/datetime.h"

namespace pa::labels {

struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    TDateTime dataRecebimento = 0;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;  // in whole grams, as the ERP keeps weights
    std::string unidadeMedida;
};

// The item `idRastreioOrigem` unless its reception is ignored; all zero, unit empty, when there
// is none. Throws the database's error.
TRastreioOrigem BuscarRastreioOrigem(double idRastreioOrigem);

}  // namespace pa::labels
