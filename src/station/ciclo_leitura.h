// What a reading thread runs: the conveyor link's preparation and release and the per-box loop.
// The production cycle implements it; the thread only gives it a life (create, start, stop, end).
#pragma once

namespace pa::station {

class TThreadLeitura;

class CicloLeitura {
  public:
    virtual ~CicloLeitura() = default;

    // Runs inside the thread's creation, on the user-interface thread: prepares the link and the
    // peripherals of the line's vendor. Throwing refuses the start; setting the window's
    // vErroThread (an OPC preparation failure) discards the thread without an error. On a
    // restart the replaced thread may still be running: leave the window's queries to it.
    virtual void Preparar(TThreadLeitura& thread) = 0;
    // The loop (Execute), on the reading thread: returns once it sees thread.Terminated().
    virtual void Executar(TThreadLeitura& thread) = 0;
    // DesconectarThread: releases what Preparar created, on the reading thread as it ends.
    virtual void Desconectar(TThreadLeitura& thread) = 0;
    // The stop request, on the user-interface thread: wakes the link's own open-ended waits (the
    // window's slots wake by themselves).
    virtual void Acordar() {}
};

}  // namespace pa::station
