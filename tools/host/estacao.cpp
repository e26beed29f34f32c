/*
 * Drives the station window through its controls, found by object name, as an operator would.
 * ProcurarEstacao collects the controls once, and the other functions act on that snapshot.
 * Commands go through the start button or a synthetic F10 key press. Each one first stores its
 * cause in a window property, where the window can read it while handling the command.
 */
#include "tools/host/estacao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

bool ControlesEstacao::executando() const {
    // A destroyed window clears the QPointer, so a closed station counts as stopped; otherwise a
    // disabled line list marks a run.
    return janela && !linhas->isEnabled();
}

QString ControlesEstacao::textoParado() {
    return QCoreApplication::translate("pa::station::TF_ProducaoAutomatizada", "Parado");
}

std::optional<ControlesEstacao> ProcurarEstacao() {
    // A window of that name missing any of the five controls is skipped, and the search goes on.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "F_ProducaoAutomatizada")
            continue;
        ControlesEstacao c{w,
                           w->findChild<QComboBox*>("DBLookupComboBox1"),
                           w->findChild<QLineEdit*>("edtprogresso"),
                           w->findChild<QPushButton*>("btnInicio"),
                           w->findChild<QTextEdit*>("mmMonitorar"),
                           w->findChild<QTableView*>("cxGrid1")};
        if (c.linhas && c.status && c.inicio && c.monitor && c.grade)
            return c;
    }
    return std::nullopt;
}

bool EscolherLinha(const ControlesEstacao& estacao, const QString& descricao) {
    int encontrada = -1;
    // Matching is by exact text; two entries reading the same give false and leave the selection
    // unchanged.
    for (int i = 0; i < estacao.linhas->count(); ++i) {
        if (estacao.linhas->itemText(i) != descricao)
            continue;
        if (encontrada >= 0)
            return false;
        encontrada = i;
    }
    if (encontrada < 0)
        return false;
    estacao.linhas->setCurrentIndex(encontrada);
    return true;
}

namespace {

// The window's property that names the cause of its next command (kPropriedadeCausa).
constexpr const char* kPropriedadeCausa = "causaComando";

void Clicar(const ControlesEstacao& estacao, const QString& causa) {
    // The cause is set before the click because click() runs the button's handler at once.
    estacao.janela->setProperty(kPropriedadeCausa, causa);
    estacao.inicio->click();
}

}  // namespace

void PressionarF10(const ControlesEstacao& estacao, const QString& causa) {
    estacao.janela->setProperty(kPropriedadeCausa, causa);
    // The window previews the keys aimed at its focused control.
    QWidget* alvo =
        estacao.janela->focusWidget() ? estacao.janela->focusWidget() : estacao.janela.data();
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    // sendEvent delivers the key synchronously, to the focused control or else the window.
    QCoreApplication::sendEvent(alvo, &tecla);
}

void PararEstacao(const ControlesEstacao& estacao, const QString& causa) {
    if (estacao.executando())
        Clicar(estacao, causa);
}

void ReiniciarEstacao(const ControlesEstacao& estacao, const QString& causa) {
    if (!estacao.executando())
        return;
    // The first click stops the running station and the second starts it again.
    Clicar(estacao, causa);
    Clicar(estacao, causa);
}

void AtualizarGrade(const ControlesEstacao& estacao) {
    if (auto* botao = estacao.janela->findChild<QAbstractButton*>("btnatualizar"))
        botao->click();
}

bool FecharEstacao(const ControlesEstacao& estacao, const QString& causa) {
    PararEstacao(estacao, causa);
    // A window already gone counts as closed; close() gives false when the window ignores its
    // close event.
    return !estacao.janela || estacao.janela->close();
}
