// A reading loop that a test drives: it records what the thread did and can be held inside a
// box, made to fail, or flag the window's errors.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "station/ciclo_leitura.h"

namespace pa::test {

// What the test sees of every loop it created, shared with the loops (which outlive nothing).
struct RegistroCiclos {
    std::mutex lock;
    std::condition_variable mudou;
    // "preparar 1", "executar 1", "caixa 1", "fim 1", "desconectar 1" (1: the first loop made)
    std::vector<std::string> eventos;
    bool segurar = false;           // each reading keeps the loop "inside a box" until released
    bool falharPreparacao = false;  // Preparar throws
    bool erroOpc = false;           // Preparar flags vErroThread
    bool falharLoop = false;        // Executar throws after Aguardando
    bool avisarOperador = false;    // each box shows the operator a message and waits for it
    bool erroThread = false;        // Executar sets vErroThread and returns
    int errosThread = 0;            // so do the next this many loops (under `lock`)
    int criados = 0;

    void anotar(std::string e);
    bool houve(const std::string& e);
    void liberar();
};

class CicloTeste : public pa::station::CicloLeitura {
  public:
    explicit CicloTeste(std::shared_ptr<RegistroCiclos> r);
    void Preparar(pa::station::TThreadLeitura& thread) override;
    void Executar(pa::station::TThreadLeitura& thread) override;
    void Desconectar(pa::station::TThreadLeitura& thread) override;

  private:
    std::shared_ptr<RegistroCiclos> r_;
    int n_;
};

}  // namespace pa::test
