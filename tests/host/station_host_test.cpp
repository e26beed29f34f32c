// The host program's demonstration as a user runs it: a fresh demo ERP, the Torfresma controller
// feeding boxes, the station started on the demo line; with a screen (offscreen here) and
// without, and ended by the run itself or by a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "tests/platform/qt_app.h"

namespace {

// station_host --demo in a temporary folder of its own; the output is collected as it comes.
class Demonstracao {
  public:
    Demonstracao(const QStringList& argumentos, bool comTela) {
        pa::test::EnsureQtApp();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", pasta_.path());
        env.insert("HOME", pasta_.path());  // no deployment settings of the machine's user
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("WAYLAND_DISPLAY");
        if (comTela)
            env.insert("DISPLAY", ":99");  // any screen: Qt draws offscreen
        else
            env.remove("DISPLAY");
        processo_.setProcessEnvironment(env);
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start(STATION_HOST_PATH, QStringList{"--demo"} + argumentos);
        EXPECT_TRUE(processo_.waitForStarted(10000));
    }
    ~Demonstracao() {
        if (processo_.state() != QProcess::NotRunning) {
            processo_.kill();
            processo_.waitForFinished(10000);
        }
    }

    // Reads until `texto` has come (true) or the process has ended or 120 s have passed.
    bool AguardarSaida(const QString& texto) {
        QDeadlineTimer prazo(120000);
        while (!saida_.contains(texto)) {
            if (processo_.state() == QProcess::NotRunning || prazo.hasExpired())
                return false;
            processo_.waitForReadyRead(1000);
            saida_ += QString::fromUtf8(processo_.readAll());
        }
        return true;
    }
    // Waits for the end; the exit code, or -1 when it crashed or did not end in 120 s.
    int AguardarFim() {
        const bool fim = processo_.waitForFinished(120000);
        saida_ += QString::fromUtf8(processo_.readAll());
        return fim && processo_.exitStatus() == QProcess::NormalExit ? processo_.exitCode() : -1;
    }
    void Sinal(int sinal) { ::kill(static_cast<pid_t>(processo_.processId()), sinal); }
    bool Rodando() const { return processo_.state() == QProcess::Running; }
    const QString& Saida() const { return saida_; }

    // The number after "`rotulo`: " on its line of the summary; -1 when absent.
    int Numero(const QString& rotulo) const {
        const auto m =
            QRegularExpression("(?m)^\\s*" + QRegularExpression::escape(rotulo) + ": (\\d+)$")
                .match(saida_);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The summary's error records, by code.
    std::map<QString, int> ErrosPorCodigo() const {
        std::map<QString, int> erros;
        auto it = QRegularExpression("(?m)^  (ERROR_\\d{4}): (\\d+)$").globalMatch(saida_);
        while (it.hasNext()) {
            const auto m = it.next();
            erros[m.captured(1)] += m.captured(2).toInt();
        }
        return erros;
    }
    // Every box ended as an entry lot or an error record, and each got its reply.
    void ConferirResumo(int caixas) const {
        EXPECT_EQ(Numero("caixas enviadas"), caixas) << Saida().toStdString();
        EXPECT_EQ(Numero("respostas"), caixas);
        int erros = 0;
        for (const auto& [codigo, n] : ErrosPorCodigo())
            erros += n;
        const int lotes = Numero("lotes de entrada gravados");
        EXPECT_GT(lotes, 0);
        EXPECT_EQ(lotes + erros, caixas);
        EXPECT_EQ(Numero("etiquetas impressas"), lotes);
        EXPECT_EQ(Saida().count("caixas enviadas:"), 1);  // the summary comes once
    }

  private:
    QTemporaryDir pasta_;
    QProcess processo_;
    QString saida_;
};

TEST(DemonstracaoSemTela, EnviaAsCaixasImprimeOMonitorEOResumoETermina) {
    Demonstracao demo({"--boxes", "6"}, false);
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Saida().contains("linha escolhida: Linha 1 - Desossa (Torfresma)"));
    EXPECT_TRUE(demo.Saida().contains("monitor: "));
    EXPECT_TRUE(demo.Saida().contains("status: Parado"));
    demo.ConferirResumo(6);
}

TEST(DemonstracaoComTela, AJanelaFicaAbertaComAEstacaoRodandoAteOSinal) {
    Demonstracao demo({"--boxes", "4", "--intervalo", "0"}, true);
    // The summary comes after the last box; the window stays open, the station running.
    ASSERT_TRUE(demo.AguardarSaida("etiquetas impressas: ")) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Rodando());
    EXPECT_TRUE(demo.Saida().contains("status: Aguardando a pesagem..."));
    EXPECT_FALSE(demo.Saida().contains("status: Parado"));
    // Ctrl+C: the station stops, the window closes and the host unloads the library.
    demo.Sinal(SIGINT);
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Saida().contains("status: Parado"));
    EXPECT_FALSE(demo.Saida().contains("monitor: "));
    demo.ConferirResumo(4);
}

TEST(DemonstracaoSemTela, UmSinalNoMeioDaLinhaEncerraComOQueJaFoiGravado) {
    Demonstracao demo({"--boxes", "20", "--intervalo", "1000"}, false);
    // The second box is being weighed: the first one's exchange has ended.
    ASSERT_TRUE(
        demo.AguardarSaida("status: Lendo Peso...\nstatus: ERP Disponível - "
                           "Aguardando...\nstatus: Lendo Peso..."))
        << demo.Saida().toStdString();
    demo.Sinal(SIGTERM);
    EXPECT_EQ(demo.AguardarFim(), 0) << demo.Saida().toStdString();
    EXPECT_TRUE(demo.Saida().contains("status: Parado"));
    const int enviadas = demo.Numero("caixas enviadas");
    EXPECT_GE(enviadas, 1);
    EXPECT_LT(enviadas, 20);
    EXPECT_GE(demo.Numero("lotes de entrada gravados"), 1);
}

}  // namespace
