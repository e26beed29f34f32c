// The large stay-on-top message window for the operator (TF_MensagemPadrao), with an optional
// error sound.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QSoundEffect;

namespace pa::dialogs {

class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
  public:
    // How the last TocarSomErro sounded.
    enum class Som { Nenhum, Arquivo, Bip };

    explicit TF_MensagemPadrao(QWidget* owner = nullptr);
    ~TF_MensagemPadrao() override;

    // Plays the error sound: the configured file when it exists and an audio output is
    // present, the system beep otherwise. Never fails.
    void TocarSomErro();
    Som somTocado() const { return som_; }
    // The sound file: the setting "station/sound_file", /usr/share/producao_automatizada/Erro.wav
    // when unset (the plant puts its sound there; without it the station beeps).
    static QString ArquivoSomErro();

    // Parts, in declaration order.
    QSoundEffect* PlayerErro;
    QFrame* pnlMsg;
    QLabel* lblMsg;
    QPushButton* btnOk;
    QPushButton* btnSim;
    QPushButton* btnNao;
    bool DisparaSomErro = false;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void retranslateUi();
    void FormShow();

    Som som_ = Som::Nenhum;
};

// Shows `texto` (trimmed) in a new TF_MensagemPadrao with the label's font at `tamanhoFonte`
// points, modally, and frees it. UI thread only; other threads reach it through a blocking
// queued call.
void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro);

}  // namespace pa::dialogs
