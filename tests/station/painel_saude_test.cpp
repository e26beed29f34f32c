// The health panel: its indicators' colours and texts and its banner in each state of the line,
// and the images of a few states (grabs/painel_saude_*.png).
#include "station/painel_saude.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <string>

#include "grabs.h"
#include "station/saude_linha.h"

namespace pa::test {
namespace {

using pa::station::ItemSaude;
using pa::station::PainelSaude;
using pa::station::SaudeLinha;

struct Estado {
    const char* nome;
    // Chooses the three arguments given to Linha: true gives ("Serial", false, true) and false
    // gives ("Torfresma", true, false). In the table, only the serial row hides the controller
    // indicator and shows the reader and the scale.
    bool serial;
    // Runs after Linha and before the panel exists. It may move the clock, since agora is the same
    // object that the model's clock reads.
    std::function<void(SaudeLinha&, QDateTime&)> mudancas;
    // "nivel" of controller, printer, database, reader, scale; "" for an indicator not shown.
    const char* niveis[5];
    const char* faixa;  // part of the banner's text; "" when hidden
};

class PainelSaudeEstados : public ::testing::TestWithParam<Estado> {};

TEST_P(PainelSaudeEstados, ShowsEachDeviceAndTheBannerWhileTheLineCannotRecord) {
    const Estado& estado = GetParam();
    // A fixed start of 08:00:00 lets banner texts such as "desde 08:00:00" be compared literally.
    QDateTime agora(QDate(2026, 3, 10), QTime(8, 0, 0));
    // The clock lambda captures agora by reference, so a move made by mudancas is what the model
    // sees when the panel later asks for the impediment.
    SaudeLinha saude([&] { return agora; });
    saude.Linha(estado.serial ? "Serial" : "Torfresma", !estado.serial, estado.serial);
    estado.mudancas(saude, agora);
    // 300 s is the absence the panel allows, the same span the model test gives Impedimento. The
    // sem_controlador row moves the clock 301 s, one second past it.
    PainelSaude painel(saude, std::chrono::seconds(300));
    // The model is not read until Atualizar is called. Building the panel after mudancas means
    // only the state that was reached is shown.
    painel.Atualizar();
    // A fixed width makes the saved images of all states the same width. adjustSize then fits the
    // height to the contents.
    painel.setFixedWidth(1100);
    painel.adjustSize();

    // Same order as niveis in Estado, so nomes[n] is checked against niveis[n].
    const char* nomes[5] = {"indicadorControlador", "indicadorImpressora", "indicadorBanco",
                            "indicadorLeitor", "indicadorBalanca"};
    for (int n = 0; n < 5; ++n) {
        auto* l = painel.findChild<QLabel*>(nomes[n]);
        ASSERT_NE(l, nullptr) << nomes[n];
        const std::string nivel = estado.niveis[n];
        // isHidden is used rather than isVisible because the panel is never shown, and Qt reports
        // isVisible false for every child of an unshown widget.
        EXPECT_EQ(!l->isHidden(), !nivel.empty()) << nomes[n];
        if (!nivel.empty())
            EXPECT_EQ(l->property("nivel").toString().toStdString(), nivel) << nomes[n];
    }
    auto* faixa = painel.findChild<QLabel*>("faixaImpedimento");
    ASSERT_NE(faixa, nullptr);
    const std::string esperada = estado.faixa;
    // The banner is checked the same way, and its text only has to contain faixa, not equal it.
    EXPECT_EQ(!faixa->isHidden(), !esperada.empty());
    if (!esperada.empty())
        EXPECT_TRUE(faixa->text().contains(QString::fromStdString(esperada)))
            << faixa->text().toStdString();
    EXPECT_TRUE(painel.findChild<QLabel*>("lblFornecedor")
                    ->text()
                    .contains(estado.serial ? "Serial" : "Torfresma"));
    // The image name comes from nome; for example, the serial row saves painel_saude_serial.
    SaveGrab(&painel, QString("painel_saude_") + estado.nome);
}

// The last argument names each instance after nome, so a failure reports the state by its name.
INSTANTIATE_TEST_SUITE_P(
    Estados, PainelSaudeEstados,
    ::testing::Values(Estado{"aguardando",
                             false,
                             [](SaudeLinha& s, QDateTime&) {
                                 // Listening alone gives a yellow controller, a grey printer (no
                                 // label printed yet) and a green database. The clock does not
                                 // move, so there is no banner.
                                 s.ControladorEscutando("0.0.0.0 porta 2000");
                             },
                             {"amarelo", "cinza", "verde", "", ""},
                             ""},
                      Estado{"trabalhando",
                             false,
                             [](SaudeLinha& s, QDateTime& agora) {
                                 s.ControladorEscutando("0.0.0.0 porta 2000");
                                 s.ControladorConectado("10.0.0.5 conexão 1");
                                 // An hour is far past 300 s, but with a connection open no banner
                                 // appears.
                                 agora =
                                     agora.addSecs(3600);  // a controller connected is never absent
                                 // A printed label turns the printer indicator green.
                                 s.EtiquetaImpressa();
                                 s.CaixaRecebida();
                             },
                             {"verde", "verde", "verde", "", ""},
                             ""},
                      Estado{"nao_escuta",
                             false,
                             [](SaudeLinha& s, QDateTime&) {
                                 s.ControladorNaoEscuta("0.0.0.0 porta 2000",
                                                        "The bound address is already in use");
                             },
                             {"vermelho", "cinza", "verde", "", ""},
                             "porta 2000: The bound address is already in use"},
                      Estado{"sem_controlador",
                             false,
                             [](SaudeLinha& s, QDateTime& agora) {
                                 s.ControladorEscutando("0.0.0.0 porta 2000");
                                 // 301 s after listening with no connection exceeds the 300 s
                                 // allowed. The banner shows 08:00:00, the clock's value before
                                 // the move.
                                 agora = agora.addSecs(301);
                             },
                             {"amarelo", "cinza", "verde", "", ""},
                             "Nenhum controlador conectado desde 08:00:00"},
                      Estado{"banco_e_impressora",
                             false,
                             [](SaudeLinha& s, QDateTime&) {
                                 s.ControladorEscutando("0.0.0.0 porta 2000");
                                 s.ControladorConectado("10.0.0.5 conexão 1");
                                 // With both the printer and the database red, the expected banner
                                 // text is the database's.
                                 s.EtiquetaFalhou("Connection refused");
                                 s.BancoIndisponivel("server closed the connection");
                             },
                             {"verde", "vermelho", "vermelho", "", ""},
                             "Banco de dados: reconectando"},
                      Estado{"serial",
                             true,
                             [](SaudeLinha& s, QDateTime&) {
                                 // A missing reader port is red and names the port in the banner,
                                 // while the open scale port is green.
                                 s.DispositivoAusente(ItemSaude::Leitor, "/dev/ttyUSB0",
                                                      "No such file or directory");
                                 s.DispositivoAberto(ItemSaude::Balanca, "/dev/ttyS1");
                             },
                             {"", "cinza", "verde", "vermelho", "verde"},
                             "Leitor: porta ausente: /dev/ttyUSB0"}),
    [](const ::testing::TestParamInfo<Estado>& info) { return std::string(info.param.nome); });

// The banner follows the model's changes: it goes once its cause is gone.
TEST(PainelSaude, TheBannerGoesWithItsCause) {
    // Built without a clock argument, because nothing here depends on time.
    SaudeLinha saude;
    saude.Linha("Torfresma", true, false);
    PainelSaude painel(saude, std::chrono::seconds(300));
    // The label is looked up once and then read again after each Atualizar.
    auto* faixa = painel.findChild<QLabel*>("faixaImpedimento");
    // The change is not shown until the Atualizar call that follows it.
    saude.ControladorNaoEscuta("0.0.0.0 porta 2000", "in use");
    painel.Atualizar();
    EXPECT_FALSE(faixa->isHidden());
    // Listening again removes the cause, so the banner hides and the controller falls back to
    // yellow, not green.
    saude.ControladorEscutando("0.0.0.0 porta 2000");
    painel.Atualizar();
    EXPECT_TRUE(faixa->isHidden());
    EXPECT_EQ(painel.findChild<QLabel*>("indicadorControlador")->property("nivel").toString(),
              "amarelo");
}

}  // namespace
}  // namespace pa::test
