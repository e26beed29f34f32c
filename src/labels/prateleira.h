// The cold-store shelf slot of a box: the slot a box goes to, and taking it while it is free.
#pragma once

#include <optional>
#include <string>

namespace pa::labels {

// The free slot the next box of `produto` goes to on shelves of kind `tipoPrateleira` ("P" the
// product's shelves, "A" the general ones): when a shelf number is full, the lowest free ordem of
// each shelf number (filling the gaps), else the ordem after the highest occupied one; among
// candidates the lowest corredor, then numero_prateleira. None for any other kind or when no slot
// qualifies.
std::optional<double> EscolherVaga(const std::string& dataBaseName,
                                   const std::string& tipoPrateleira, double produto);

// Puts the box into the slot if it is still free; false when another box took it first.
bool OcuparVaga(const std::string& dataBaseName, double vaga, double loteEntrada);

}  // namespace pa::labels
