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
class ModeloGradeProducao;
class RelatorioErros;
class TThreadLeitura;

class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIntervaloReinicioMs = 1500000;
    // The grid takes the reading thread's refreshes at most this often.
    static constexpr int kIntervaloGradeMs = 300;
    // The monitor log keeps the newest lines only.
    static constexpr int kLinhasMonitor = 2000;

    explicit TF_ProducaoAutomatizada(QWidget* owner = nullptr);
    ~TF_ProducaoAutomatizada() override;

    // What the station takes from outside; set before showing (tests replace them).
    std::function<std::unique_ptr<CicloLeitura>()> fabricaCiclo;
    std::function<std::string()> nomeTerminal;
    int intervaloReinicioMs = kIntervaloReinicioMs;

    CanaisEstacao& Canais() { return canais_; }
    ConsultasEstacao& Consultas() { return consultas_; }
    TThreadLeitura* ThreadLeitura() const { return thread_; }
    // True while the start button reads "Parar".
    bool Executando() const { return executando_; }

    // Controls, top to bottom.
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

    // Operations.
    void FormShow();
    void Q_EmpresaAfterScroll();
    void AtualizarBotaoInicio();
    void btnInicioClick();
    void SetarEstadoProcesso(bool Iniciar);
    void TimerThreadTimer();
    void ExecutarDepoisThread(TThreadLeitura* thread);
    // F10 toggles start/stop; true when the key was used.
    bool FormKeyDown(QKeyEvent* key);
    void FormClose();
    void btnatualizarClick();
    // The reading thread's refresh after each box (queued): brings in the records newer than the
    // newest shown, a few times a second at most; the whole day when the line or the date of the
    // grid has changed.
    void AgendarAtualizacaoGrade();
    void AtualizarGrade();
    void btnTabelaErrosClick();
    void edtprogressoChange();
    void cbMonitorarClick();
    void Monitoragem(const QString& FMsg);

    // The received-text events of the ports and sockets.
    void DataPacketLeitorPacket(QObject* Sender, const QString& Str);
    void DataPacketBalancaPacket(QObject* Sender, const QString& Str);
    void ssClientBalancaRead(QObject* Sender, const QByteArray& recebido);
    void ssClientAutomatizacaoRead(QObject* Sender, const QByteArray& recebido);
    void ssServerAutomatizacaoClientRead(QObject* Sender, const QByteArray& recebido);
    // Socket errors are swallowed: the code is set to 0 and the reader simply sees no text.
    void ssClientBalancaError(QObject* Sender, int& ErrorCode);
    void ssClientAutomatizacaoError(QObject* Sender, int& ErrorCode);
    void ssServerAutomatizacaoClientError(QObject* Sender, int& ErrorCode);

    // The Aplipack controller's client of the running link; the stop disconnects it at once.
    QPointer<platform::TcpClient> ssClientAutomatizacao;

    // The colours of the start panel.
    static const QColor kCorVerde, kCorExecutando, kCorCinza;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

  private:
    void retranslateUi();
    void CorPainel(const QColor& cor);
    void BotoesDaJanela(bool fechar);
    // The start of btnInicioClick: a new reading thread, or null when the OPC preparation
    // flagged an error (the thread is then discarded). Preparation failures propagate.
    TThreadLeitura* CriarThreadLeitura();
    // Starts as btnInicioClick does when the button reads "Iniciar". While a replaced thread
    // still holds the link, the window runs and the new thread is created once that one ended.
    void Iniciar();
    void IniciarPendente();
    // The start half of SetarEstadoProcesso for the current thread.
    void IniciarThread();
    // A reading thread has ended and released its link (user-interface thread).
    void FimThreadLeitura(TThreadLeitura* thread);
    double LinhaAtual() const;
    double DataProducao() const;  // the date editor's day
    // Rows of the current line and date newer than `desde` (0: the whole day), MainTable open.
    void AbrirMainTable(double desde);
    // Sizes the rows in view to their text; the others keep the default height.
    void AjustarLinhasVisiveis();

    ConsultasEstacao consultas_;
    CanaisEstacao canais_;
    TThreadLeitura* thread_ = nullptr;
    std::vector<QPointer<TThreadLeitura>> threads_;  // every thread whose end was not handled
    bool inicioPendente_ = false;                    // a start waits for a replaced thread's end
    bool executando_ = false;
    bool asuan_ = false;
    std::unique_ptr<RelatorioErros> ppRListError;
    QTimer* timerGrade_;
    QTimer* timerLinhas_;
    // What the grid holds: the day and the line it was opened for.
    std::optional<std::pair<double, double>> gradeAberta_;
    pa::dialogs::KeyPreview* keyPreview_;
};

// The open station window, or null (one window at a time).
extern TF_ProducaoAutomatizada* F_ProducaoAutomatizada;

}  // namespace pa::station
