// The demonstration: the station window driven on the demo line, with simulated devices around
// it. The window belongs to the library; the host reaches its controls by their names.
#pragma once

#include <sqlite3.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace pa::sim {
class PrinterSimulator;
class TorfresmaSimulator;
}  // namespace pa::sim

// The station window's controls the host works with.
struct ControlesEstacao {
    QPointer<QWidget> janela;
    QComboBox* linhas = nullptr;
    QLineEdit* status = nullptr;
    QPushButton* inicio = nullptr;
    QTextEdit* monitor = nullptr;
};

// The open station window and its controls; nullopt when it is not open or lacks one of them.
std::optional<ControlesEstacao> ProcurarEstacao();

// Stops the station when it runs, as its operator would with the start/stop button.
void PararEstacao(const ControlesEstacao& estacao);
// Stops the station and closes its window; false when the window stays open.
bool FecharEstacao(const ControlesEstacao& estacao);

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
    bool semTela = false;  // no screen: the run ends by itself and prints what the window showed
    int caixas = 20;       // boxes the controller sends
    int intervaloMs = 0;   // pause after each box's reply before the next box
};

class Demonstracao {
  public:
    // With `db` (the demo ERP, folder `pasta`): the label printer, a private print queue for the
    // error labels, the controller's port for the station and the boxes from the demo line's
    // pre-labels. Without it the station runs on its own devices.
    Demonstracao(QApplication& app, sqlite3* db, const std::filesystem::path& pasta,
                 OpcoesDemonstracao opcoes);
    ~Demonstracao();
    Demonstracao(const Demonstracao&) = delete;
    Demonstracao& operator=(const Demonstracao&) = delete;

    // Once the window is open: picks the demo line, starts the station and feeds the boxes.
    // Without a screen the run ends after the last box (or after a while when there are none).
    void Iniciar();
    // Stops the station, prints the monitor's log when there is no screen, and closes the window.
    void Encerrar();
    // The run's figures: boxes sent, replies, entry lots, error records by code, labels. Once.
    void ImprimirResumo();

  private:
    void PrepararCaixas(int caixas);
    void UltimaCaixa();

    QApplication& app_;
    sqlite3* db_;
    std::filesystem::path pasta_;
    OpcoesDemonstracao opcoes_;
    std::unique_ptr<pa::sim::PrinterSimulator> impressora_;
    std::unique_ptr<FilaEtiquetasErro> filaErros_;
    std::unique_ptr<pa::sim::TorfresmaSimulator> controlador_;
    std::vector<std::string> registros_;
    int porta_ = 0;
    std::optional<ControlesEstacao> estacao_;
    bool resumoImpresso_ = false;
};
