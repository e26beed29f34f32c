// The two channels of a label file: a printer port and the print queue. Each tells the operator
// of its own failures through the run's `avisar`.
#pragma once

#include <string>

#include "labels/aviso_operador.h"

namespace pa::labels {

// Sends the file's lines, joined, and CR LF to the port; an empty file sends nothing. False when
// the file is missing (without a message) or a step failed.
bool EnviarArquivoPorta(const std::string& arquivo, const std::string& porta,
                        const AvisoOperador& avisar);
// Queues the file's bytes as a raw job on `impressora` (the default queue when empty): 0 when
// queued, else the failure's code (-1 without one).
int EnviarArquivoSpool(const std::string& arquivo, const std::string& impressora,
                       const AvisoOperador& avisar);

}  // namespace pa::labels
