/*
 * The automated-production window: the operator picks a line and a date and starts or stops the
 * reading thread, while the window shows the day's records, the line's health, the day's figures
 * and a monitor log. A start from the button, F10 or the restart timer goes through
 * btnInicioClick. Iniciar takes the line's lock, IniciarNaLinha creates a TThreadLeitura (or
 * defers it while an older thread still runs), and SetarEstadoProcesso switches the controls and
 * starts the thread. The thread's signals come back queued: status text, monitor lines, grid
 * updates coalesced by timerGrade_, and Terminou, which leads to an automatic restart or to the
 * deferred start. CausaComando sets causa_ for a scope so log lines say why a command ran.
 */
#include "station/producao_automatizada.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "db/errors.h"
#include "dialogs/handler_guard.h"
#include "dialogs/key_preview.h"
#include "dialogs/preview.h"
#include "platform/operator_messages.h"
#include "platform/station_log.h"
#include "platform/tcp_client.h"
#include "platform/ui_thread_call.h"
#include "routines/rotinas_banco.h"
#include "station/ciclo_estacao.h"
#include "station/fila_registros.h"
#include "station/grade_producao.h"
#include "station/link_esteira.h"
#include "station/painel_saude.h"
#include "station/relatorio_erros.h"
#include "station/saude_linha.h"
#include "station/servico_estacao.h"
#include "station/thread_leitura.h"
#include "station/trava_linha.h"

namespace pa::station {

using pa::dialogs::Guarded;
using pa::dialogs::RunGuarded;

// The global points at the window; the destructor clears it only when it still points at this one.
TF_ProducaoAutomatizada* F_ProducaoAutomatizada = nullptr;

const QColor TF_ProducaoAutomatizada::kCorVerde(0, 128, 0);
const QColor TF_ProducaoAutomatizada::kCorExecutando(204, 0, 0);
const QColor TF_ProducaoAutomatizada::kCorCinza(160, 160, 164);

namespace {

// A 16-by-16 framed square filled with the given colour, used as a legend swatch.
QFrame* Quadrado(const QColor& cor, QWidget* parent) {
    auto* q = new QFrame(parent);
    q->setFixedSize(16, 16);
    q->setFrameShape(QFrame::Box);
    q->setAutoFillBackground(true);
    QPalette p = q->palette();
    p.setColor(QPalette::Window, cor);
    q->setPalette(p);
    return q;
}

QToolButton* BotaoPequeno(QStyle::StandardPixmap icone, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icone));
    b->setAutoRaise(true);
    return b;
}

template <class T>
T* Nomear(T* objeto, const char* nome) {
    objeto->setObjectName(nome);
    return objeto;
}

std::string Aparado(const QString& s) {
    return Trim(s.toStdString());
}

// The cause of the commands run in its scope.
class CausaComando {
  public:
    // Saves the current cause, sets the new one, and restores the saved one when the scope ends.
    // For example, ExecutarDepoisThread sets "automático" around Iniciar, and causa_ is back to
    // its earlier value once Iniciar returns or throws.
    CausaComando(QString& causa, const QString& nova) : causa_(causa), antes_(causa) {
        causa_ = nova;
    }
    ~CausaComando() { causa_ = antes_; }
    CausaComando(const CausaComando&) = delete;
    CausaComando& operator=(const CausaComando&) = delete;

  private:
    QString& causa_;
    QString antes_;
};

}  // namespace

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget* owner)
    : QDialog(owner),
      fabricaCiclo([this] {
          // Each reading thread gets a new cycle, built with the belt configuration read from the
          // settings at that moment.
          return std::make_unique<CicloEstacao>(*this, ConfiguracaoEsteira::DasConfiguracoes());
      }),
      nomeTerminal(pa::NomeTerminal),
      filaControlador_(std::make_shared<FilaRegistros>()),
      ppRListError(
          std::make_unique<RelatorioErros>([] { return LogotipoEmpresa().value_or(QImage()); })) {
    setObjectName("F_ProducaoAutomatizada");
    resize(1137, 568);
    setFont(QFont("Tahoma", 8));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(false);

    // The service sees the station as running only while a current thread exists and runs.
    servico_ = new ServicoEstacao(
        canais_, [this] { return thread_ && thread_->isRunning(); }, this);
    // The health model must exist before CriarControles, which hands it to the health panel.
    saude_ = new SaudeLinha({}, this);
    CriarControles();
    ConectarControles();

    // The texts are set once the controls exist; edtprogressoChange sends the initial status to
    // the service, and the start panel stays grey and disabled until the line, the date and the
    // workstation are filled.
    retranslateUi();
    edtprogressoChange();
    CorPainel(kCorCinza);
    pnInicio->setEnabled(false);
}

