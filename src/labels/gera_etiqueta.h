// The label run (TGeraEtiquetaTesteira): a thread of its own that numbers, prints and reports the
// labels of one TEtiqueta, and the one process-wide lock of the runs that write to a port.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "labels/etiqueta.h"

namespace pa::labels {

class TParametrosEtiquetaList;

// The silent abort that ends a label run.
struct EAbort : std::runtime_error {
    EAbort() : std::runtime_error("Operation aborted") {}
};

// The lock that keeps two port runs from interleaving their output, alone on its cache line.
struct alignas(128) TFixCriticalSection {
    std::mutex secao;
};
static_assert(sizeof(TFixCriticalSection) == 128);
TFixCriticalSection& SecaoImpressao();

// What the run and its waiters share; it outlives whichever of them ends first.
class TEstadoEtiqueta {
  public:
    bool FprocessoTerminado() const;
    void AguardarTermino() const;
    // A label of the run did not reach its printer (its print failed).
    bool FalhaImpressao() const;
    // Asks the run to stop before its next label.
    void Terminate();
    bool Terminated() const { return terminar_; }

  private:
    friend class TGeraEtiquetaTesteira;
    void Terminar();
    void RegistrarFalhaImpressao();
    // Waits `tempo` or until a stop is requested.
    void Pausar(std::chrono::milliseconds tempo);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool terminado_ = false;
    bool falhaImpressao_ = false;
    std::atomic<bool> terminar_{false};
};

class TGeraEtiquetaTesteira {
  public:
    // Starts a run of its own copy of `etq` on a new thread; the run frees itself when it ends.
    // The returned state tells when that is.
    static std::shared_ptr<TEstadoEtiqueta> CriarEtq(const TEtiqueta& etq, bool etqInterna);

    // The run's object without a thread, for a caller that runs the steps itself.
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);

    void Execute();

    // Steps of the run.
    std::string GerarNumeroCaixa();
    bool ImprimirEtiqueta(bool secundaria);
    void DesfazerEtiqueta(const std::string& motivo);
    bool EnviarArquivoPorta(const std::string& arquivo, const std::string& porta);
    int EnviarArquivoSpool(const std::string& arquivo, const std::string& impressora);
    void MostrarMensagem();

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    std::string mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    std::string dataBaseNameThread;
    std::shared_ptr<TEstadoEtiqueta> estado;

    // The folder of the label files.
    static std::string PastaEtiquetas();

  private:
    struct LinhaLayout;
    void Mensagem(const std::string& texto, int fonte, bool som);
    bool EtapasNaoDisponiveis();
    void MarcarSegundaVia(int valor);
    void AtualizarJanela();
    TParametrosEtiquetaList ParametrosModelo(const std::string& sqlLayout);
    void VincularExportacao(db::Query& dados);
    bool ImprimirModelo(double chave);
    bool ImprimirExportacao(double chave, const LinhaLayout& layout);
    void MontarCampoLayout(const db::Query& campo, const db::Query& dados,
                           std::vector<std::string>& itens);
    std::string NomeArquivoEtiqueta();
};

}  // namespace pa::labels
