// The generic weight reader: the reading thread's weighing state, turning each scale frame into
// the weight text the reading loop collects and the weight to record.
#pragma once

#include <string>
#include <string_view>

#include "weighing/balanca.h"
#include "weighing/parametrizacao_periferico.h"

namespace pa::weighing {

// Owned and used by the reading thread only.
struct LeitorPesoGenerico {
    bool pesagemAtiva = false;                      // a weighing is in progress
    TParametrizacaoPeriferico parametroPeriferico;  // its TempoEspera delays each frame
    TBalanca objBalanca;
    double Peso_Gravar = 0;  // the weight to record, in the scale's unit

    // While a weighing is active: waits TempoEspera ms, parses `vString` and returns the parser's
    // weight as general number text (the previous weight when the frame was rejected). "" when
    // no weighing is active, or after a failure, which is shown to the operator.
    std::string LeituraGenerica(std::string_view vString);
};

}  // namespace pa::weighing
