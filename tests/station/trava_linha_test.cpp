// One station per line and ERP: a second window, as another workstation's station would, is
// refused the line the first runs, with a message that names the first workstation; it runs
// another line, and the first line once the first station stops.
#include "station/trava_linha.h"

#include <QComboBox>
#include <QPushButton>

#include "janela_fixture.h"
#include "tests/platform/captured_log.h"
#include "tests/platform/recorded_messages.h"

namespace pa::test {
namespace {

using pa::station::TF_ProducaoAutomatizada;

class TravaDaLinha : public JanelaTest {
  protected:
    std::unique_ptr<TF_ProducaoAutomatizada> OutraEstacao() {
        auto j = std::make_unique<TF_ProducaoAutomatizada>();
        j->fabricaCiclo = [r = registro_] { return std::make_unique<CicloTeste>(r); };
        j->nomeTerminal = [] { return std::string("ESTACAO02"); };
        j->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(j.get()));
        return j;
    }
    static void Iniciar(TF_ProducaoAutomatizada& j, const char* linha) {
        auto* lista = Controle<QComboBox>(&j, "DBLookupComboBox1");
        lista->setCurrentIndex(lista->findText(QString::fromUtf8(linha)));
        Controle<QPushButton>(&j, "btnInicio")->click();
    }
    static void Parar(TF_ProducaoAutomatizada& j) {
        Controle<QPushButton>(&j, "btnInicio")->click();
        ASSERT_FALSE(j.Executando());
    }
};

TEST_P(TravaDaLinha, OneStationPerLineAndTheRefusalNamesTheOtherWorkstation) {
    RecordedMessages mensagens;
    CapturedLog log;
    Mostrar();
    Iniciar(*janela_, kLinha1);
    ASSERT_TRUE(janela_->Executando());

    auto outra = OutraEstacao();
    Iniciar(*outra, kLinha1);
    EXPECT_FALSE(outra->Executando());
    ASSERT_EQ(mensagens.list().size(), 1u);
    const std::string recusa = "A linha \"" + std::string(kLinha1) +
                               "\" já está em uso pela estação ESTACAO01 neste ERP: só uma "
                               "estação por linha.";
    EXPECT_EQ(mensagens.list()[0].text, recusa);
    EXPECT_EQ(mensagens.list()[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(log.Find(QtWarningMsg, "pa.cycle",
                       "início recusado (botão) na estação ESTACAO02: " + recusa)
                  .size(),
              1u);

    // Another line is free; a stopped station frees its own.
    Iniciar(*outra, kLinha2);
    ASSERT_TRUE(outra->Executando());
    Parar(*outra);
    Parar(*janela_);
    Iniciar(*outra, kLinha1);
    EXPECT_TRUE(outra->Executando());
    Iniciar(*janela_, kLinha1);
    EXPECT_FALSE(janela_->Executando());
    EXPECT_NE(mensagens.list().back().text.find("pela estação ESTACAO02"), std::string::npos)
        << mensagens.list().back().text;
    registro_->liberar();
    Parar(*outra);
}

// A restart lets its line go and takes it again at once.
TEST_P(TravaDaLinha, ALineLetGoIsFreeAtOnce) {
    for (int vez = 0; vez < 30; ++vez)
        EXPECT_NO_THROW(station::TravaLinha(1, kLinha1, "ESTACAO01")) << vez;
    station::TravaLinha primeira(1, kLinha1, "ESTACAO01");
    EXPECT_THROW(station::TravaLinha(1, kLinha1, "ESTACAO02"), station::LinhaEmUso);
}

PA_BOTH_BACKENDS(TravaDaLinha);

}  // namespace
}  // namespace pa::test
