// Restarts of the reading thread on a live line: the restart timer, the operator's stop and start
// while the old thread is still ending, and the automatic restart after an unexpected failure
// each leave a station that opens its devices again and records the next box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "common/text_encoding.h"
#include "estacao_e2e.h"
#include "tools/sim/aplipack_simulator.h"
#include "tools/sim/pre_label_boxes.h"
#include "tools/sim/reader_simulator.h"
#include "tools/sim/scale_simulator.h"

namespace pa::test {
namespace {

constexpr const char* kGerado = "Gerado Lote Entrada";

class Reinicio : public EstacaoE2E {
  protected:
    bool logRecomecaNaPreparacao_ = false;  // an Aplipack link clears the monitor log

    void SetUp() override {
        EstacaoE2E::SetUp();
        intervaloReinicioMs_ = 150;
    }

    // The current reading thread has begun its loop (each loop logs its beginning once): it
    // waits for a box with its link open. A reader code that came before would be dropped, as
    // the reader's slot is cleared before each box.
    bool Pronta() const {
        const int inicios = Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                                ->toPlainText()
                                .count("Inicio do Execute");
        return janela_->Executando() && janela_->ThreadLeitura() &&
               janela_->ThreadLeitura()->isRunning() &&
               inicios == (logRecomecaNaPreparacao_ ? 1 : ciclosCriados_);
    }
    // Lets the restart timer replace the reading thread twice, then gives it back its 25 minutes
    // before waiting for the last thread to be ready: on a slow machine a restart takes longer
    // than the test's short period, which would otherwise keep replacing the thread.
    void ReiniciarPeloTemporizador() {
        const int antes = ciclosCriados_;
        ASSERT_TRUE(Ate([&] { return ciclosCriados_ >= antes + 2; }));
        Controle<QTimer>(janela_.get(), "TimerThread")
            ->setInterval(station::TF_ProducaoAutomatizada::kIntervaloReinicioMs);
        ASSERT_TRUE(Ate([&] { return Pronta(); }));
    }
    // The operator stops and starts again at once: the old thread has not ended yet.
    void PararEIniciar() {
        const int antes = ciclosCriados_;
        ASSERT_TRUE(janela_->Executando());
        janela_->btnInicioClick();
        janela_->btnInicioClick();
        ASSERT_TRUE(Ate([&] { return ciclosCriados_ == antes + 1 && Pronta(); }));
    }
    // Sends box `i` with `enviar` and waits for its record, which must be a recorded box.
    void RegistraCaixa(const std::function<void(size_t)>& enviar, size_t i) {
        const size_t antes = Registros().size();
        enviar(i);
        ASSERT_TRUE(Ate([&] { return Registros().size() > antes; })) << "box " << i;
        EXPECT_EQ(Registros().back(), kGerado) << "box " << i;
    }
    // After each way of restarting, the next box is recorded, and nobody was told of a port that
    // could not be opened.
    void CadaReinicioRegistraAProximaCaixa(const char* linha,
                                           const std::function<void(size_t)>& enviar) {
        Iniciar(linha);
        ASSERT_TRUE(Ate([&] { return Pronta(); }));
        ReiniciarPeloTemporizador();
        RegistraCaixa(enviar, 0);
        PararEIniciar();
        RegistraCaixa(enviar, 1);
        EXPECT_TRUE(isolada_.mensagens.list().empty()) << isolada_.mensagens.list().front().text;
        EXPECT_EQ(LotesEntrada(), 2u);
    }
};

TEST_P(Reinicio, ATorfresmaLineListensAgainAfterEveryRestart) {
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 3u);
    sim::TorfresmaSimulator controlador(Controlador(10000));
    CadaReinicioRegistraAProximaCaixa(
        kLinhaTorfresma, [&](size_t i) { controlador.send({sim::TorfresmaRecord(caixas[i])}); });

    // An unexpected failure of the loop (the entry-lot table cannot take the box: a fault of the
    // station's database, not of the controller's record; a column the grid does not read, so
    // its refreshes meanwhile stay whole) with the automatic restart on: a new
    // thread listens, and the same box, rolled back, is recorded once the table is whole again
    // (weighed again: the controller's very same record would count as already taken).
    Controle<QCheckBox>(janela_.get(), "cbReiniciaThread")->setChecked(true);
    const int antes = ciclosCriados_;
    Executar(
        "ALTER TABLE ornix_pcp.lote_entrada RENAME COLUMN peso_padrao_real TO peso_padrao_fora");
    controlador.send({sim::TorfresmaRecord(caixas[2])});
    ASSERT_TRUE(Ate([&] { return ciclosCriados_ == antes + 1 && Pronta(); }));
    Executar(
        "ALTER TABLE ornix_pcp.lote_entrada RENAME COLUMN peso_padrao_fora TO peso_padrao_real");
    sim::BoxReading pesadaDeNovo = caixas[2];
    pesadaDeNovo.grams += 10;
    RegistraCaixa([&](size_t) { controlador.send({sim::TorfresmaRecord(pesadaDeNovo)}); }, 2);
    ASSERT_TRUE(Ate([&] { return controlador.idle(); }));

    // Every recorded box was answered; the failed message was not.
    const std::string ok = Utf8ToLatin1("200: Transação OK");
    EXPECT_EQ(sim::SplitReplies(controlador.received()), std::vector<std::string>(3, ok));
    EXPECT_EQ(LotesEntrada(), 3u);
    EXPECT_TRUE(isolada_.mensagens.list().empty());
}

TEST_P(Reinicio, AnAplipackLineConnectsAgainAfterEveryRestart) {
    Executar(
        "UPDATE ornix_pcp.linha_producao SET fornecedor_esteira_automat = 'Aplipack' "
        "WHERE id_linha_producao = 1");
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 2u);
    logRecomecaNaPreparacao_ = true;
    sim::AplipackSimulator controlador({.port = 0, .intervalMs = 20});
    config_.portaAplipack = controlador.port();
    CadaReinicioRegistraAProximaCaixa(kLinhaTorfresma, [&](size_t i) {
        // The message goes to the newest connection, the restarted thread's.
        ASSERT_TRUE(Ate([&] { return controlador.connections() == ciclosCriados_; }));
        controlador.send({sim::AplipackMessage(caixas[i])});
    });
}

TEST_P(Reinicio, ASerialLineOpensItsReaderAndScaleAgainAfterEveryRestart) {
    PtyPair leitorPty, balancaPty;
    LinhaSerial(leitorPty, balancaPty, 1000);
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 2});
    ASSERT_GE(caixas.size(), 2u);
    sim::ScaleSimulator balanca(
        {.weightsKg = {15.5}, .intervalMs = 50, .serialDevice = balancaPty.b()});
    sim::ReaderSimulator leitor({.serialDevice = leitorPty.b()});
    CadaReinicioRegistraAProximaCaixa(kLinhaSerial,
                                      [&](size_t i) { leitor.send(sim::ReaderCode(caixas[i])); });
}

PA_BOTH_BACKENDS(Reinicio);

}  // namespace
}  // namespace pa::test
