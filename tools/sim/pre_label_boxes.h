// The boxes a simulated line carries, taken from the ERP's pre-labels on the "Data_Base" database.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sim/reading_record.h"

namespace pa::sim {

struct PreLabelFilter {
    int64_t line = 0;         // id_linha_producao; 0: every line
    bool pendingOnly = true;  // leave out pre-labels whose box already has an entry lot
    int64_t tareGrams = 0;    // added to each pre-label's net weight: the scale sees the gross
};

// One box per pre-label, in pre-label order: its product's code, the pre-label's pieces and its
// net weight (0 when it has none) plus the tare. Throws pa::db::DatabaseError.
std::vector<BoxReading> BoxesFromPreLabels(const PreLabelFilter& filter = {});

}  // namespace pa::sim
