// A station without a screen: what the window shows goes to a log, and every dialog is answered
// with its default button after its text has gone to stderr.
#pragma once

#include <QObject>
#include <QString>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/host/estacao.h"

class QDialog;

// Where a run's lines go: a log file, or stderr without one. Lines are written whole and
// flushed at once.
class RegistroExecucao {
  public:
    // Throws std::runtime_error when the file cannot be opened for appending.
    explicit RegistroExecucao(const std::string& arquivo = {});
    ~RegistroExecucao();
    RegistroExecucao(const RegistroExecucao&) = delete;
    RegistroExecucao& operator=(const RegistroExecucao&) = delete;

    void linha(const QString& texto);
    // An error or a dialog: to stderr, and to the log file as well when there is one.
    void aviso(const QString& texto);

  private:
    FILE* arquivo_ = stderr;
};

// Follows the station window: its status changes, its monitor lines and the outcome of each box
// that reaches its grid, each as a line of the log. Tells `aoParar` when the station stops
// without the host having asked for it.
class AcompanhamentoEstacao : public QObject {
    Q_OBJECT
  public:
    struct Itens {
        bool status = true, monitor = true, caixas = true;
    };
    // The grid's rows at this moment are older than the run and not logged.
    AcompanhamentoEstacao(const ControlesEstacao& estacao,
                          std::function<void(const QString&)> linha, Itens itens);
    // While set, a stop is the host's own (a restart, the end of the run) and not reported.
    void ParadaPedida(bool pedida) { paradaPedida_ = pedida; }
    std::function<void()> aoParar;

  private:
    void Status(const QString& texto);
    void Monitor(int posicao, int adicionados);
    void LinhasNovasDaGrade();
    void Caixa(int linhaGrade);

    ControlesEstacao estacao_;
    std::function<void(const QString&)> linha_;
    int linhasVistas_ = 0;  // grid rows already logged; the newest row is the first
    bool paradaPedida_ = false;
};

// Answers every modal dialog that opens while it lives: its text goes to `aviso` and its default
// button (a message box's default or escape button; the dialog's own default button; otherwise
// closing it) is pressed once the dialog runs. The station window itself is left alone.
class RespostaDialogos : public QObject {
    Q_OBJECT
  public:
    explicit RespostaDialogos(std::function<void(const QString&)> aviso);
    ~RespostaDialogos() override;

    // The text of a dialog as the operator would read it: its title and its labels and texts.
    static QString Texto(QDialog& dialogo);

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void Responder(QDialog& dialogo);
    std::function<void(const QString&)> aviso_;
};

// Closes every open dialog other than the station window.
void FecharDialogos();