void TF_ProducaoAutomatizada::CriarControles() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 0);

    // Line, date, workstation and the start panel.
    auto* topo = new QHBoxLayout;
    // Puts a label above its editor in a column of the top row and gives the editor its minimum
    // width.
    auto campo = [&](QLabel*& rotulo, const char* nomeRotulo, QWidget* editor, int largura) {
        auto* col = new QVBoxLayout;
        rotulo = Nomear(new QLabel(this), nomeRotulo);
        col->addWidget(rotulo);
        editor->setMinimumWidth(largura);
        col->addWidget(editor);
        topo->addLayout(col);
    };
    DBLookupComboBox1 = Nomear(new QComboBox(this), "DBLookupComboBox1");
    campo(Label1, "Label1", DBLookupComboBox1, 320);
    cxDateEdit1 = Nomear(new QDateEdit(this), "cxDateEdit1");
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setDisplayFormat("dd/MM/yyyy");
    campo(Label2, "Label2", cxDateEdit1, 120);
    edtestacao = Nomear(new QLineEdit(this), "edtestacao");
    edtestacao->setReadOnly(true);
    campo(Label3, "Label3", edtestacao, 160);

    pnInicio = Nomear(new QFrame(this), "pnInicio");
    pnInicio->setAutoFillBackground(true);
    pnInicio->setMinimumSize(180, 44);
    auto* pnLayout = new QVBoxLayout(pnInicio);
    pnLayout->setContentsMargins(0, 0, 0, 0);
    btnInicio = Nomear(new QPushButton(pnInicio), "btnInicio");
    btnInicio->setFlat(true);
    btnInicio->setStyleSheet(
        "QPushButton { color: white; font-weight: bold; font-size: 14pt; border: none;"
        " background: transparent; }");
    btnInicio->setMinimumHeight(44);
    pnLayout->addWidget(btnInicio);
    topo->addWidget(pnInicio, 0, Qt::AlignBottom);
    topo->addStretch(1);
    raiz->addLayout(topo);

    // Status line with the two small buttons at its right.
    auto* status = new QHBoxLayout;
    edtprogresso = Nomear(new QLineEdit(this), "edtprogresso");
    edtprogresso->setReadOnly(true);
    QFont grande = edtprogresso->font();
    grande.setPixelSize(32);
    edtprogresso->setFont(grande);
    status->addWidget(edtprogresso, 1);
    btnatualizar = Nomear(BotaoPequeno(QStyle::SP_BrowserReload, this), "btnatualizar");
    btnTabelaErros =
        Nomear(BotaoPequeno(QStyle::SP_FileDialogDetailedView, this), "btnTabelaErros");
    status->addWidget(btnatualizar, 0, Qt::AlignTop);
    status->addWidget(btnTabelaErros, 0, Qt::AlignTop);
    raiz->addLayout(status);

    // The day's records.
    cxGrid1 = Nomear(new QTableView(this), "cxGrid1");
    MainTableModel = new ModeloGradeProducao(this);
    // Scrolling past the oldest row loads the page before it: the query is reopened with that
    // row's id as anterior_a, and the model reads the query it returns.
    MainTableModel->setOlderRows("id_producao_automatica", kLinhasPagina,
                                 [this](const Value& maisAntiga) -> pa::db::Query& {
                                     AbrirMainTable(0, maisAntiga.asDouble());
                                     return consultas_.MainTable;
                                 });
    cxGrid1->setModel(MainTableModel);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setWordWrap(true);
    cxGrid1->verticalHeader()->setVisible(false);
    // The day may hold tens of thousands of records: the columns are measured on the rows in
    // view, and only the rows in view grow with their text (AjustarLinhasVisiveis).
    QHeaderView* cabecalho = cxGrid1->horizontalHeader();
    cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
    cabecalho->setResizeContentsPrecision(0);
    cabecalho->setSectionResizeMode(ModeloGradeProducao::kColunaMensagem, QHeaderView::Stretch);
    // The line's health, large enough to be read from the line.
    pnSaude = new PainelSaude(*saude_, PainelSaude::AusenciaMaximaControlador(), this);
    raiz->addWidget(pnSaude);
    raiz->addWidget(cxGrid1, 1);

    // The day's figures of the grid's line and day.
    pnFigurasDia = Nomear(new QLabel(this), "pnFigurasDia");
    QFont figuras = pnFigurasDia->font();
    figuras.setPixelSize(18);
    figuras.setBold(true);
    pnFigurasDia->setFont(figuras);
    pnFigurasDia->setWordWrap(true);  // on a narrow screen the line breaks, the window stays
    pnFigurasDia->setFrameShape(QFrame::StyledPanel);
    pnFigurasDia->setContentsMargins(6, 2, 6, 2);
    raiz->addWidget(pnFigurasDia);

    // Legend strip.
    pnLegenda = Nomear(new QFrame(this), "pnLegenda");
    auto* legenda = new QHBoxLayout(pnLegenda);
    legenda->setContentsMargins(0, 2, 0, 2);
    lblLegendas = new QLabel(pnLegenda);
    QFont negrito = lblLegendas->font();
    negrito.setBold(true);
    lblLegendas->setFont(negrito);
    pnERROR_9999 = Nomear(Quadrado(kCorErro9999, pnLegenda), "pnERROR_9999");
    lblERROR_9999 = new QLabel(pnLegenda);
    pnERROR_0005 = Nomear(Quadrado(kCorErro0005, pnLegenda), "pnERROR_0005");
    lblERROR_0005 = new QLabel(pnLegenda);
    lblF10 = new QLabel("F10", pnLegenda);
    lblF10->setFont(negrito);
    lblF10Descricao = new QLabel(pnLegenda);
    cbMonitorar = Nomear(new QCheckBox(pnLegenda), "cbMonitorar");
    cbMonitorar->setChecked(true);
    // The checkbox is hidden and unchecked, so ReiniciarAutomaticamente is false unless something
    // else checks it.
    cbReiniciaThread = Nomear(new QCheckBox(pnLegenda), "cbReiniciaThread");
    cbReiniciaThread->setChecked(false);
    cbReiniciaThread->setVisible(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblLegendas, pnERROR_9999, lblERROR_9999, pnERROR_0005,
                                         lblERROR_0005, lblF10, lblF10Descricao, cbMonitorar})
        legenda->addWidget(w);
    legenda->addWidget(cbReiniciaThread);
    legenda->addStretch(1);
    raiz->addWidget(pnLegenda);

    // Monitor log.
    pnlLog = Nomear(new QFrame(this), "pnlLog");
    pnlLog->setFixedHeight(83);
    auto* log = new QVBoxLayout(pnlLog);
    log->setContentsMargins(0, 0, 0, 0);
    mmMonitorar = Nomear(new QTextEdit(pnlLog), "mmMonitorar");
    mmMonitorar->setReadOnly(true);
    mmMonitorar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The log keeps at most kLinhasMonitor lines; the oldest are dropped as new ones arrive.
    mmMonitorar->document()->setMaximumBlockCount(kLinhasMonitor);
    log->addWidget(mmMonitorar);
    raiz->addWidget(pnlLog);

    TimerThread = Nomear(new QTimer(this), "TimerThread");
    // While the station runs, each timeout stops and restarts it; FormShow replaces this interval
    // with intervaloReinicioMs.
    TimerThread->setInterval(kIntervaloReinicioMs);
    timerGrade_ = new QTimer(this);
    // The single-shot grid timer coalesces updates: the first request starts it, and later
    // requests are ignored until it fires.
    timerGrade_->setSingleShot(true);
    timerGrade_->setInterval(kIntervaloGradeMs);
    timerLinhas_ = new QTimer(this);
    timerLinhas_->setSingleShot(true);
    // A zero-interval single shot runs AjustarLinhasVisiveis once after all the scroll, resize and
    // model signals of one event-loop pass.
    timerLinhas_->setInterval(0);
}

