/*
 * Lets the station run with nobody at the screen. RegistroExecucao writes whole, flushed lines to
 * a file opened for appending, or to stderr. AcompanhamentoEstacao connects to the station
 * window's status field, monitor document and grid model, turns each change into a log line
 * through its callback, and reports a stop the host did not request. RespostaDialogos filters Show
 * events application-wide and answers each dialog other than the station window on the next
 * event-loop pass; FecharDialogos rejects any such dialogs still visible.
 */
#include "tools/host/sem_tela.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <stdexcept>

namespace {

// The object name of the station window, the one top-level QDialog that is never answered or
// closed here.
constexpr const char* kEstacao = "F_ProducaoAutomatizada";

// The grid columns that describe a box in the log, before its message.
constexpr int kColunasCaixa[] = {1, 2, 4, 8, 9};
// The grid column whose text ends each box's log line.
constexpr int kColunaMensagem = 10;

// Labels and buttons may hold HTML; mightBeRichText is a heuristic, so only text it flags is
// converted to plain text.
QString TextoSimples(const QString& texto) {
    return Qt::mightBeRichText(texto) ? QTextDocumentFragment::fromHtml(texto).toPlainText()
                                      : texto;
}

bool EhDialogoAResponder(QObject* objeto) {
    auto* dialogo = qobject_cast<QDialog*>(objeto);
    // Only top-level dialogs qualify; a QDialog embedded inside another window is not a window and
    // is left alone.
    return dialogo && dialogo->isWindow() && dialogo->objectName() != kEstacao;
}

}  // namespace

RegistroExecucao::RegistroExecucao(const std::string& arquivo) {
    // An empty name keeps arquivo_ at stderr.
    if (arquivo.empty())
        return;
    arquivo_ = std::fopen(arquivo.c_str(), "a");
    if (!arquivo_)
        throw std::runtime_error("não foi possível abrir o log " + arquivo);
}

RegistroExecucao::~RegistroExecucao() {
    // Only a file this object opened is closed; stderr is left open.
    if (arquivo_ != stderr)
        std::fclose(arquivo_);
}

void RegistroExecucao::linha(const QString& texto) {
    std::fprintf(arquivo_, "%s\n", texto.toUtf8().constData());
    // Flushing after every line keeps the log complete up to its last line even if the process
    // ends abruptly.
    std::fflush(arquivo_);
}

void RegistroExecucao::aviso(const QString& texto) {
    // Without a log file, arquivo_ is stderr, and writing there too would print the text twice.
    if (arquivo_ != stderr)
        linha(texto);
    std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
    std::fflush(stderr);
}

AcompanhamentoEstacao::AcompanhamentoEstacao(const ControlesEstacao& estacao,
                                             std::function<void(const QString&)> linha, Itens itens)
    : QObject(estacao.janela), estacao_(estacao), linha_(std::move(linha)) {
    if (itens.status)
        connect(estacao.status, &QLineEdit::textChanged, this,
                [this](const QString& t) { Status(t); });
    if (itens.monitor)
        connect(estacao.monitor->document(), &QTextDocument::contentsChange, this,
                [this](int posicao, int, int adicionados) { Monitor(posicao, adicionados); });
    QAbstractItemModel* modelo = estacao.grade->model();
    // Rows already in the grid are counted as seen, so they are never logged.
    linhasVistas_ = modelo->rowCount();
    if (itens.caixas) {
        connect(modelo, &QAbstractItemModel::modelReset, this, [this] { LinhasNovasDaGrade(); });
        connect(modelo, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int primeira, int ultima) {
                    // The inserted range is inclusive: rows 0..2 add 3. They are logged from last
                    // to first, so the oldest new row, lowest in the grid, comes out first.
                    linhasVistas_ += ultima - primeira + 1;
                    for (int l = ultima; l >= primeira; --l)
                        Caixa(l);
                });
    }
    // A stop that the host did not ask for: the station is not running once the window's own
    // handler (a restart, for one) has finished.
    connect(estacao.status, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != ControlesEstacao::textoParado())
            return;
        // The zero timer lets the window's own textChanged handlers run first; the status is then
        // read again, so a restart that already left it running is not reported. Nothing is
        // reported if aoParar is unset.
        QTimer::singleShot(0, this, [this] {
            if (!paradaPedida_ && estacao_.status->text() == ControlesEstacao::textoParado() &&
                aoParar)
                aoParar();
        });
    });
}

void AcompanhamentoEstacao::Status(const QString& texto) {
    linha_("status: " + texto);
}

