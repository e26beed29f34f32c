// TThreadLeitura: the worker thread of a running station. It gives the reading loop its life:
// creation (suspended) on the user-interface thread, start, status reports queued to the window,
// a stop request that wakes every open-ended wait at once, release and end.
#pragma once

#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/value.h"

class QLineEdit;

namespace pa::station {

class CanaisEstacao;
class CicloLeitura;
class TF_ProducaoAutomatizada;
struct ConsultasEstacao;

// Set when a reading thread has left its loop and released the window's queries; the thread
// that replaces it waits for this before its own loop begins.
class FimThread {
  public:
    void Sinalizar();
    // Returns when signalled, or when `parada` is set (the waiter's stop request calls Acordar).
    void Aguardar(const std::atomic<bool>& parada);
    void Acordar();

  private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool fim_ = false;
};

class TThreadLeitura : public QThread {
    Q_OBJECT
  public:
    // Create(AEdit), on the user-interface thread: reads the window's current line, takes the
    // window's queries and lets `ciclo` prepare the link. The thread is created suspended; a
    // failure of the preparation propagates and the object must then be discarded. The loop
    // begins only after `antecessor` (the replaced thread, if any) has ended.
    TThreadLeitura(TF_ProducaoAutomatizada& janela, QLineEdit* AEdit,
                   std::unique_ptr<CicloLeitura> ciclo, std::shared_ptr<FimThread> antecessor);
    ~TThreadLeitura() override;

    // Runs on the user-interface thread with the ended thread, then the object frees itself
    // (ExecutarDepoisThread).
    std::function<void(TThreadLeitura*)> OnTerminate;

    // The stop request: returns at once; every open-ended wait of the thread wakes.
    void SolicitarParada();
    bool Terminated() const { return terminated_.load(); }
    const std::atomic<bool>& SinalParada() const { return terminated_; }
    std::shared_ptr<FimThread> Fim() const { return fim_; }

    // Clears the box's status fields and the window's reader and scale slots.
    void LimparDadosCaixa();

    // Status procedures; the status texts and the refresh are queued to the window, in order.
    void Aguardando();
    void Sincronizar();
    void RetornoServer();
    void ExecutaBotaoAtualizar();
    // Appends a line to the window's monitor log (queued).
    void Monitoragem(const std::string& msg);
    // Shows a text in the window's status line (queued).
    void Status(const QString& texto);
    // Releases the link and the peripherals, on the reading thread as it leaves its loop.
    void DesconectarThread();

    // The window's received-text slots and the window's queries (null once the thread ended).
    CanaisEstacao& Canais() const { return canais_; }
    ConsultasEstacao* Consultas() const { return consultas_; }
    // Writes the Asuan acknowledge item; installed by the OPC link's preparation.
    std::function<void(const std::string& valor)> EscreverItemReconhecimento;

    // Link and status.
    QLineEdit* FEdit = nullptr;
    std::string vEsteira;
    std::string FRetorno;
    std::string vERRO;
    int vLimite = 0;
    int vImprimiEtiquetaErro = 0;
    int vLinhaProducao = 0;
    Value utiliza_rendimento;
    double idioma = 0;
    // The per-box fields are the production cycle's (TDadosCaixa).

  protected:
    void run() override;  // Execute

  private:
    void FimNaInterface();

    QPointer<TF_ProducaoAutomatizada> janela_;
    CanaisEstacao& canais_;
    ConsultasEstacao* consultas_;
    std::unique_ptr<CicloLeitura> ciclo_;
    std::shared_ptr<FimThread> antecessor_;
    std::shared_ptr<FimThread> fim_ = std::make_shared<FimThread>();
    std::atomic<bool> terminated_{false};
};

}  // namespace pa::station