void TF_ProducaoAutomatizada::ConectarControles() {
    connect(btnInicio, &QPushButton::clicked, this,
            Guarded(this, &TF_ProducaoAutomatizada::btnInicioClicado));
    connect(btnatualizar, &QToolButton::clicked, this,
            Guarded(this, &TF_ProducaoAutomatizada::btnatualizarClick));
    connect(btnTabelaErros, &QToolButton::clicked, this,
            Guarded(this, &TF_ProducaoAutomatizada::btnTabelaErrosClick));
    connect(TimerThread, &QTimer::timeout, this,
            Guarded(this, &TF_ProducaoAutomatizada::TimerThreadTimer));
    connect(timerGrade_, &QTimer::timeout, this,
            Guarded(this, &TF_ProducaoAutomatizada::AtualizarGrade));
    connect(timerLinhas_, &QTimer::timeout, this,
            Guarded(this, &TF_ProducaoAutomatizada::AjustarLinhasVisiveis));
    const auto ajustarLinhas = [this] { timerLinhas_->start(); };
    connect(cxGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, ajustarLinhas);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, ajustarLinhas);
    connect(MainTableModel, &QAbstractItemModel::modelReset, this, ajustarLinhas);
    connect(MainTableModel, &QAbstractItemModel::rowsInserted, this, ajustarLinhas);
    connect(edtprogresso, &QLineEdit::textChanged, this,
            Guarded(this, &TF_ProducaoAutomatizada::edtprogressoChange));
    connect(cbMonitorar, &QCheckBox::clicked, this,
            Guarded(this, &TF_ProducaoAutomatizada::cbMonitorarClick));
    connect(cbReiniciaThread, &QCheckBox::toggled, this,
            &TF_ProducaoAutomatizada::ReinicioAutomaticoAlterado);
    connect(cxDateEdit1, &QDateEdit::dateChanged, this,
            Guarded(this, &TF_ProducaoAutomatizada::AtualizarBotaoInicio));
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int indice) {
        RunGuarded(this, [&] {
            // A cleared selection (index -1) only refreshes the start panel.
            if (indice < 0)
                return AtualizarBotaoInicio();
            // The lookup's rows are Q_Empresa's, in its order: picking one moves the query.
            pa::db::Query& q = consultas_.Q_Empresa;
            // Walks from the first row, for example two next() calls for index 2, stopping early
            // at the end of the result.
            q.first();
            for (int i = 0; i < indice && !q.eof(); ++i)
                q.next();
            Q_EmpresaAfterScroll();
        });
    });
    keyPreview_ = new pa::dialogs::KeyPreview(
        this, [this](QWidget*, QKeyEvent* key) { return FormKeyDown(key); });
}

TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada() {
    // The reading threads use this window's queries and slots: each must have left its loop
    // before they go. The stop request wakes every open-ended wait, and while the window closes
    // no worker thread waits for this thread (a label run's message, an operator message), so
    // this is short: a box in flight ends with its records and its reply.
    const pa::platform::InterfaceClosing fechando;
    // Each listed thread is asked to stop and waited for in turn before the next.
    for (const QPointer<TThreadLeitura>& t : threads_)
        if (t) {
            t->SolicitarParada();
            t->wait();
            delete t.data();  // the link goes now, its queued reply delivered first
        }
    if (F_ProducaoAutomatizada == this)
        F_ProducaoAutomatizada = nullptr;
    // The base classes hide and delete the controls after this body: a signal they emit then
    // (the grid's scroll bar moving as it hides) must not reach a window that is already gone.
    for (QObject* parte : findChildren<QObject*>())
        parte->disconnect(this);
}

void TF_ProducaoAutomatizada::retranslateUi() {
    // asuan_ is set in FormShow from the first line's belt vendor.
    setWindowTitle(asuan_ ? tr("Produção Automática - Asuan")
                          : tr("Produção Automática - Conexão Balança/Leitor Serial"));
    Label1->setText(tr("Linha de Produção"));
    Label2->setText(tr("Data de Produção"));
    Label3->setText(tr("Estação de Trabalho"));
    btnInicio->setText(executando_ ? tr("Parar") : tr("Iniciar"));
    btnatualizar->setToolTip(tr("Atualiza Informações"));
    btnTabelaErros->setToolTip(tr("Tabela de Erros PLC/ERP"));
    lblLegendas->setText(tr("Legendas:"));
    lblERROR_9999->setText(tr("Erros gerais"));
    lblERROR_0005->setText(tr("Caixa já utilizada"));
    lblF10Descricao->setText(tr("- Parar Automação Asuan"));
    cbMonitorar->setText(tr("Monitorar"));
    cbReiniciaThread->setText(tr("Reiniciar Processo Automaticamente"));
    MainTableModel->retranslate();
    // Redraws the figures in the new language; nothing is drawn until figures have been read.
    EscreverFiguras();
}

void TF_ProducaoAutomatizada::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RunGuarded(this, [this] { retranslateUi(); });
    QDialog::changeEvent(event);
}

void TF_ProducaoAutomatizada::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for runs FormShow; shows coming from the window system do not
    // run it again.
    if (!event->spontaneous())
        RunGuarded(this, [this] { FormShow(); });
}

void TF_ProducaoAutomatizada::CorPainel(const QColor& cor) {
    QPalette p = pnInicio->palette();
    p.setColor(QPalette::Window, cor);
    pnInicio->setPalette(p);
}

// With fechar false the system menu and close button go while the station runs; the maximize
// button is always kept.
void TF_ProducaoAutomatizada::BotoesDaJanela(bool fechar) {
    Qt::WindowFlags f = windowFlags();
    f.setFlag(Qt::WindowSystemMenuHint, fechar);
    f.setFlag(Qt::WindowCloseButtonHint, fechar);
    f.setFlag(Qt::WindowMaximizeButtonHint, true);
    // Changing the flags of a shown widget hides it (and would end a modal loop): tell the
    // window system directly instead.
    overrideWindowFlags(f);
    if (QWindow* janela = windowHandle())
        janela->setFlags(f);
}

double TF_ProducaoAutomatizada::LinhaAtual() const {
    const pa::db::Query& q = consultas_.Q_Empresa;
    return q.active() && !q.eof() ? q.fieldByName("id_linha_producao").asFloat() : 0;
}

double TF_ProducaoAutomatizada::DataProducao() const {
    const QDate d = cxDateEdit1->date();
    // The picker's date, encoded as the date-time double the queries take.
    return EncodeDate(d.year(), d.month(), d.day());
}

void TF_ProducaoAutomatizada::FormShow() {
    BotoesDaJanela(true);
    setWindowState(windowState() | Qt::WindowMaximized);

    pa::db::Query& empresa = consultas_.Q_Empresa;
    empresa.close();
    empresa.open();
    {
        // Signals are blocked while the combo is filled, so filling it does not move Q_Empresa;
        // index -1 leaves no line shown as chosen.
        const QSignalBlocker bloqueio(DBLookupComboBox1);
        DBLookupComboBox1->clear();
        for (empresa.first(); !empresa.eof(); empresa.next())
            DBLookupComboBox1->addItem(
                QString::fromStdString(empresa.fieldByName("descricao").asString()));
        DBLookupComboBox1->setCurrentIndex(-1);
    }
    // The query sits on its first row even though the combo shows none, so LinhaAtual is the first
    // row's line.
    empresa.first();
    Q_EmpresaAfterScroll();
    asuan_ =
        !empresa.isEmpty() && production::LerFornecedorEsteira(
                                  empresa.fieldByName("FORNECEDOR_ESTEIRA_AUTOMAT").asString()) ==
                                  production::FornecedorEsteira::Asuan;
    retranslateUi();
    AtualizarBotaoInicio();

    // The production date starts at the server's date, not the workstation's.
    cxDateEdit1->setDate([] {
        const DateParts d = DecodeDateTime(DataHoraServidor());
        return QDate(d.year, d.month, d.day);
    }());
    // An empty nomeTerminal function gives an empty workstation, which keeps the start panel
    // disabled.
    edtestacao->setText(QString::fromStdString(nomeTerminal ? nomeTerminal() : std::string()));
    ContextoDoLog();

    const int64_t codigoEmpresa =
        empresa.isEmpty() ? 0 : empresa.fieldByName("codigo_empresa").asInteger();
    pa::db::Query& parametros = consultas_.Q_Parametros;
    parametros.close();
    parametros.param("codigo_empresa").setAsInteger(codigoEmpresa);
    parametros.open();
    pa::db::Query& producao = consultas_.Q_ParametrosProducao;
    producao.close();
    producao.param("CODIGO_EMPRESA").setAsInteger(codigoEmpresa);
    producao.param("NOME_ESTACAO").setAsString(NomeEstacao());
    producao.param("ITEM_BALANCA").setAsInteger(0);
    producao.open();

    edtprogresso->setText(tr("Aguardando iniciar o processo..."));
    // The timer is stopped; the interval applies from the next start.
    TimerThread->stop();
    TimerThread->setInterval(intervaloReinicioMs);
}

