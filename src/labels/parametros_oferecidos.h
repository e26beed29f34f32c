// The parameters a label run offers to its layouts' data queries: one table, each entry marked
// for template layouts, export layouts or both.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/value.h"
#include "labels/etiqueta.h"
#include "labels/parametros_etiqueta.h"

namespace pa::labels {

struct ParametroOferecido {
    const char* nome;
    TFieldType tipo;
    bool modelo;      // offered to template layouts
    bool exportacao;  // offered to export layouts
    std::function<Value()> valor;
};

// The table for the label `e`, in its order; the values are read when asked for, from `e`, which
// must outlive the table. `quantidadeEtiquetasInternas` is the run's count of internal labels.
std::vector<ParametroOferecido> ParametrosOferecidos(const TEtiqueta& e,
                                                     int quantidadeEtiquetasInternas);

// The parameter names a statement declares, in upper case.
std::set<std::string> ParametrosDeclarados(const std::string& sql);

}  // namespace pa::labels
