/*
 * Tests of MostrarMensagemPadrao and its TF_MensagemPadrao window. Show registers a watcher that
 * records the window's text, buttons, flags, size and chosen sound, then clicks OK.
 * SoundFileSetting points the error-sound setting at a file through environment variables and
 * reloads the settings, and WriteSilentWav creates a playable file. A death test checks that
 * showing the window from a worker thread stops at its thread check.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <thread>

#include "common/settings.h"
#include "dialogs/mensagem_padrao.h"
#include "grabs.h"

namespace pa::dialogs {
namespace {

// Points the sound-file setting at `path` (no file of settings; unset when empty) for the
// test's duration.
class SoundFileSetting {
  public:
    explicit SoundFileSetting(const QString& path) {
        // The settings file path does not exist, so only the environment variable decides the
        // sound file.
        setenv("PA_CONFIG", "/nonexistent/station.ini", 1);
        if (path.isEmpty())
            unsetenv("PA_STATION_SOUND_FILE");
        else
            setenv("PA_STATION_SOUND_FILE", path.toUtf8().constData(), 1);
        ReloadSettings();
    }
    // Unsets both variables and reloads, so later tests see the default setting.
    ~SoundFileSetting() {
        unsetenv("PA_STATION_SOUND_FILE");
        unsetenv("PA_CONFIG");
        ReloadSettings();
    }
};

// A tenth of a second of silence as 8 kHz 8-bit mono PCM.
void WriteSilentWav(const QString& path) {
    const quint32 samples = 800;
    QByteArray wav;
    auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    // RIFF size: 36 header bytes after this field ("WAVE", the 8-byte fmt header, the 16-byte fmt
    // body and the 8-byte data header), plus the 800 data bytes.
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16);
    // The fmt fields in order: PCM format 1, one channel, 8000 Hz, byte rate 8000 (8000 samples of
    // 1 byte), block align 1, 8 bits per sample.
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    wav.append("data");
    u32(samples);
    // In unsigned 8-bit PCM, 0x80 is the midpoint, so every sample is silence.
    wav.append(QByteArray(samples, char(0x80)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// Shows a message through MostrarMensagemPadrao and returns what the window looked like.
struct Shown {
    QString text, title;
    int pointSize = 0;
    // The defaults are the opposite of what the first test expects, so a window that never opened
    // fails its checks.
    bool sim = true, nao = true, ok = false, onTop = false;
    QSize size;
    TF_MensagemPadrao::Som som = TF_MensagemPadrao::Som::Nenhum;
};

Shown Show(const QString& text, int size, bool sound, const QString& grabName = {}) {
    Shown s;
    pa::test::WhenModalOpens([&](QWidget* w) {
        auto* m = qobject_cast<TF_MensagemPadrao*>(w);
        ASSERT_NE(m, nullptr);
        s.text = m->lblMsg->text();
        s.title = m->windowTitle();
        s.pointSize = m->lblMsg->font().pointSize();
        // Visibility is read while the window is shown inside its own loop, so hidden buttons
        // report false.
        s.sim = m->btnSim->isVisible();
        s.nao = m->btnNao->isVisible();
        s.ok = m->btnOk->isVisible();
        s.onTop = m->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        s.size = m->size();
        s.som = m->somTocado();
        if (!grabName.isEmpty())
            pa::test::SaveGrab(m, grabName);
        QTest::mouseClick(m->btnOk, Qt::LeftButton);
    });
    MostrarMensagemPadrao(text, size, sound);
    return s;
}

TEST(MensagemPadrao, ShowsTrimmedTextWithOnlyOk) {
    // The leading space, tab and CRLF and the trailing space and CRLF are trimmed, while the inner
    // newline is kept.
    const Shown s = Show(" \t\r\nEtiqueta não impressa.\nVerifique a impressora. \r\n", 24, false,
                         "TF_MensagemPadrao");
    EXPECT_EQ(s.text, "Etiqueta não impressa.\nVerifique a impressora.");
    EXPECT_EQ(s.pointSize, 24);
    EXPECT_EQ(s.title, "Mensagem");
    EXPECT_TRUE(s.ok);
    EXPECT_FALSE(s.sim);
    EXPECT_FALSE(s.nao);
    EXPECT_TRUE(s.onTop);
    EXPECT_EQ(s.size, QSize(710, 295));
    EXPECT_EQ(s.som, TF_MensagemPadrao::Som::Nenhum);
}

TEST(MensagemPadrao, ErrorSoundWithoutItsFileBeeps) {
    QTemporaryDir dir;
    // The path points into an empty temporary folder, so the file is missing and the window falls
    // back to the beep.
    SoundFileSetting setting(dir.filePath("Erro.wav"));
    EXPECT_EQ(Show("Caixa rejeitada", 20, true).som, TF_MensagemPadrao::Som::Bip);
}

TEST(MensagemPadrao, ErrorSoundPlaysItsFileWhenThereIsAnOutput) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("Erro.wav");
    WriteSilentWav(wav);
    SoundFileSetting setting(wav);
    EXPECT_EQ(TF_MensagemPadrao::ArquivoSomErro(), wav);
    // A machine without an audio output has only the system beep.
    const auto expected = QMediaDevices::audioOutputs().isEmpty() ? TF_MensagemPadrao::Som::Bip
                                                                  : TF_MensagemPadrao::Som::Arquivo;
    EXPECT_EQ(Show("Caixa rejeitada", 20, true).som, expected);
}

TEST(MensagemPadrao, SoundFileDefaultsToTheWorkFolder) {
    SoundFileSetting unset({});
    // With no setting at all, the sound file defaults to this fixed path.
    EXPECT_EQ(TF_MensagemPadrao::ArquivoSomErro(), "/usr/share/producao_automatizada/Erro.wav");
}

TEST(MensagemPadrao, SimAndNaoGiveTheirResults) {
    TF_MensagemPadrao m;
    m.show();
    // show() is used instead of a modal loop, so each click sets result() without blocking the
    // test.
    QTest::mouseClick(m.btnSim, Qt::LeftButton);
    EXPECT_EQ(m.result(), QMessageBox::Yes);
    m.show();
    QTest::mouseClick(m.btnNao, Qt::LeftButton);
    EXPECT_EQ(m.result(), QMessageBox::No);
    EXPECT_EQ(m.btnSim->text(), "&Sim");
    EXPECT_EQ(m.btnNao->text(), "&Não");
}

// The window is the user-interface thread's: a worker that shows it itself, instead of through a
// blocking queued call, stops the process at the thread check (the test builds keep Q_ASSERT).
TEST(MensagemPadraoDeathTest, ShownFromAnotherThreadFailsItsThreadCheck) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary, which
    // a process that already has threads (such as the application) needs. The output must contain
    // "OnUiThread".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { MostrarMensagemPadrao("fora da interface", 12, false); }).join(),
                 "OnUiThread");
}

}  // namespace
}  // namespace pa::dialogs
