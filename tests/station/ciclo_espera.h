// A stand-in reading loop for the lifecycle tests: it waits for each barcode reading, reports it
// and starts over, recording nothing.
#pragma once

#include "station/ciclo_leitura.h"

namespace pa::station {

class CicloEspera : public CicloLeitura {
  public:
    void Preparar(TThreadLeitura&) override {}
    void Executar(TThreadLeitura& thread) override;
    void Desconectar(TThreadLeitura&) override {}
};

}  // namespace pa::station
