// The demonstration: simulated devices around the station on the demo line of a fresh demo ERP.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/estacao.h"

namespace pa::sim {
class AsuanSimulator;
class PrinterSimulator;
class TorfresmaSimulator;
}  // namespace pa::sim

// The demo's private print queue for the error labels: a CUPS scheduler of its own in `pasta`,
// whose default queue appends every job to a file. Stopped with the object.
class FilaEtiquetasErro {
  public:
    explicit FilaEtiquetasErro(const std::filesystem::path& pasta);  // throws std::runtime_error
    ~FilaEtiquetasErro();
    FilaEtiquetasErro(const FilaEtiquetasErro&) = delete;
    FilaEtiquetasErro& operator=(const FilaEtiquetasErro&) = delete;
    std::filesystem::path arquivo() const { return pasta_ / "out" / "etiquetas.out"; }

  private:
    std::filesystem::path pasta_;
};

struct OpcoesDemonstracao {
    int caixas = 20;      // boxes the controller sends
    int intervaloMs = 0;  // pause after each box's reply before the next box
    bool asuan = false;   // the Asuan line, its controller an OPC UA server
};

class Demonstracao {
  public:
    // The demo seed's Torfresma line, where the demonstration runs, and its Asuan line.
    static constexpr int kLinha = 1;
    static constexpr int kLinhaAsuan = 3;

    // On the demo ERP `db` (folder `pasta`): the label printer, a private print queue for the
    // error labels, the controller's port for the station and the boxes from the demo line's
    // pre-labels. Throws std::runtime_error.
    Demonstracao(sqlite3* db, const std::filesystem::path& pasta, OpcoesDemonstracao opcoes);
    ~Demonstracao();
    Demonstracao(const Demonstracao&) = delete;
    Demonstracao& operator=(const Demonstracao&) = delete;

    // Once the station runs on the demo line: prints what the window shows and feeds the boxes;
    // `ultimaCaixa` runs on the event loop once the last box has been answered (at once when
    // there are none).
    void Iniciar(const ControlesEstacao& estacao, std::function<void()> ultimaCaixa);
    // The run's figures: boxes sent, replies, entry lots, error records by code, labels, then
    // the day's figures of the demo line as the station reads them (figurasDia). Once.
    void ImprimirResumo();
    // The day's figures of a line as the library renders them; set once the library is loaded.
    std::function<std::string(int linha)> figurasDia;

  private:
    void PrepararCaixas(int caixas);

    sqlite3* db_;
    std::filesystem::path pasta_;
    OpcoesDemonstracao opcoes_;
    std::unique_ptr<pa::sim::PrinterSimulator> impressora_;
    std::unique_ptr<FilaEtiquetasErro> filaErros_;
    int linha_ = kLinha;
    std::unique_ptr<pa::sim::TorfresmaSimulator> controlador_;
    std::unique_ptr<pa::sim::AsuanSimulator> asuan_;
    std::vector<std::string> registros_;
    int porta_ = 0;
    bool resumoImpresso_ = false;
};
