// The line's health model: each change of a device's state is one log line of the right level and
// category with its detail, the same state told again logs nothing, and the impediment that the
// panel's banner shows lasts as long as its cause.
#include "station/saude_linha.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/captured_log.h"

namespace pa::test {
namespace {

using pa::station::ItemSaude;
using pa::station::NivelSaude;
using pa::station::SaudeLinha;

// A clock the test moves.
struct Relogio {
    // 08:00:00 is the time that the expected texts with "desde 08:00:00" and "às 08:00:00" rely
    // on.
    QDateTime agora = QDateTime(QDate(2026, 3, 10), QTime(8, 0, 0));
    // The returned lambda reads agora through this, so the Relogio must outlive the model. Later
    // assignments to agora are seen by the model.
    SaudeLinha::Relogio Funcao() {
        return [this] { return agora; };
    }
};

// An expected log line: its Qt type, its exact category, and a piece of text it must contain.
struct Linha {
    QtMsgType tipo;
    std::string categoria, trecho;
};

// A case gives the calls to make, every log line they should cause in order, and the level and a
// piece of the text of one item afterwards.
struct Caso {
    const char* nome;
    std::function<void(SaudeLinha&)> mudancas;
    std::vector<Linha> esperadas;  // every line the model logs, in order
    ItemSaude item;
    NivelSaude nivel;
    std::string texto;  // part of the item's text
};

class SaudeLinhaMudancas : public ::testing::TestWithParam<Caso> {};

TEST_P(SaudeLinhaMudancas, EachChangeIsOneLogLineOfItsLevelAndNoneIsRepeated) {
    const Caso& caso = GetParam();
    Relogio relogio;
    SaudeLinha saude(relogio.Funcao());
    // Linha runs before the capture starts, so anything it logs is never compared.
    saude.Linha("Torfresma", true, true);
    CapturedLog log;
    caso.mudancas(saude);
    std::vector<CapturedLog::Entry> linhas;
    // rfind at position 0 is a prefix test: only categories starting with "pa." are kept.
    for (const CapturedLog::Entry& e : log.Entries())
        if (e.category.rfind("pa.", 0) == 0)
            linhas.push_back(e);
    // The count is checked first, so a repeated line fails here before the per-line checks.
    ASSERT_EQ(linhas.size(), caso.esperadas.size());
    for (size_t n = 0; n < linhas.size(); ++n) {
        EXPECT_EQ(linhas[n].type, caso.esperadas[n].tipo) << linhas[n].text;
        EXPECT_EQ(linhas[n].category, caso.esperadas[n].categoria) << linhas[n].text;
        EXPECT_NE(linhas[n].text.find(caso.esperadas[n].trecho), std::string::npos)
            << linhas[n].text;
    }
    // The item is read after all the calls of the case.
    const auto item = saude.Item(caso.item);
    EXPECT_EQ(item.nivel, caso.nivel);
    EXPECT_NE(item.texto.find(caso.texto), std::string::npos) << item.texto;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SaudeLinhaMudancas,
    ::testing::Values(
        Caso{"escuta",
             [](SaudeLinha& s) {
                 s.ControladorEscutando("0.0.0.0 porta 2000");
                 // The same state told twice logs only the first time.
                 s.ControladorEscutando("0.0.0.0 porta 2000");
             },
             {{QtInfoMsg, "pa.link", "escutando em 0.0.0.0 porta 2000"}},
             ItemSaude::Controlador,
             NivelSaude::Atencao,
             "nenhum controlador"},
        Caso{"naoEscutaTentadaDeNovo",
             [](SaudeLinha& s) {
                 // Three failures with the same error give one Critical line. Listening afterwards
                 // logs one Info line and leaves the controller at Atencao, because nothing is
                 // connected.
                 for (int n = 0; n < 3; ++n)
                     s.ControladorNaoEscuta("0.0.0.0 porta 2000", "The bound address is in use");
                 s.ControladorEscutando("0.0.0.0 porta 2000");
             },
             {{QtCriticalMsg, "pa.link", "porta 2000: The bound address is in use"},
              {QtInfoMsg, "pa.link", "escutando em 0.0.0.0 porta 2000"}},
             ItemSaude::Controlador,
             NivelSaude::Atencao,
             "escutando"},
        Caso{"conexoes",
             [](SaudeLinha& s) {
                 s.ControladorEscutando("0.0.0.0 porta 2000");
                 s.ControladorConectado("10.0.0.5 conexão 1");
                 // Two connections are open at once, so the first disconnection logs Info and only
                 // the last one logs the Warning that none is connected.
                 s.ControladorConectado("10.0.0.6 conexão 2");
                 s.ControladorDesconectado("10.0.0.5 conexão 1");
                 s.ControladorDesconectado("10.0.0.6 conexão 2");
                 // A disconnection of a connection already gone logs nothing and changes nothing.
                 s.ControladorDesconectado("10.0.0.6 conexão 2");  // already counted
             },
             {{QtInfoMsg, "pa.link", "escutando"},
              {QtInfoMsg, "pa.devices", "controlador conectado: 10.0.0.5 conexão 1"},
              {QtInfoMsg, "pa.devices", "controlador conectado: 10.0.0.6 conexão 2"},
              {QtInfoMsg, "pa.devices", "controlador desconectado: 10.0.0.5 conexão 1"},
              {QtWarningMsg, "pa.devices", "10.0.0.6 conexão 2; nenhum controlador conectado"}},
             ItemSaude::Controlador,
             NivelSaude::Atencao,
             "nenhum controlador conectado desde 08:00:00"},
        Caso{"impressora",
             [](SaudeLinha& s) {
                 // A success with no failure before it logs nothing. The same error told again is
                 // silent, a different error logs a new line, and only the first success after
                 // failures logs a recovery.
                 s.EtiquetaImpressa();
                 s.EtiquetaFalhou("Connection refused");
                 s.EtiquetaFalhou("Connection refused");
                 s.EtiquetaFalhou("No such file or directory");
                 s.EtiquetaImpressa();
                 s.EtiquetaImpressa();
             },
             {{QtWarningMsg, "pa.labels", "impressora falhando: Connection refused"},
              {QtWarningMsg, "pa.labels", "impressora falhando: No such file or directory"},
              {QtInfoMsg, "pa.labels", "impressora voltou a imprimir"}},
             ItemSaude::Impressora,
             NivelSaude::Bom,
             "última etiqueta às 08:00:00"},
        Caso{"impressoraFalhando",
             [](SaudeLinha& s) { s.EtiquetaFalhou("Connection refused"); },
             {{QtWarningMsg, "pa.labels", "Connection refused"}},
             ItemSaude::Impressora,
             NivelSaude::Falha,
             "falhando desde 08:00:00: Connection refused"},
        Caso{"bancoTentativas",
             [](SaudeLinha& s) {
                 // Only the first failure is logged, even though the later errors differ. The
                 // attempts are still counted: three calls give "tentativa 3".
                 s.BancoIndisponivel("server closed the connection unexpectedly");
                 s.BancoIndisponivel("connection to server failed");
                 s.BancoIndisponivel("connection to server failed");
             },
             {{QtCriticalMsg, "pa.db", "indisponível: server closed the connection"}},
             ItemSaude::Banco,
             NivelSaude::Falha,
             "reconectando desde 08:00:00, tentativa 3"},
        Caso{"bancoDeVolta",
             [](SaudeLinha& s) {
                 s.BancoIndisponivel("x");
                 s.BancoIndisponivel("x");
                 // After two failed attempts the recovery line counts them, "após 2 tentativa(s)";
                 // a second restore is silent.
                 s.BancoRestabelecido();
                 s.BancoRestabelecido();
             },
             {{QtCriticalMsg, "pa.db", "indisponível: x"},
              {QtInfoMsg, "pa.db", "restabelecida após 2 tentativa(s)"}},
             ItemSaude::Banco,
             NivelSaude::Bom,
             "disponível"},
        Caso{"bancoSemSenha",
             [](SaudeLinha& s) {
                 // The log line must contain "password=***", so the value after password= does not
                 // reach the log.
                 s.BancoIndisponivel("could not connect: host=db user=u password=segredo1");
             },
             {{QtCriticalMsg, "pa.db", "password=***"}},
             ItemSaude::Banco,
             NivelSaude::Falha,
             "tentativa 1"},
        Caso{"leitor",
             [](SaudeLinha& s) {
                 // The first open logs "porta aberta", while an open after the port went missing
                 // logs "de volta" instead.
                 s.DispositivoAberto(ItemSaude::Leitor, "/dev/ttyUSB0");
                 s.DispositivoAusente(ItemSaude::Leitor, "/dev/ttyUSB0",
                                      "No such file or directory");
                 s.DispositivoAusente(ItemSaude::Leitor, "/dev/ttyUSB0",
                                      "No such file or directory");
                 s.DispositivoAberto(ItemSaude::Leitor, "/dev/ttyUSB0");
             },
             {{QtInfoMsg, "pa.devices", "Leitor (/dev/ttyUSB0): porta aberta"},
              {QtCriticalMsg, "pa.devices",
               "Leitor (/dev/ttyUSB0): porta ausente: No such file or directory"},
              {QtInfoMsg, "pa.devices", "Leitor (/dev/ttyUSB0): de volta"}},
             ItemSaude::Leitor,
             NivelSaude::Bom,
             "/dev/ttyUSB0"},
        Caso{"balanca",
             [](SaudeLinha& s) {
                 s.DispositivoAberto(ItemSaude::Balanca, "/dev/ttyS1");
                 // A silent scale logs one Warning, however often it is told.
                 s.DispositivoSilencioso(ItemSaude::Balanca, "/dev/ttyS1");
                 s.DispositivoSilencioso(ItemSaude::Balanca, "/dev/ttyS1");
                 // A missing scale port is a Warning, whereas in the leitor case a missing reader
                 // port is Critical.
                 s.DispositivoAusente(ItemSaude::Balanca, "/dev/ttyS1", "Permission denied");
             },
             {{QtInfoMsg, "pa.devices", "Balança (/dev/ttyS1): porta aberta"},
              {QtWarningMsg, "pa.devices", "Balança (/dev/ttyS1): sem dados"},
              {QtWarningMsg, "pa.devices",
               "Balança (/dev/ttyS1): porta ausente: Permission denied"}},
             ItemSaude::Balanca,
             NivelSaude::Falha,
             "Permission denied"}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

// What stops the line: a device that cannot work, or no controller for longer than allowed while
// the line runs; each lasts until its cause is gone, and a stopped line has none.
TEST(SaudeLinha, TheImpedimentLastsUntilItsCauseIsGone) {
    Relogio relogio;
    SaudeLinha saude(relogio.Funcao());
    const std::chrono::seconds ausencia(300);
    // Before Linha the line is not running, and Impedimento gives an empty result.
    EXPECT_FALSE(saude.Impedimento(ausencia));  // not running

    saude.Linha("Torfresma", true, false);
    EXPECT_FALSE(saude.Item(ItemSaude::Leitor).presente);
    saude.ControladorNaoEscuta("0.0.0.0 porta 2000", "address in use");
    // ASSERT stops the test before the dereference on the next line if the result is empty.
    ASSERT_TRUE(saude.Impedimento(ausencia));
    EXPECT_NE(saude.Impedimento(ausencia)->find("address in use"), std::string::npos);

    saude.ControladorEscutando("0.0.0.0 porta 2000");
    EXPECT_FALSE(saude.Impedimento(ausencia));
    // Exactly 300 s after listening is not yet an impediment; at 301 s it is, so the absence must
    // exceed the span.
    relogio.agora = relogio.agora.addSecs(300);
    EXPECT_FALSE(saude.Impedimento(ausencia));
    relogio.agora = relogio.agora.addSecs(1);
    ASSERT_TRUE(saude.Impedimento(ausencia));
    EXPECT_NE(saude.Impedimento(ausencia)->find("Nenhum controlador conectado desde 08:00:00"),
              std::string::npos);

    saude.ControladorConectado("10.0.0.5 conexão 1");
    EXPECT_FALSE(saude.Impedimento(ausencia));
    saude.BancoIndisponivel("gone");
    ASSERT_TRUE(saude.Impedimento(ausencia));
    // rfind at 0 checks that the text starts with the database cause.
    EXPECT_EQ(saude.Impedimento(ausencia)->rfind("Banco de dados: reconectando", 0), 0u);
    saude.BancoRestabelecido();
    EXPECT_FALSE(saude.Impedimento(ausencia));

    // The absence counts from the last disconnection.
    saude.ControladorDesconectado("10.0.0.5 conexão 1");
    // The disconnection happens at 08:05:01; 299 s later is not enough, while 301 s later
    // (08:10:02) is.
    relogio.agora = relogio.agora.addSecs(299);
    EXPECT_FALSE(saude.Impedimento(ausencia));
    relogio.agora = relogio.agora.addSecs(2);
    EXPECT_TRUE(saude.Impedimento(ausencia));

    // Stopping clears the impediment even while the controller is absent, and the controller's
    // level becomes Desconhecido.
    saude.Parada();
    EXPECT_FALSE(saude.Impedimento(ausencia));
    EXPECT_EQ(saude.Item(ItemSaude::Controlador).nivel, NivelSaude::Desconhecido);
}

TEST(SaudeLinha, TellsTheLastBoxAndTheRecordsWaiting) {
    Relogio relogio;
    SaudeLinha saude(relogio.Funcao());
    int alteracoes = 0;
    // Counts the Alterada signals emitted from here on.
    QObject::connect(&saude, &SaudeLinha::Alterada, [&] { ++alteracoes; });
    // Before any box the last-box value is empty.
    EXPECT_FALSE(saude.UltimaCaixa());
    relogio.agora = relogio.agora.addSecs(42);
    saude.CaixaRecebida();
    saude.CaixasAguardando(3);
    saude.CaixasAguardando(3);  // no change
    EXPECT_EQ(saude.UltimaCaixa(), relogio.agora);
    EXPECT_EQ(saude.Aguardando(), 3u);
    // One signal comes from CaixaRecebida and one from the first CaixasAguardando(3); the repeated
    // 3 emits nothing.
    EXPECT_EQ(alteracoes, 2);
}

}  // namespace
}  // namespace pa::test