void AcompanhamentoEstacao::Monitor(int posicao, int adicionados) {
    // contentsChange also fires for removals; only added characters are logged.
    if (adicionados <= 0)
        return;
    QTextCursor cursor(estacao_.monitor->document());
    cursor.setPosition(posicao);
    cursor.setPosition(posicao + adicionados, QTextCursor::KeepAnchor);
    // selectedText separates blocks with U+2029, not '\n'; empty pieces from blank lines are
    // dropped.
    for (const QString& l : cursor.selectedText().split(QChar::ParagraphSeparator))
        if (!l.isEmpty())
            linha_("monitor: " + l);
}

// A reloaded grid: its new rows are the newest, at the top.
void AcompanhamentoEstacao::LinhasNovasDaGrade() {
    const int linhas = estacao_.grade->model()->rowCount();
    // After a reset, the rows beyond those already seen are new and sit at the top: with 5 seen
    // and 8 now, rows 2, 1 and 0 are logged in that order, oldest first. With fewer rows than
    // before, the loop does not run and the count simply drops.
    for (int l = linhas - linhasVistas_ - 1; l >= 0; --l)
        Caixa(l);
    linhasVistas_ = linhas;
}

void AcompanhamentoEstacao::Caixa(int linhaGrade) {
    const QAbstractItemModel* m = estacao_.grade->model();
    QStringList partes;
    // Empty cells are skipped, and each kept value is prefixed by its column header.
    for (int c : kColunasCaixa) {
        const QString valor = m->index(linhaGrade, c).data().toString();
        if (!valor.isEmpty())
            partes << m->headerData(c, Qt::Horizontal).toString() + " " + valor;
    }
    linha_("caixa: " + partes.join(", ") + ": " +
           m->index(linhaGrade, kColunaMensagem).data().toString());
}

RespostaDialogos::RespostaDialogos(std::function<void(const QString&)> aviso)
    : aviso_(std::move(aviso)) {
    // An application-wide filter sees every object's events, so dialogs created anywhere are
    // caught.
    qApp->installEventFilter(this);
}

RespostaDialogos::~RespostaDialogos() {
    qApp->removeEventFilter(this);
}

QString RespostaDialogos::Texto(QDialog& dialogo) {
    QStringList partes;
    if (!dialogo.windowTitle().isEmpty())
        partes << dialogo.windowTitle();
    // findChildren searches recursively, so texts in nested widgets are included; widgets hidden
    // within the dialog are skipped.
    for (QWidget* w : dialogo.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialogo))
            continue;
        QString texto;
        if (auto* l = qobject_cast<QLabel*>(w))
            texto = TextoSimples(l->text());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            texto = p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            texto = t->toPlainText();
        texto = texto.trimmed();
        if (!texto.isEmpty())
            partes << texto;
    }
    return partes.join(": ");
}

bool RespostaDialogos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::Show && EhDialogoAResponder(objeto)) {
        // Answered once it runs: a modal dialog's own loop has started by then.
        QPointer<QDialog> dialogo(static_cast<QDialog*>(objeto));
        QTimer::singleShot(0, this, [this, dialogo] {
            // The QPointer turns null if the dialog is deleted before the timer fires, and a
            // dialog already closed is not answered.
            if (dialogo && dialogo->isVisible())
                Responder(*dialogo);
        });
    }
    // Returning false lets the Show event still reach the dialog.
    return false;
}

void RespostaDialogos::Responder(QDialog& dialogo) {
    QAbstractButton* botao = nullptr;
    if (auto* caixa = qobject_cast<QMessageBox*>(&dialogo)) {
        // A message box's default button, else its escape button, else its first button.
        botao = caixa->defaultButton() ? static_cast<QAbstractButton*>(caixa->defaultButton())
                                       : caixa->escapeButton();
        if (!botao && !caixa->buttons().isEmpty())
            botao = caixa->buttons().first();
    } else {
        // Among a plain dialog's push buttons, the last visible, enabled default one wins; with
        // none, the dialog is rejected.
        for (QPushButton* b : dialogo.findChildren<QPushButton*>())
            if (b->isDefault() && b->isVisibleTo(&dialogo) && b->isEnabled())
                botao = b;
    }
    // '&' marks mnemonics in button text and is removed from the reported answer.
    const QString resposta = botao ? TextoSimples(botao->text()).remove('&') : "fechar";
    aviso_(QString("diálogo: %1 [resposta: %2]").arg(Texto(dialogo), resposta));
    if (botao)
        botao->click();
    else
        dialogo.reject();
}

void FecharDialogos() {
    // Uses the same test as the event filter, so the station window stays open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (EhDialogoAResponder(w) && w->isVisible())
            static_cast<QDialog*>(w)->reject();
}
