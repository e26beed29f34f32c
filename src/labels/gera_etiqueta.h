// The label run (TGeraEtiquetaTesteira): a thread of its own that numbers, checks, records,
// shelves, prints and reports the labels of one TEtiqueta, and the one process-wide lock of the
// runs that write to a port. A label is printed by TImpressaoModelo or TImpressaoExportacao, as
// its layout says. The steps live one per file: validar_etiqueta.cpp, lote_entrada.cpp,
// prateleira.cpp, lote_abate.cpp.
#pragma once

#include <condition_variable>
#include <functional>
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
    // Why, as the operator was told (the printer's or the system's text); may be empty.
    std::string MotivoFalha() const;

  private:
    friend class TGeraEtiquetaTesteira;
    void Terminar();
    void RegistrarFalhaImpressao(std::string motivo);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool terminado_ = false;
    bool falhaImpressao_ = false;
    std::string motivoFalha_;
};

class TGeraEtiquetaTesteira {
  public:
    // Starts a run of its own copy of `etq` on a new thread; the run frees itself when it ends.
    // The returned state tells when that is.
    static std::shared_ptr<TEstadoEtiqueta> CriarEtq(const TEtiqueta& etq, bool etqInterna);

    // The run's object without a thread, for a caller that runs the steps itself.
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);

    void Execute();

    // Told what each step of each label did (the step's name, then its outcome in words).
    using RelatoEtapa = std::function<void(const std::string& etapa, const std::string& relato)>;
    void DefinirRelato(RelatoEtapa relato) { relato_ = std::move(relato); }

    // The steps of a label, in the order a run takes them. A step that fails clears validouEtq
    // (checks), undoes the box (records) or throws EAbort when the run must end.
    // Checks the label (validaTesteira); the first failing check is shown and clears validouEtq.
    void ValidarEtiqueta();
    // Records the box (geraLoteEntrada), its reprocessing, internal labels and production row.
    void GravarLoteEntrada();
    // Adds the box's pieces to its slaughter lots (atualizaLoteAbate) and consumes the list.
    void AtualizarLoteAbate();
    // Puts the box into the next free shelf slot (atualizaPrateleira); false after an undo, which
    // ends the run.
    bool AtualizarPrateleira();
    // Prints one label with the record's layout (`secundaria`: its second layout, when it has
    // one). True when printed; throws EAbort when the layout does not exist.
    bool ImprimirEtiqueta(bool secundaria);
    // Takes back what the run recorded for the current box, and only that, once; `motivo` starts
    // with its code. A run whose box was taken back ends after the step that undid it.
    void DesfazerEtiqueta(const std::string& motivo);

    bool ValidouEtq() const { return validouEtq; }
    const TEtiqueta& Etiqueta() const { return etiqueta; }

  private:
    std::string GerarNumeroCaixa();
    // Shows the message as the record asks: waited for, or posted without waiting.
    void Mensagem(const std::string& texto, int fonte, bool som);
    // Shows a failed check's message and clears validouEtq.
    void Recusar(const std::string& texto, int fonte);
    void Relatar(const std::string& etapa, const std::string& relato) const;
    void ProduzirEtiqueta();
    void MarcarSegundaVia(int valor);
    void AtualizarJanela();
    // A recording step failed: shown, the box undone with `codigo` + the message, the run ended.
    [[noreturn]] void FalhaGravacao(const std::string& codigo, const std::exception& erro);
    void Reprocessar();
    // The item closing rule of a generic order.
    void ConcluirItem(double pesoLiquido);
    // The reprocessed earlier box marked (1) or restored (0).
    void MarcarReprocessamento(int valor);

    // What the run wrote for the current box: what its undo takes back.
    struct GravadoCaixa {
        bool lote = false;          // the entry lot inserted
        bool reprocessado = false;  // the earlier box marked and booked out of its account
        bool desfeito = false;      // taken back: the run ends
    };

    TEtiqueta etiqueta;
    GravadoCaixa gravado_;
    bool validouEtq = true;
    bool etiquetaImpressa = false;
    std::string ultimoAviso_;  // the last message of the printing, the reason of a failure
    int quantidadeEtiquetasInternas = 0;
    std::string dataBaseNameThread;
    std::shared_ptr<TEstadoEtiqueta> estado;
    RelatoEtapa relato_;
};

}  // namespace pa::labels