void TF_ProducaoAutomatizada::ContextoDoLog() {
    const double linha = LinhaAtual();
    platform::SetLogContext("estação " + NomeEstacao() +
                            (linha > 0 ? ", linha " + FloatToStr(linha) : std::string()));
}

void TF_ProducaoAutomatizada::Q_EmpresaAfterScroll() {
    // Each line change updates the log context and the start panel, and reopens Q_Processo for the
    // new line.
    ContextoDoLog();
    AtualizarBotaoInicio();
    pa::db::Query& processo = consultas_.Q_Processo;
    processo.close();
    processo.param("ID_LINHA_PRODUCAO").setAsFloat(LinhaAtual());
    processo.open();
}

void TF_ProducaoAutomatizada::AtualizarBotaoInicio() {
    // All three fields must be non-empty; the panel is then green when idle and the running colour
    // while the station runs, otherwise grey and disabled.
    const bool preenchido = !edtestacao->text().isEmpty() &&
                            !DBLookupComboBox1->currentText().isEmpty() &&
                            !cxDateEdit1->text().isEmpty();
    if (preenchido) {
        CorPainel(executando_ ? kCorExecutando : kCorVerde);
        pnInicio->setEnabled(true);
    } else {
        CorPainel(kCorCinza);
        pnInicio->setEnabled(false);
    }
}

TThreadLeitura* TF_ProducaoAutomatizada::CriarThreadLeitura() {
    // The error flag is cleared first, so a flag set while the thread is being built shows a
    // failed preparation.
    canais_.SetErroThread(false);
    std::unique_ptr<TThreadLeitura> thread;
    try {
        // InicioAbortado is caught here; any other exception from the constructor propagates to
        // the caller.
        thread = std::make_unique<TThreadLeitura>(canais_, consultas_, fabricaCiclo());
    } catch (const InicioAbortado& e) {
        // The operator has been told why: nothing reaches the error dialog.
        qCWarning(platform::lcCycle).noquote() << Comando("início falhou") + ":" << e.what();
        return nullptr;
    }
    if (canais_.ErroThread()) {
        // The link recorded its preparation error (the OPC link, a port that never opens).
        qCWarning(platform::lcCycle).noquote()
            << Comando("início falhou") + ": a preparação do link falhou";
        return nullptr;
    }
    // Emitted on the reading thread: queued, in order, and dropped with this window.
    connect(thread.get(), &TThreadLeitura::StatusAlterado, this,
            &TF_ProducaoAutomatizada::MostrarStatus, Qt::QueuedConnection);
    connect(thread.get(), &TThreadLeitura::LinhaMonitor, this,
            &TF_ProducaoAutomatizada::Monitoragem, Qt::QueuedConnection);
    connect(thread.get(), &TThreadLeitura::AtualizacaoGrade, this,
            &TF_ProducaoAutomatizada::AgendarAtualizacaoGrade, Qt::QueuedConnection);
    connect(thread.get(), &TThreadLeitura::Terminou, this,
            Guarded(this, &TF_ProducaoAutomatizada::FimThreadLeitura));
    // threads_ holds QPointers, which become null if a thread is deleted elsewhere.
    threads_.emplace_back(thread.get());
    // Once connected and listed, the thread leaves the unique_ptr; the window's destructor deletes
    // any thread still listed.
    return thread.release();
}

bool TF_ProducaoAutomatizada::TomarLinha() {
    const double linha = LinhaAtual();
    // The lock is kept when it is already held for the same line; otherwise the old lock is
    // released before the new line is taken.
    if (trava_ && trava_->Linha() == linha)
        return true;
    trava_.reset();
    try {
        trava_ = std::make_unique<TravaLinha>(linha, DBLookupComboBox1->currentText().toStdString(),
                                              NomeEstacao());
    } catch (const LinhaEmUso& e) {
        // A line held elsewhere refuses the start with a warning, and false is returned.
        qCWarning(platform::lcCycle).noquote() << Comando("início recusado") + ":" << e.what();
        platform::operatorMessages().show(platform::MessageKind::Warning,
                                          platform::kCaptionAdvertencia, e.what());
        return false;
    }
    return true;
}

void TF_ProducaoAutomatizada::Iniciar() {
    qCInfo(platform::lcCycle).noquote() << Comando("início");
    if (!TomarLinha())
        return;
    try {
        IniciarNaLinha();
    } catch (const std::exception& e) {
        qCWarning(platform::lcCycle).noquote() << Comando("início falhou") + ":" << e.what();
        // On failure the lock is released only if the station is not running; a deferred start has
        // already set it running and keeps the lock.
        if (!executando_)
            trava_.reset();
        throw;
    } catch (...) {
        if (!executando_)
            trava_.reset();
        throw;
    }
    if (!executando_)
        trava_.reset();  // the start was abandoned: the line is free again
}

