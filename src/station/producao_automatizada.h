// TF_ProducaoAutomatizada: the station's one window. The operator picks a line and a date, starts
// and stops the reading thread, and watches the status line, the day's records and the monitor
// log; the window owns the queries, the received-text slots and the start/stop state.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/canais_estacao.h"
#include "station/consultas_estacao.h"
#include "station/figuras_dia.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QTimer;
class QToolButton;

namespace pa::dialogs {
class KeyPreview;
}
namespace pa::platform {
class TcpClient;
}

namespace pa::station {

class CicloLeitura;
class FilaRegistros;
class ModeloGradeProducao;
class PainelSaude;
class RelatorioErros;
class SaudeLinha;
class ServicoEstacao;
class TravaLinha;
class TThreadLeitura;

class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIntervaloReinicioMs = 1500000;
    // The grid takes the reading thread's refreshes at most this often.
    static constexpr int kIntervaloGradeMs = 300;
    // The grid reads the day a page at a time and, while the operator looks at the newest rows,
    // holds no more than kLinhasRetidas: its memory stays the same however long the day.
    static constexpr int kLinhasPagina = 500;
    static constexpr int kLinhasRetidas = 2 * kLinhasPagina;
    // The monitor log keeps the newest lines only.
    static constexpr int kLinhasMonitor = 2000;
    // The colours of the start panel.
    static const QColor kCorVerde, kCorExecutando, kCorCinza;

    // The window's property by which a host names the cause of its next F10 or click of
    // btnInicio in the log ("SIGTERM", "SIGHUP", "--iniciar"); without it the cause is the key
    // or the button.
    static constexpr const char* kPropriedadeCausa = "causaComando";

    explicit TF_ProducaoAutomatizada(QWidget* owner = nullptr);
    ~TF_ProducaoAutomatizada() override;

    // What the station takes from outside; set before showing (tests replace them).
    std::function<std::unique_ptr<CicloLeitura>()> fabricaCiclo;
    std::function<std::string()> nomeTerminal;
    int intervaloReinicioMs = kIntervaloReinicioMs;

    CanaisEstacao& Canais() { return canais_; }
    // The station as a systemd service: readiness, status line, watchdog.
    ServicoEstacao& Servico() { return *servico_; }
    // The line's health, which the link, the label run and the cycle feed (from any thread),
    // and the window's panel shows.
    SaudeLinha& Saude() { return *saude_; }
    // The records the controller sent and the reading thread has not taken; it outlives the
    // reading threads, as the slots do.
    const std::shared_ptr<FilaRegistros>& FilaControlador() const { return filaControlador_; }
    ConsultasEstacao& Consultas() { return consultas_; }
    TThreadLeitura* ThreadLeitura() const { return thread_; }
    // True while the start button reads "Parar".
    bool Executando() const { return executando_; }
    // The workstation's name (edtestacao).
    std::string NomeEstacao() const;
    // "Reiniciar Processo Automaticamente" is ticked; ReinicioAutomaticoAlterado follows it.
    bool ReiniciarAutomaticamente() const;
    // The Aplipack controller's client of the running link: the stop disconnects it at once.
    void UsarClienteAutomatizacao(platform::TcpClient* cliente);
    // Empties the monitor log.
    void LimparMonitoragem();

    // The operator's commands, as the window's buttons, keys and timer give them.
    void btnInicioClick();
    void SetarEstadoProcesso(bool Iniciar);
    void TimerThreadTimer();
    void btnatualizarClick();

    // The received-text events of the ports and the scale's socket. The controller's records go
    // to FilaControlador (SocketControlador); a controller socket's errors are swallowed: nothing
    // takes them, and the reader simply sees no text.
    void DataPacketLeitorPacket(const QString& Str);
    void DataPacketBalancaPacket(const QString& Str);
    void ssClientBalancaRead(const QByteArray& recebido);

  public slots:
    // Appends a time-stamped line to the monitor log.
    void Monitoragem(const QString& FMsg);
    // The reading thread's refresh after each box: brings in the records newer than the newest
    // shown, a few times a second at most; the whole day when the line or the date of the grid
    // has changed.
    void AgendarAtualizacaoGrade();

  signals:
    void ReinicioAutomaticoAlterado(bool marcado);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

  private slots:
    // The reading thread's status text.
    void MostrarStatus(const QString& texto);
    // A reading thread has ended and released its link.
    void FimThreadLeitura(TThreadLeitura* thread);

  private:
    // Construction: the controls, top to bottom, with their names; then their connections.
    void CriarControles();
    void ConectarControles();
    void retranslateUi();

