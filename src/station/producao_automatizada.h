// TF_ProducaoAutomatizada: the station's one window. The operator picks a line and a date, starts
// and stops the reading thread, and watches the status line, the day's records and the monitor
// log; the window owns the queries, the received-text slots and the start/stop state.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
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
class FimThread;
class ModeloGradeProducao;
class RelatorioErros;
class TThreadLeitura;

class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIntervaloReinicioMs = 1500000;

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
    double LinhaAtual() const;

    ConsultasEstacao consultas_;
    CanaisEstacao canais_;
    TThreadLeitura* thread_ = nullptr;
    std::vector<QPointer<TThreadLeitura>> threads_;  // every thread not yet ended and freed
    std::shared_ptr<FimThread> ultimoFim_;           // of the last thread started
    bool executando_ = false;
    bool asuan_ = false;
    std::unique_ptr<RelatorioErros> ppRListError;
    pa::dialogs::KeyPreview* keyPreview_;
};

// The open station window, or null (one window at a time).
extern TF_ProducaoAutomatizada* F_ProducaoAutomatizada;

}  // namespace pa::station