void TF_ProducaoAutomatizada::IniciarNaLinha() {
    // Null pointers of threads already deleted are dropped first, so only live threads defer the
    // start.
    std::erase_if(threads_, [](const QPointer<TThreadLeitura>& t) { return t.isNull(); });
    if (!threads_.empty()) {
        // A replaced thread still holds the controller's socket, the ports and the scale: the
        // station runs, and its new thread opens them once that one has let them go.
        inicioPendente_ = true;
        thread_ = nullptr;
        SetarEstadoProcesso(true);
        return;
    }
    TThreadLeitura* novo = CriarThreadLeitura();
    if (!novo)
        return;
    thread_ = novo;
    SetarEstadoProcesso(true);
}

void TF_ProducaoAutomatizada::IniciarPendente() {
    // The flag is cleared before anything else, so a failing start is not retried by the next
    // Terminou.
    inicioPendente_ = false;
    TThreadLeitura* novo = nullptr;
    try {
        novo = CriarThreadLeitura();
    } catch (...) {
        SetarEstadoProcesso(false);
        throw;
    }
    if (!novo)
        return SetarEstadoProcesso(false);
    thread_ = novo;
    IniciarThread();
}

void TF_ProducaoAutomatizada::FimThreadLeitura(TThreadLeitura* thread) {
    // Removes the thread that ended, and any null pointers, from the list.
    std::erase_if(threads_, [thread](const QPointer<TThreadLeitura>& t) {
        return t.isNull() || t.data() == thread;
    });
    ExecutarDepoisThread(thread);
    if (inicioPendente_ && threads_.empty())
        IniciarPendente();
}

void TF_ProducaoAutomatizada::btnInicioClick() {
    if (!executando_) {
        Iniciar();
    } else {
        qCInfo(platform::lcCycle).noquote() << Comando("parada");
        // Clears the restart flag, so the thread's end does not start it again after a stop.
        canais_.SetReiniciaThread(false);
        SetarEstadoProcesso(false);
    }
}

void TF_ProducaoAutomatizada::btnInicioClicado() {
    // A cause stored in the window's property beforehand overrides "botão" for this one click.
    CausaComando causa(causa_, CausaPedida(QString::fromUtf8("botão")));
    btnInicioClick();
}

QString TF_ProducaoAutomatizada::CausaPedida(const QString& padrao) {
    const QVariant pedida = property(kPropriedadeCausa);
    // Reading the property clears it, so a stored cause applies to a single command.
    setProperty(kPropriedadeCausa, QVariant());
    return pedida.isValid() ? pedida.toString() : padrao;
}

QString TF_ProducaoAutomatizada::Comando(const char* acao) const {
    // For example, Comando("parada") with causa_ "F10" reads "parada (F10) na estação " followed
    // by the workstation's name; an empty causa_ reads as "botão".
    return QString("%1 (%2) na estação %3")
        .arg(QString::fromUtf8(acao), causa_.isEmpty() ? QString::fromUtf8("botão") : causa_,
             edtestacao->text());
}

void TF_ProducaoAutomatizada::SetarEstadoProcesso(bool Iniciar) {
    if (Iniciar) {
        BotoesDaJanela(false);
        servico_->Linha(DBLookupComboBox1->currentText());
        canais_.SetErroThread(false);
        // The restart flag follows the checkbox at each start.
        canais_.SetReiniciaThread(ReiniciarAutomaticamente());
        executando_ = true;
        edtprogresso->setText(tr("Aguardando a pesagem..."));
        btnInicio->setText(tr("Parar"));
        CorPainel(kCorExecutando);
        TimerThread->start();
        // thread_ is null during a deferred start; IniciarPendente starts the thread later.
        if (thread_)
            IniciarThread();
        DBLookupComboBox1->setEnabled(false);
        cxDateEdit1->setEnabled(false);
    } else {
        BotoesDaJanela(true);
        executando_ = false;
        edtprogresso->setText(tr("Parado"));
        btnInicio->setText(tr("Iniciar"));
        CorPainel(kCorVerde);
        TimerThread->stop();
        // A failure's cause stays on the panel until the next start.
        if (!canais_.ErroThread())
            saude_->Parada();
        inicioPendente_ = false;
        trava_.reset();
        if (ssClientAutomatizacao)
            ssClientAutomatizacao->close();
        // Only a stop request: thread_ stays set until the thread's Terminou reaches
        // ExecutarDepoisThread, which clears it.
        if (thread_ && !thread_->Terminated())
            thread_->SolicitarParada();
        DBLookupComboBox1->setEnabled(true);
        cxDateEdit1->setEnabled(true);
    }
}