    void FormShow();
    void Q_EmpresaAfterScroll();
    // The station's log names this workstation and the line picked.
    void ContextoDoLog();
    void AtualizarBotaoInicio();
    void ExecutarDepoisThread(TThreadLeitura* thread);
    void btnInicioClicado();
    // The cause a host left in kPropriedadeCausa (taken away), else `padrao`.
    QString CausaPedida(const QString& padrao);
    // "início (F10) na estação ESTACAO01": an operator's command with its cause, for the log.
    QString Comando(const char* acao) const;
    // F10 toggles start/stop; true when the key was used.
    bool FormKeyDown(QKeyEvent* key);
    void FormClose();
    void AtualizarGrade();
    // The day's figures under the grid, for the day and line the grid was opened for: the
    // records after the last read ones are added (the grid's refreshes call it).
    void MostrarFiguras();
    void EscreverFiguras();  // figurasMostradas_ in the current language
    void btnTabelaErrosClick();
    void edtprogressoChange();
    void cbMonitorarClick();

    void CorPainel(const QColor& cor);
    void BotoesDaJanela(bool fechar);
    // The start of btnInicioClick: a new reading thread, or null when the OPC preparation
    // flagged an error (the thread is then discarded). Preparation failures propagate.
    TThreadLeitura* CriarThreadLeitura();
    // Starts as btnInicioClick does when the button reads "Iniciar". While a replaced thread
    // still holds the link, the window runs and the new thread is created once that one ended.
    void Iniciar();
    void IniciarPendente();
    // Iniciar once the line is this station's.
    void IniciarNaLinha();
    // The current line for this station alone (TravaLinha); false, the operator told why, when
    // another station runs it.
    bool TomarLinha();
    // The start half of SetarEstadoProcesso for the current thread.
    void IniciarThread();
    double LinhaAtual() const;
    double DataProducao() const;  // the date editor's day
    // A page of the current line and date's rows, newest first, after `desde` and before
    // `anteriorA` (0: no bound), MainTable open.
    void AbrirMainTable(double desde, double anteriorA);
    // Sizes the rows in view to their text; the others keep the default height.
    void AjustarLinhasVisiveis();

    // Controls, top to bottom; tests and the host find them by these names.
    QLabel* Label1;
    QComboBox* DBLookupComboBox1;
    QLabel* Label2;
    QDateEdit* cxDateEdit1;
    QLabel* Label3;
    QLineEdit* edtestacao;
    QFrame* pnInicio;
    QPushButton* btnInicio;
    QLineEdit* edtprogresso;
    QToolButton* btnatualizar;
    QToolButton* btnTabelaErros;
    QTableView* cxGrid1;
    ModeloGradeProducao* MainTableModel;
    QFrame* pnLegenda;
    QLabel* lblLegendas;
    QFrame* pnERROR_9999;
    QLabel* lblERROR_9999;
    QFrame* pnERROR_0005;
    QLabel* lblERROR_0005;
    QLabel* lblF10;
    QLabel* lblF10Descricao;
    QCheckBox* cbMonitorar;
    QCheckBox* cbReiniciaThread;
    QFrame* pnlLog;
    QTextEdit* mmMonitorar;
    QTimer* TimerThread;
    QTimer* timerGrade_;
    QLabel* pnFigurasDia;  // the day's figures, read-only
    PainelSaude* pnSaude;
    QTimer* timerLinhas_;
    pa::dialogs::KeyPreview* keyPreview_;

    ConsultasEstacao consultas_;
    CanaisEstacao canais_;
    ServicoEstacao* servico_;
    SaudeLinha* saude_;
    std::shared_ptr<FilaRegistros> filaControlador_;
    TThreadLeitura* thread_ = nullptr;
    std::unique_ptr<TravaLinha> trava_;  // held while the station runs its line
    QString causa_;  // of the command being run: "F10", "botão", "temporizador"...
    std::vector<QPointer<TThreadLeitura>> threads_;  // every thread whose end was not handled
    bool inicioPendente_ = false;                    // a start waits for a replaced thread's end
    bool executando_ = false;
    bool asuan_ = false;
    std::unique_ptr<RelatorioErros> ppRListError;
    // The Aplipack controller's client of the running link.
    QPointer<platform::TcpClient> ssClientAutomatizacao;
    // What the grid holds: the day and the line it was opened for.
    std::optional<std::pair<double, double>> gradeAberta_;
    std::unique_ptr<LeituraFigurasDia> figuras_;  // of gradeAberta_
    std::optional<FigurasDia> figurasMostradas_;
    TDateTime desvioRelogioServidor_ = 0;  // the server's clock less this computer's
};

// The open station window, or null (one window at a time).
extern TF_ProducaoAutomatizada* F_ProducaoAutomatizada;

}  // namespace pa::station
