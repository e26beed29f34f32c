/*
 * Builds the fixed-size, stay-on-top operator message window and shows its text in large bold red
 * Verdana. When the window is shown it plays the error sound if DisparaSomErro is set.
 * MostrarMensagemPadrao creates one window per message, fills and configures it, and runs it
 * modally until the operator closes it. The three buttons end the dialog with distinct results: Ok
 * with Accepted, Sim with QMessageBox::Yes and Nao with QMessageBox::No.
 */
#include "dialogs/mensagem_padrao.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>
#include <memory>

#include "common/settings.h"
#include "common/text_encoding.h"
#include "dialogs/handler_guard.h"
#include "platform/station_log.h"
#include "platform/ui_thread_call.h"

namespace pa::dialogs {

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
    // The frame below is placed at this same fixed size with absolute geometry, so the two sizes
    // must change together.
    setFixedSize(710, 295);

    PlayerErro = new QSoundEffect(this);

    pnlMsg = new QFrame(this);
    pnlMsg->setGeometry(0, 0, 710, 295);
    pnlMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMsg->setLineWidth(3);

    lblMsg = new QLabel(pnlMsg);
    lblMsg->setGeometry(12, 12, 682, 242);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    QFont font("Verdana");
    font.setPixelSize(19);
    font.setBold(true);
    lblMsg->setFont(font);
    QPalette red = lblMsg->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(red);

    // The three buttons share the bottom row. Callers show either Ok alone or Sim and Nao.
    btnOk = new QPushButton(pnlMsg);
    btnOk->setGeometry(287, 256, 137, 28);
    btnOk->setDefault(true);
    QFont bold = btnOk->font();
    bold.setBold(true);
    btnOk->setFont(bold);
    btnSim = new QPushButton(pnlMsg);
    btnSim->setGeometry(144, 256, 137, 28);
    btnNao = new QPushButton(pnlMsg);
    btnNao->setGeometry(430, 256, 137, 28);
    // The result codes let a caller of exec tell which button closed the window.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnSim, &QPushButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(btnNao, &QPushButton::clicked, this, [this] { done(QMessageBox::No); });

    // Runs last because it sets the texts of buttons that must already exist.
    retranslateUi();
}

TF_MensagemPadrao::~TF_MensagemPadrao() = default;

void TF_MensagemPadrao::retranslateUi() {
    setWindowTitle(tr("Mensagem"));
    btnOk->setText(tr("Ok"));
    btnSim->setText(tr("&Sim"));
    btnNao->setText(tr("&Não"));
}

// A translator being installed or removed sends LanguageChange, and the texts are then set again.
void TF_MensagemPadrao::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base show event, so the window is already visible when the sound starts. The
    // guard keeps a failure from unwinding into Qt's dispatch.
    RunGuarded(this, [this] { FormShow(); });
}

void TF_MensagemPadrao::FormShow() {
    if (DisparaSomErro)
        TocarSomErro();
    // Handles pending events at once, from inside the show event.
    QApplication::processEvents();
}

QString TF_MensagemPadrao::ArquivoSomErro() {
    return QString::fromStdString(
        Setting("station/sound_file", "/usr/share/producao_automatizada/Erro.wav"));
}

void TF_MensagemPadrao::TocarSomErro() {
    try {
        const QString file = ArquivoSomErro();
        // The file is played only when it exists and at least one audio output is present.
        // Otherwise any earlier sound is stopped and the system beeps. som_ records which path was
        // taken.
        if (QFileInfo::exists(file) && !QMediaDevices::audioOutputs().isEmpty()) {
            PlayerErro->setSource(QUrl::fromLocalFile(file));
            PlayerErro->play();
            som_ = Som::Arquivo;
            return;
        }
        PlayerErro->stop();
        som_ = Som::Bip;
        QApplication::beep();
    } catch (...) {
        // The sound is a courtesy; the message matters.
    }
}

void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    Q_ASSERT(platform::OnUiThread());
    qCInfo(pa::platform::lcDialogs).noquote() << "mensagem:" << texto;
    // The unique pointer frees the window when the function returns, after exec has ended.
    auto window = std::make_unique<TF_MensagemPadrao>();
    QFont font = window->lblMsg->font();
    // Sets the size in points, replacing the constructor's pixel size of 19 while keeping Verdana
    // bold.
    font.setPointSize(tamanhoFonte);
    window->lblMsg->setFont(font);
    window->lblMsg->setText(QString::fromStdString(Trim(texto.toStdString())));
    window->DisparaSomErro = disparaSomErro;
    // Only Ok is offered, so the result is Accepted, or a rejection when the dialog is dismissed.
    window->btnSim->hide();
    window->btnNao->hide();
    window->btnOk->show();
    window->exec();
}

}  // namespace pa::dialogs