void TF_ProducaoAutomatizada::IniciarThread() {
    thread_->LimparDadosCaixa();
    const Value rendimento = BuscarConfiguracao("utiliza_rendimento");
    // An empty or null setting counts as 0.
    thread_->utiliza_rendimento = rendimento.isNullOrEmpty() ? Value(0) : rendimento;
    // A thread object starts only once; one that has already run is not started again.
    if (!thread_->isRunning() && !thread_->isFinished()) {
        canais_.Batida();  // the loop's first beat: the thread is starting
        thread_->start();
    }
    // A socket link tells when it listens or connects; the ports and the OPC link are open once
    // the thread has been prepared.
    if (thread_->vEsteira == production::FornecedorEsteira::Serial ||
        thread_->vEsteira == production::FornecedorEsteira::Asuan)
        servico_->Pronto();
}

void TF_ProducaoAutomatizada::TimerThreadTimer() {
    CausaComando causa(causa_, "temporizador");
    qCInfo(platform::lcCycle).noquote() << Comando("reinício");
    // The stop clears the restart flag and asks the thread to stop; the old thread is normally
    // still listed, so the start takes the deferred path and the new thread starts when the old
    // one has ended.
    btnInicioClick();  // stops
    btnInicioClick();  // starts with a new reading thread
}

void TF_ProducaoAutomatizada::ExecutarDepoisThread(TThreadLeitura* thread) {
    if (thread != thread_)
        return;  // a replaced thread: the window has moved on
    // Clearing thread_ here is what lets a later stop or close skip this thread.
    thread_ = nullptr;
    edtprogresso->setText(tr("Parado"));
    const bool falhou = canais_.ErroThread();
    // A failure switches the window to stopped, which also releases the line's lock; the restart
    // below takes the lock again.
    if (falhou) {
        qCWarning(platform::lcCycle).noquote()
            << "a leitura terminou por uma falha na estação" << edtestacao->text();
        SetarEstadoProcesso(false);
    }
    // The flag stays as set at start, unless the operator stopped the station.
    if (canais_.ReiniciaThread()) {
        CausaComando causa(causa_, falhou ? QString::fromUtf8("automático, após uma falha")
                                          : QString::fromUtf8("automático"));
        qCInfo(platform::lcCycle).noquote() << Comando("reinício");
        Iniciar();
    }
}

bool TF_ProducaoAutomatizada::FormKeyDown(QKeyEvent* key) {
    // Only F10 is handled; it is consumed even while the start panel is disabled.
    if (key->key() != Qt::Key_F10)
        return false;
    CausaComando causa(causa_, CausaPedida("F10"));
    if (pnInicio->isEnabled())
        btnInicioClick();
    return true;
}

void TF_ProducaoAutomatizada::FormClose() {
    // Cancels a deferred start and frees the line before the current thread is asked to stop.
    inicioPendente_ = false;
    trava_.reset();
    if (thread_) {
        if (!thread_->Terminated())
            thread_->SolicitarParada();
        thread_ = nullptr;
    }
}

void TF_ProducaoAutomatizada::closeEvent(QCloseEvent* event) {
    // While the station runs the window has no close button and cannot be closed.
    if (executando_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);  // through reject()
}

void TF_ProducaoAutomatizada::reject() {
    // Esc and every close of the window end here.
    if (executando_)
        return;
    RunGuarded(this, [this] { FormClose(); });
    QDialog::reject();
}

void TF_ProducaoAutomatizada::AbrirMainTable(double desde, double anteriorA) {
    // Callers pass the newest shown id as desde (grid updates) or the oldest as anteriorA (older
    // pages), or 0 for both to get the newest page; each read asks for kLinhasPagina rows.
    pa::db::Query& q = consultas_.MainTable;
    q.close();
    q.param("data_criacao").setAsDate(DataProducao());
    q.param("id_linha_producao").setAsFloat(LinhaAtual());
    q.param("id_producao_automatica").setAsFloat(desde);
    q.param("anterior_a").setAsFloat(anteriorA);
    q.param("linhas").setAsInteger(kLinhasPagina);
    q.open();
}

void TF_ProducaoAutomatizada::btnatualizarClick() {
    // A full reload cancels a pending grid update and records which date and line the grid holds.
    timerGrade_->stop();
    AbrirMainTable(0, 0);
    MainTableModel->load(consultas_.MainTable);
    gradeAberta_ = {DataProducao(), LinhaAtual()};
    figuras_ = std::make_unique<LeituraFigurasDia>(LinhaAtual(), DataProducao());
    // The rate's window ends at the server's clock, taken once per reading of the day rather
    // than one more statement per box.
    desvioRelogioServidor_ = DataHoraServidor() - Now();
    MostrarFiguras();
}

void TF_ProducaoAutomatizada::MostrarFiguras() {
    // The figures are read again and computed at the local clock shifted by the server's offset.
    figuras_->Atualizar();
    figurasMostradas_ = figuras_->Figuras(Now() + desvioRelogioServidor_);
    EscreverFiguras();
}

