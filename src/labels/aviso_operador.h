// How the parts of a label run tell the operator of a failure: the run's own way of showing its
// messages (waited for, or posted without waiting).
#pragma once

#include <functional>
#include <string>

namespace pa::labels {

using AvisoOperador = std::function<void(const std::string& texto, int tamanhoFonte, bool somErro)>;

}  // namespace pa::labels
