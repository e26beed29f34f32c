// The station window as its operator works it: the window belongs to the library, and the host
// reaches its controls by their names.
#pragma once

#include <QPointer>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QWidget;

struct ControlesEstacao {
    QPointer<QWidget> janela;
    QComboBox* linhas = nullptr;
    QLineEdit* status = nullptr;
    QPushButton* inicio = nullptr;
    QTextEdit* monitor = nullptr;
    QTableView* grade = nullptr;

    // The station runs: the line cannot be changed meanwhile.
    bool executando() const;
    // The status text that the window shows while stopped, in the session's language.
    static QString textoParado();
};

// The open station window and its controls; nullopt when it is not open or lacks one of them.
std::optional<ControlesEstacao> ProcurarEstacao();

// Picks the line whose description is `descricao`; false when the list does not hold it once.
bool EscolherLinha(const ControlesEstacao& estacao, const QString& descricao);
// The host's commands name their cause in the station's log ("--iniciar", "SIGTERM", "SIGHUP").
// Presses F10, which starts a stopped station and stops a running one when the start panel is
// enabled.
void PressionarF10(const ControlesEstacao& estacao, const QString& causa);
// Stops the station when it runs, as its operator would.
void PararEstacao(const ControlesEstacao& estacao, const QString& causa);
// Stops and starts the reading again, as the window's restart timer does; nothing when stopped.
void ReiniciarEstacao(const ControlesEstacao& estacao, const QString& causa);
// Reloads the grid from the database, as the operator's refresh button does.
void AtualizarGrade(const ControlesEstacao& estacao);
// Stops the station and closes its window; false when the window stays open.
bool FecharEstacao(const ControlesEstacao& estacao, const QString& causa);