void TF_ProducaoAutomatizada::EscreverFiguras() {
    // Nothing is shown until the first reading of the day's figures.
    if (!figurasMostradas_)
        return;
    const FigurasDia& f = *figurasMostradas_;
    QStringList codigos;
    for (const RecusasCodigo& r : f.recusasPorCodigo)
        codigos << QString("%1: %2").arg(QString::fromStdString(r.codigo)).arg(r.caixas);
    pnFigurasDia->setText(
        tr("Caixas gravadas: %1    Quilos: %2    Recusadas: %3%4    Caixas/min (%5 min): %6    "
           "Última caixa: %7")
            .arg(f.caixasGravadas)
            .arg(QString::fromStdString(FormatFloat(",0.000", f.quilos)))
            .arg(f.caixasRecusadas)
            .arg(codigos.isEmpty() ? QString() : " (" + codigos.join(", ") + ")")
            .arg(kMinutosRitmo)
            .arg(QString::fromStdString(FormatFloat("0.0", f.caixasPorMinuto)))
            .arg(f.ultimaCaixa ? QString::fromStdString(FormatDateTime("hh:nn:ss", *f.ultimaCaixa))
                               : QString("-")));
}

void TF_ProducaoAutomatizada::AgendarAtualizacaoGrade() {
    // While an update is pending, further requests add nothing.
    if (!timerGrade_->isActive())
        timerGrade_->start();
}

void TF_ProducaoAutomatizada::AtualizarGrade() {
    try {
        // When the date or line has changed since the grid was read, the grid is reloaded instead
        // of updated.
        if (gradeAberta_ != std::pair(DataProducao(), LinhaAtual()))
            return btnatualizarClick();
        const int linhas = MainTableModel->rowCount();
        // Newest first: the first row is the newest record shown.
        const double ultimo =
            linhas == 0 ? 0 : MainTableModel->value(0, "id_producao_automatica").asDouble();
        AbrirMainTable(ultimo, 0);
        // A full page may leave records out between it and the rows shown: the newest page
        // replaces them.
        if (consultas_.MainTable.recordCount() >= static_cast<size_t>(kLinhasPagina))
            return btnatualizarClick();
        MainTableModel->prepend(consultas_.MainTable);
        // Older rows are let go while the operator looks at the newest; scrolling down reads them
        // again.
        if (cxGrid1->rowAt(cxGrid1->viewport()->height() - 1) < kLinhasRetidas)
            MainTableModel->keepFirst(kLinhasRetidas);
        MostrarFiguras();
    } catch (const pa::db::UnavailableError&) {
        // The reading loop waits for the database and says so; the grid catches up after the
        // next box.
        Monitoragem(tr("Grade não atualizada: banco de dados indisponível"));
    }
}

void TF_ProducaoAutomatizada::AjustarLinhasVisiveis() {
    const int linhas = MainTableModel->rowCount();
    const int altura = cxGrid1->viewport()->height();
    // Starts at the first visible row (0 when rowAt gives -1) and stops at the first row that
    // begins below the viewport.
    for (int r = std::max(0, cxGrid1->rowAt(0));
         r < linhas && cxGrid1->rowViewportPosition(r) < altura; ++r)
        cxGrid1->resizeRowToContents(r);
}

void TF_ProducaoAutomatizada::btnTabelaErrosClick() {
    pa::dialogs::TF_Preview preview(this);
    preview.Execute(*ppRListError);
}

void TF_ProducaoAutomatizada::edtprogressoChange() {
    // Every status text also goes to the service; "Parado" is shown in red, any other text in
    // black.
    servico_->Status(edtprogresso->text());
    QPalette p = edtprogresso->palette();
    p.setColor(QPalette::Text, edtprogresso->text() == tr("Parado") ? Qt::red : Qt::black);
    edtprogresso->setPalette(p);
}

void TF_ProducaoAutomatizada::cbMonitorarClick() {
    if (cbMonitorar->isChecked()) {
        // Turning monitoring back on starts the log empty.
        mmMonitorar->clear();
        pnlLog->setVisible(true);
    } else {
        pnlLog->setVisible(false);
    }
}

void TF_ProducaoAutomatizada::Monitoragem(const QString& FMsg) {
    // Each line is prefixed with the local date and time.
    mmMonitorar->append(QString::fromStdString(FormatDateTime("dd/mm/yyyy hh:nn:ss", Now())) +
                        ": " + FMsg);
}

void TF_ProducaoAutomatizada::MostrarStatus(const QString& texto) {
    edtprogresso->setText(texto);
}

std::string TF_ProducaoAutomatizada::NomeEstacao() const {
    return edtestacao->text().toStdString();
}

bool TF_ProducaoAutomatizada::ReiniciarAutomaticamente() const {
    return cbReiniciaThread->isChecked();
}

void TF_ProducaoAutomatizada::UsarClienteAutomatizacao(platform::TcpClient* cliente) {
    ssClientAutomatizacao = cliente;
}

void TF_ProducaoAutomatizada::LimparMonitoragem() {
    mmMonitorar->clear();
}

void TF_ProducaoAutomatizada::DataPacketLeitorPacket(const QString& Str) {
    // Reader and serial scale packets are trimmed before they reach the reading thread's channel.
    canais_.Gravar(Canal::ComPortLeitor, Aparado(Str));
}

void TF_ProducaoAutomatizada::DataPacketBalancaPacket(const QString& Str) {
    canais_.Gravar(Canal::ComPortBalanca, Aparado(Str));
}

void TF_ProducaoAutomatizada::ssClientBalancaRead(const QByteArray& recebido) {
    // TCP scale data is not trimmed; its bytes are converted from Latin-1 to UTF-8.
    canais_.Gravar(Canal::ssClientBalanca, Latin1ToUtf8(recebido.toStdString()));
}

}  // namespace pa::station
