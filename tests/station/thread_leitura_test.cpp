// The reading thread's life inside the window: start, status, stop, end, restart.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <stdexcept>

#include "ciclo_espera.h"
#include "db/query.h"
#include "dialogs/handler_guard.h"
#include "dialogs/message_box_operator_messages.h"
#include "grabs.h"
#include "janela_fixture.h"
#include "platform/operator_messages.h"
#include "station/canais_estacao.h"
#include "station/thread_leitura.h"
#include "tests/platform/captured_log.h"
#include "tests/platform/notify_socket.h"

namespace pa::test {
namespace {

using pa::station::Canal;
using pa::station::TF_ProducaoAutomatizada;
using pa::station::TThreadLeitura;

class ThreadLeitura : public JanelaTest {
  protected:
    void Iniciar(const char* linha = kLinha2) {
        Mostrar();
        Selecionar(linha);
        Controle<QPushButton>(janela_.get(), "btnInicio")->click();
        ASSERT_TRUE(janela_->Executando());
    }
    // The `n`th loop takes a reading and stays inside that box until the test lets it go.
    void DentroDeUmaCaixa(int n) {
        ASSERT_TRUE(Ate([&] { return registro_->houve("executar " + std::to_string(n)); }));
        {
            std::lock_guard g(registro_->lock);
            registro_->segurar = true;
        }
        janela_->Canais().Gravar(Canal::ComPortLeitor, "x");
        ASSERT_TRUE(Ate([&] { return registro_->houve("caixa " + std::to_string(n)); }));
    }
};

TEST_P(ThreadLeitura, DefaultLoopTakesReadingsAndStopsAtOnceWhileWaiting) {
    janela_->fabricaCiclo = [] { return std::make_unique<pa::station::CicloEspera>(); };
    Iniciar();
    TThreadLeitura* t = janela_->ThreadLeitura();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(
        Ate([&] { return Status() == QString::fromUtf8("ERP Disponível - Aguardando..."); }));

    // A reader packet (trimmed) is taken by the loop, reported, and the slot cleared.
    janela_->DataPacketLeitorPacket("  0012345678901234567890%12345g\r\n");
    ASSERT_TRUE(Ate([&] {
        return Controle<QTextEdit>(janela_.get(), "mmMonitorar")
            ->toPlainText()
            .endsWith("Leitura recebida: 0012345678901234567890%12345g");
    }));
    ASSERT_TRUE(Ate([&] { return janela_->Canais().Ler(Canal::ComPortLeitor).empty(); }));

    // Waiting for the next reading: the stop ends the thread without another box.
    Controle<QPushButton>(janela_.get(), "btnInicio")->click();
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    EXPECT_EQ(Status(), "Parado");
    EXPECT_EQ(
        Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText().count("Leitura recebida"),
        1);
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Iniciar");
}

TEST_P(ThreadLeitura, ADatabaseErrorOfTheRefreshAfterABoxReachesTheErrorDialog) {
    janela_->fabricaCiclo = [] { return std::make_unique<pa::station::CicloEspera>(); };
    Iniciar();
    ASSERT_TRUE(
        Ate([&] { return Status() == QString::fromUtf8("ERP Disponível - Aguardando..."); }));
    auto renomear = [](const char* de, const char* para) {
        db::Query q(db::kDataBase,
                    std::string("ALTER TABLE ornix_pcp.") + de + " RENAME TO " + para);
        q.execSQL();
    };
    renomear("producao_automatica", "producao_automatica_fora");
    janela_->DataPacketLeitorPacket("0012345678901234567890%12345g");
    ASSERT_TRUE(Ate([&] { return !erros_.empty(); }));
    renomear("producao_automatica_fora", "producao_automatica");
    EXPECT_EQ(erros_.size(), 1u);
    erros_.clear();
    // The station goes on with the next box.
    EXPECT_TRUE(janela_->Executando());
    janela_->DataPacketLeitorPacket("0012345678901234567890%54321g");
    ASSERT_TRUE(Ate([&] {
        return Controle<QTextEdit>(janela_.get(), "mmMonitorar")
            ->toPlainText()
            .endsWith("Leitura recebida: 0012345678901234567890%54321g");
    }));
}

TEST_P(ThreadLeitura, ReceivedTextEventsFillTheirSlots) {
    Mostrar();
    janela_->DataPacketBalancaPacket(" 012,345 \r");
    janela_->ssClientBalancaRead(QByteArray(" P 012,345kg\r\n"));
    auto& c = janela_->Canais();
    EXPECT_EQ(c.Ler(Canal::ComPortBalanca), "012,345");
    EXPECT_EQ(c.Ler(Canal::ssClientBalanca), " P 012,345kg\r\n");
}

TEST_P(ThreadLeitura, StartPreparesClearsAndRunsWithTheLinesSettings) {
    Iniciar(kLinha1);
    TThreadLeitura* t = janela_->ThreadLeitura();
    EXPECT_EQ(t->vEsteira, production::FornecedorEsteira::Torfresma);
    EXPECT_EQ(t->vImprimiEtiquetaErro, 1);
    EXPECT_EQ(t->utiliza_rendimento.asInt(), 0);
    // The thread's status texts reach the window's status line.
    EXPECT_TRUE(
        Ate([&] { return Status() == QString::fromUtf8("ERP Disponível - Aguardando..."); }));
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 1"); }));
    EXPECT_TRUE(registro_->houve("preparar 1"));
}

TEST_P(ThreadLeitura, RestartPreparesTheNewThreadOnlyAfterTheOldOneReleasedItsLink) {
    Iniciar();
    TThreadLeitura* antiga = janela_->ThreadLeitura();
    DentroDeUmaCaixa(1);  // the old thread is inside a box

    janela_->TimerThreadTimer();
    // The station runs on, but its new thread is not prepared while the old one holds the link.
    EXPECT_TRUE(janela_->Executando());
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Parar");
    QTest::qWait(100);
    EXPECT_FALSE(registro_->houve("preparar 2"));
    EXPECT_NE(janela_->ThreadLeitura(), antiga);

    registro_->liberar();
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 2"); }));
    std::vector<std::string> ordem;
    {
        std::lock_guard g(registro_->lock);
        ordem = registro_->eventos;
    }
    const auto pos = [&](const std::string& e) {
        return std::find(ordem.begin(), ordem.end(), e) - ordem.begin();
    };
    EXPECT_LT(pos("desconectar 1"), pos("preparar 2"));
    // The old thread's end leaves the window alone: still running, the new thread current.
    TThreadLeitura* nova = janela_->ThreadLeitura();
    ASSERT_NE(nova, nullptr);
    EXPECT_TRUE(nova->isRunning());
    ASSERT_TRUE(
        Ate([&] { return Status() == QString::fromUtf8("ERP Disponível - Aguardando..."); }));
    QTest::qWait(50);
    EXPECT_EQ(janela_->ThreadLeitura(), nova);
    EXPECT_TRUE(janela_->Executando());
    EXPECT_NE(Status(), "Parado");
}

TEST_P(ThreadLeitura, StopAndStartWhileTheOldThreadEndsStartsOnceAfterItOrNotAtAll) {
    Iniciar();
    DentroDeUmaCaixa(1);

    // Stopped and started again, then stopped while the start still waits: nothing starts.
    F10();
    F10();
    EXPECT_TRUE(janela_->Executando());
    F10();
    EXPECT_FALSE(janela_->Executando());
    registro_->liberar();
    ASSERT_TRUE(Ate([&] { return registro_->houve("desconectar 1"); }));
    QTest::qWait(100);
    EXPECT_EQ(registro_->criados, 1);

    // Stopped and started again while the old thread is inside a box: one new thread, after it.
    F10();
    DentroDeUmaCaixa(2);
    F10();
    F10();
    registro_->liberar();
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 3"); }));
    EXPECT_TRUE(registro_->houve("desconectar 2"));
    QTest::qWait(100);
    EXPECT_EQ(registro_->criados, 3);
    EXPECT_TRUE(janela_->Executando());
    EXPECT_TRUE(janela_->ThreadLeitura()->isRunning());
}

TEST_P(ThreadLeitura, TheRestartTimerReplacesTheThreadWhileRunning) {
    janela_->intervaloReinicioMs = 50;
    Iniciar();
    EXPECT_EQ(Controle<QTimer>(janela_.get(), "TimerThread")->interval(), 50);
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 3"); }));
    EXPECT_TRUE(registro_->houve("desconectar 1"));
    EXPECT_TRUE(registro_->houve("desconectar 2"));
    EXPECT_TRUE(janela_->Executando());
}

TEST_P(ThreadLeitura, AnErrorEscapingTheLoopShowsParadoAndTheNextPressStops) {
    registro_->falharLoop = true;
    Iniciar();
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    EXPECT_EQ(Status(), "Parado");
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Parar");
    EXPECT_TRUE(Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                    ->toPlainText()
                    .contains("falha inesperada do ciclo"));
    EXPECT_TRUE(registro_->houve("desconectar 1"));
    Controle<QPushButton>(janela_.get(), "btnInicio")->click();
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Iniciar");
}

TEST_P(ThreadLeitura, ThreadErrorStopsTheStationAndRestartFlagStartsANewThread) {
    registro_->erroThread = true;
    Iniciar();
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Iniciar");

    // With the automatic restart the ended thread is replaced by a new one.
    registro_->erroThread = false;
    registro_->falharLoop = true;
    Controle<QCheckBox>(janela_.get(), "cbReiniciaThread")->setChecked(true);
    Controle<QPushButton>(janela_.get(), "btnInicio")->click();
    ASSERT_TRUE(Ate([&] { return registro_->criados >= 3; }));
    registro_->falharLoop = false;
    Controle<QCheckBox>(janela_.get(), "cbReiniciaThread")->setChecked(false);
    ASSERT_TRUE(Ate([&] {
        return janela_->ThreadLeitura() && janela_->Executando() &&
               !janela_->ThreadLeitura()->isFinished();
    }));
}

TEST_P(ThreadLeitura, FailedPreparationLeavesTheWindowStopped) {
    Mostrar();
    Selecionar(kLinha2);
    registro_->falharPreparacao = true;
    F10();
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(janela_->ThreadLeitura(), nullptr);
    ASSERT_EQ(erros_.size(), 1u);
    EXPECT_EQ(erros_[0], "porta do leitor indisponível");

    // An OPC preparation error is flagged, not thrown: no message, nothing started.
    registro_->falharPreparacao = false;
    registro_->erroOpc = true;
    F10();
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(janela_->ThreadLeitura(), nullptr);
    EXPECT_EQ(erros_.size(), 1u);
    EXPECT_FALSE(registro_->houve("executar 2"));
    erros_.clear();
}

TEST_P(ThreadLeitura, TheWindowGoesWhileTheThreadWaitsForAnOperatorMessage) {
    pa::dialogs::MessageBoxOperatorMessages caixas;
    const pa::platform::ScopedOperatorMessages mostradas(caixas);
    registro_->avisarOperador = true;
    Iniciar();
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 1"); }));
    bool destruida = false;
    WhenModalOpens([&](QWidget* aberta) {
        // As a host ends: the station stopped, then the window destroyed, the message still open
        // (it belongs to the window, and goes with it).
        QPointer<QWidget> mensagem(aberta);
        janela_->btnInicioClick();
        janela_.reset();
        destruida = true;
        if (mensagem)
            mensagem->close();
    });
    janela_->Canais().Gravar(Canal::ComPortLeitor, "x");
    ASSERT_TRUE(Ate([&] { return destruida; }));
    EXPECT_TRUE(registro_->houve("desconectar 1"));
}

TEST_P(ThreadLeitura, ClosingTheStoppedWindowWhileTheThreadEndsForgetsIt) {
    Iniciar();
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 1"); }));
    Controle<QPushButton>(janela_.get(), "btnInicio")->click();
    EXPECT_TRUE(janela_->close());
    EXPECT_EQ(janela_->ThreadLeitura(), nullptr);
    janela_.reset();  // waits for the thread to leave its loop
    EXPECT_TRUE(registro_->houve("desconectar 1"));
}

// Under a watchdog of 300 ms the user-interface thread pings while the reading loop beats: waiting
// for a reading it does, held inside a box it does not, and the pings stop until it is let go.
TEST_P(ThreadLeitura, TheWatchdogIsPingedOnlyWhileTheReadingLoopIsAlive) {
    const auto intervalo = std::chrono::milliseconds(300);
    NotifySocket servico(intervalo);
    NovaJanela();
    Iniciar(kLinha2);
    ASSERT_TRUE(Ate([&] { return servico.Count("WATCHDOG=1") >= 3; }));
    // A serial line's link is its ports, open once the thread has been prepared.
    EXPECT_EQ(servico.Count("READY=1"), 1);
    EXPECT_EQ(servico.Last("STATUS="),
              "STATUS=" + std::string(kLinha2) + ": " + Status().toStdString());

    DentroDeUmaCaixa(1);
    // Nothing to wait for: a ping that does not come. The last beat ages past the interval
    // first, then a span of three intervals must bring no ping.
    QTest::qWait(2 * intervalo.count());
    servico.Clear();
    QTest::qWait(3 * intervalo.count());
    EXPECT_EQ(servico.Count("WATCHDOG=1"), 0);

    registro_->liberar();
    EXPECT_TRUE(Ate([&] { return servico.Count("WATCHDOG=1") >= 1; }));
}

// Every start, stop and restart is a line of the log with its cause and the workstation, and so is
// the reason a start failed.
TEST_P(ThreadLeitura, EachCommandIsLoggedWithItsCauseAndTheWorkstation) {
    CapturedLog log;
    janela_->intervaloReinicioMs = 60000;
    Mostrar();
    Selecionar(kLinha2);
    auto* botao = Controle<QPushButton>(janela_.get(), "btnInicio");
    F10();
    ASSERT_TRUE(janela_->Executando());
    botao->click();
    // A host names its own cause.
    janela_->setProperty(TF_ProducaoAutomatizada::kPropriedadeCausa, "SIGHUP");
    botao->click();
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 2"); }));
    QMetaObject::invokeMethod(Controle<QTimer>(janela_.get(), "TimerThread"), "timeout");
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 3"); }));
    botao->click();
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    // A loop that fails, with the automatic restart ticked: a new one starts by itself.
    {
        std::lock_guard g(registro_->lock);
        registro_->errosThread = 1;
    }
    Controle<QCheckBox>(janela_.get(), "cbReiniciaThread")->setChecked(true);
    botao->click();
    ASSERT_TRUE(Ate([&] { return registro_->houve("executar 5"); }));
    Controle<QCheckBox>(janela_.get(), "cbReiniciaThread")->setChecked(false);
    ASSERT_TRUE(janela_->Executando());
    botao->click();
    ASSERT_FALSE(janela_->Executando());
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    registro_->falharPreparacao = true;
    F10();
    ASSERT_FALSE(janela_->Executando());
    erros_.clear();

    std::vector<std::string> comandos;
    for (const auto& e : log.Entries())
        if (e.category == "pa.cycle" && e.text.find("na estação ESTACAO01") != std::string::npos)
            comandos.push_back(e.text);
    const std::vector<std::string> primeiros = {
        "início (F10) na estação ESTACAO01",
        "parada (botão) na estação ESTACAO01",
        "início (SIGHUP) na estação ESTACAO01",
        "reinício (temporizador) na estação ESTACAO01",
        "parada (temporizador) na estação ESTACAO01",
        "início (temporizador) na estação ESTACAO01",
        "parada (botão) na estação ESTACAO01",
        "início (botão) na estação ESTACAO01",
        "a leitura terminou por uma falha na estação ESTACAO01",
        "reinício (automático, após uma falha) na estação ESTACAO01",
        "início (automático, após uma falha) na estação ESTACAO01",
    };
    std::vector<std::string> esperados = primeiros;
    esperados.insert(esperados.end(),
                     {"parada (botão) na estação ESTACAO01", "início (F10) na estação ESTACAO01",
                      "início falhou (F10) na estação ESTACAO01: porta do leitor indisponível"});
    EXPECT_EQ(comandos, esperados);
}

PA_BOTH_BACKENDS(ThreadLeitura);

}  // namespace
}  // namespace pa::test
