/*
 * Provides the frameless error dialog that InstalarTranslate sets as the global exception handler.
 * Translate sends the exception text to a database function and shows the returned message
 * modally. It keeps the raw text so it can be logged and copied. A message mentioning CTB_ONLINE
 * takes another path. The inconsistencies are first recorded by a package call and listed in their
 * own window if any exist. They are then cleared whether or not the listing failed.
 */
#include "dialogs/erro.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <memory>

#include "db/query.h"
#include "dialogs/contabilizacao_inconsistencia.h"
#include "dialogs/handler_guard.h"
#include "platform/station_log.h"

namespace pa::dialogs {
namespace {

// :1 is bound to the exception text exactly as what() returned it.
constexpr const char* kTraducao = "select ornix.pkg_erro.mensagem_erro(:1) mensagem from dual";

// Must run before the listing opens, since it fills the table the window reads.
constexpr const char* kGravaInconsistencia =
    "BEGIN"
    "  ORNIX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
    "END;";

// The ERP's clean-up block: the package call, then the table cleared.
constexpr const char* kZeraInconsistencia =
    "BEGIN  ORNIX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
    "  DELETE ORNIX_FIS.INCONSISTENCIA_CONTABILIZACAO;END;";

// Paints a navy band that fades to white across the left 140 pixels, with a navy border, at the
// dialog's fixed size.
QPixmap Background() {
    QPixmap pixmap(479, 208);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    QLinearGradient band(0, 0, 140, 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, 0, 140, 208), band);
    p.setPen(QColor(0, 0, 128));
    // The rectangle is one pixel smaller than the pixmap so the border's right and bottom edges
    // stay inside it.
    p.drawRect(0, 0, 478, 207);
    return pixmap;
}

// Runs one statement on the default database; any failure propagates to the caller.
void Executar(const char* sql) {
    pa::db::Query q(pa::db::kDataBase, sql);
    q.execSQL();
}

}  // namespace

TF_Erro::TF_Erro(ContextoContabil contexto, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), contexto_(std::move(contexto)) {
    // The fixed size matches the background pixmap and the absolute geometries below.
    setFixedSize(479, 208);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(Background());

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette navy = SpeedButton1->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    SpeedButton1->setPalette(navy);

    Image2 = new QLabel(this);
    Image2->setGeometry(96, 71, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignCenter);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Text, QColor(0, 0, 128));
    memo.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memo);

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Fechar1 = PopupMenu1->addAction(QString());
    // The Return and Enter shortcuts belong to the dialog through addAction, so they close it even
    // while the menu is hidden.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1);
    // The memo's default edit menu is replaced by PopupMenu1, shown at the click point in screen
    // coordinates.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    connect(SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TF_Erro::SpeedButton1Click));
    connect(Fechar1, &QAction::triggered, this, Guarded(this, &TF_Erro::SpeedButton1Click));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            Guarded(this, &TF_Erro::Copiarinformaestcnicas1Click));
    retranslateUi();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::retranslateUi() {
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_Erro::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        RunGuarded(this, [this] { SpeedButton1Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Erro::Translate(QObject*, const std::exception& E) {
    const std::string message = E.what();
    // The marker may appear anywhere in the text; such errors never reach the database function or
    // the dialog.
    if (message.find("CTB_ONLINE") != std::string::npos) {
        ProcessarInconsistenciaContabil();
        return;
    }
    sMensagemTecnica = QString::fromStdString(message);
    {
        // The scope closes the query before exec() blocks on the modal loop.
        pa::db::Query q(pa::db::kDataBase, kTraducao);
        q.param("1").setAsString(message);
        q.open();
        QString text = QString::fromStdString(q.fieldByName("mensagem").asString());
        // CRLF line breaks become LF for the plain-text edit.
        Memo1->setPlainText(text.replace("\r\n", "\n"));
    }
    // The technical text after the shown one, unless the ERP shows it as it is.
    if (Memo1->toPlainText() == sMensagemTecnica)
        qCWarning(pa::platform::lcDialogs).noquote() << "erro:" << sMensagemTecnica;
    else
        qCWarning(pa::platform::lcDialogs).noquote()
            << "erro:" << Memo1->toPlainText() << "(" << sMensagemTecnica << ")";
    exec();
}

void TF_Erro::ProcessarInconsistenciaContabil() {
    Executar(kGravaInconsistencia);
    try {
        TF_ProcessarContabilizacaoInconsistencia window(contexto_, this);
        // Closing first makes open() run the query again, so the rows just recorded are read.
        window.Q_Inconsistencia.close();
        window.Q_Inconsistencia.open();
        window.CarregarGrade();
        // The window is shown only when rows exist.
        if (!window.Q_Inconsistencia.isEmpty())
            window.exec();
    } catch (...) {
        try {
            Executar(kZeraInconsistencia);
        } catch (...) {
            // The listing's failure is the one to report.
        }
        throw;
    }
    Executar(kZeraInconsistencia);
}

void TF_Erro::SpeedButton1Click() {
    done(QDialog::Accepted);
}

// Both texts are joined under headers, and LF line breaks become CRLF on the clipboard.
void TF_Erro::Copiarinformaestcnicas1Click() {
    const QStringList lines = {"****** Mensagem Exibida ******", Memo1->toPlainText(), QString(),
                               "****** Mensagem Técnica ******", sMensagemTecnica};
    QString text = lines.join("\n");
    QApplication::clipboard()->setText(text.replace("\n", "\r\n"));
}

// The lambda holds `dialog` by reference, so the dialog must outlive the installed handler or be
// replaced first.
void InstalarTranslate(TF_Erro& dialog) {
    SetExceptionHandler(
        [&dialog](QObject* sender, const std::exception& e) { dialog.Translate(sender, e); });
}

}  // namespace pa::dialogs
