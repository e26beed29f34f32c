// The label run (TGeraEtiquetaTesteira): a thread of its own that numbers, prints and reports the
// labels of one TEtiqueta, and the one process-wide lock of the runs that write to a port. A
// label is printed by TImpressaoModelo or TImpressaoExportacao, as its layout says.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "labels/etiqueta.h"

namespace pa::labels {

// The silent abort that ends a label run.
struct EAbort : std::runtime_error {
    EAbort() : std::runtime_error("Operation aborted") {}
};

// The lock that keeps two runs that write to a port from interleaving their output.
std::mutex& SecaoImpressao();

// What the run and its waiters share; it outlives whichever of them ends first.
class TEstadoEtiqueta {
  public:
    bool FprocessoTerminado() const;
    void AguardarTermino() const;
    // A label of the run did not reach its printer (its print failed).
    bool FalhaImpressao() const;

  private:
    friend class TGeraEtiquetaTesteira;
    void Terminar();
    void RegistrarFalhaImpressao();

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool terminado_ = false;
    bool falhaImpressao_ = false;
};

class TGeraEtiquetaTesteira {
  public:
    // Starts a run of its own copy of `etq` on a new thread; the run frees itself when it ends.
    // The returned state tells when that is.
    static std::shared_ptr<TEstadoEtiqueta> CriarEtq(const TEtiqueta& etq, bool etqInterna);

    // The run's object without a thread, for a caller that runs the steps itself.
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);

    void Execute();

    // Prints one label with the record's layout (`secundaria`: its second layout, when it has
    // one). True when printed; throws EAbort when the layout does not exist.
    bool ImprimirEtiqueta(bool secundaria);

  private:
    std::string GerarNumeroCaixa();
    // Shows the message as the record asks: waited for, or posted without waiting.
    void Mensagem(const std::string& texto, int fonte, bool som);
    bool EtapasNaoDisponiveis();
    void MarcarSegundaVia(int valor);
    void AtualizarJanela();

    TEtiqueta etiqueta;
    int quantidadeEtiquetasInternas = 0;
    std::string dataBaseNameThread;
    std::shared_ptr<TEstadoEtiqueta> estado;
};

}  // namespace pa::labels
