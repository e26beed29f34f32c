// TThreadLeitura: the worker thread of a running station. It gives the reading loop its life:
// creation (suspended) on the user-interface thread, start, status reports signalled to the
// window, a stop request that wakes every open-ended wait at once, release and end.
#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/value.h"
#include "production/fornecedor_esteira.h"

namespace pa::station {

class CanaisEstacao;
class CicloLeitura;
struct ConsultasEstacao;

class TThreadLeitura : public QThread {
    Q_OBJECT
  public:
    // Create, on the user-interface thread: reads the current line of the window's queries and
    // lets `ciclo` prepare the link. The thread is created suspended; a failure of the
    // preparation propagates and the object must then be discarded. The window creates it only
    // once the thread it replaces has ended and released the link.
    TThreadLeitura(CanaisEstacao& canais, ConsultasEstacao& consultas,
                   std::unique_ptr<CicloLeitura> ciclo);
    ~TThreadLeitura() override;

    // The stop request: returns at once; every open-ended wait of the thread wakes.
    void SolicitarParada();
    bool Terminated() const { return terminated_.load(); }
    const std::atomic<bool>& SinalParada() const { return terminated_; }

    // Clears the window's reader and scale slots.
    void LimparDadosCaixa();

    // Status procedures; their texts and the refresh reach the window in order, through the
    // signals below.
    void Aguardando();
    void Sincronizar();
    void RetornoServer();
    void ExecutaBotaoAtualizar();
    // A line for the window's monitor log.
    void Monitoragem(const std::string& msg);
    // A text for the window's status line.
    void Status(const QString& texto);
    // Releases the link and the peripherals, on the reading thread as it leaves its loop.
    void DesconectarThread();

    // The window's received-text slots and the window's queries (null once the thread ended).
    CanaisEstacao& Canais() const { return canais_; }
    ConsultasEstacao* Consultas() const { return consultas_; }
    // Writes the Asuan acknowledge item; installed by the OPC link's preparation.
    std::function<void(const std::string& valor)> EscreverItemReconhecimento;

    production::FornecedorEsteira vEsteira = production::FornecedorEsteira::Serial;
    int vLimite = 0;
    int vImprimiEtiquetaErro = 0;
    Value utiliza_rendimento;
    // The per-box fields are the production cycle's (TDadosCaixa).

  signals:
    // Emitted on the reading thread; a receiver on the user-interface thread takes them queued,
    // in the order they were emitted.
    void StatusAlterado(const QString& texto);
    void LinhaMonitor(const QString& linha);
    void AtualizacaoGrade();
    // Emitted on the user-interface thread once the link and the peripherals are released; then
    // the object frees itself (ExecutarDepoisThread).
    void Terminou(TThreadLeitura* thread);

  protected:
    void run() override;  // Execute

  private:
    // A phase of the box: its status text on an Aplipack line, the acknowledge item's value on an
    // Asuan line, the other text on the others.
    void Fase(const QString& aplipack, const char* reconhecimento, const QString& outros);
    void FimNaInterface();

    CanaisEstacao& canais_;
    ConsultasEstacao* consultas_;
    std::unique_ptr<CicloLeitura> ciclo_;
    std::atomic<bool> terminated_{false};
};

}  // namespace pa::station
