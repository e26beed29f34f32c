// Ending the station while a label run's message is open: the window goes within moments,
// whatever is open, and the box in flight keeps its records and its replies.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>

#include "common/text_encoding.h"
#include "dialogs/mensagem_padrao.h"
#include "dialogs/message_box_operator_messages.h"
#include "estacao_e2e.h"
#include "grabs.h"
#include "production/mensagens_erro.h"
#include "tools/sim/pre_label_boxes.h"

namespace pa::test {
namespace {

class Encerramento : public EstacaoE2E {};

TEST_P(Encerramento, TheWindowGoesWhileAPrinterMessageIsOpenAndTheBoxKeepsItsReply) {
    // The label run's messages in their window, as the library shows them.
    dialogs::MessageBoxOperatorMessages janelas;
    const platform::ScopedOperatorMessages mostradas(janelas);
    // Nobody listens where the labels go: the label run tells the operator and waits.
    Executar("UPDATE ornix_pcp.parametro_balanca SET porta_impressora_1 = '127.0.0.1:" +
             std::to_string(weighing::test::EstacaoIsolada::portaTcpLivre()) + "'");
    const std::vector<sim::BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 2u);
    sim::TorfresmaSimulator controlador(Controlador(30000));

    // The station destroyed as it runs, and stopped first and then destroyed, as a host ends.
    for (const bool pararAntes : {false, true}) {
        SCOPED_TRACE(pararAntes ? "stopped, then destroyed" : "destroyed while running");
        Iniciar(kLinhaTorfresma);
        ASSERT_TRUE(Ate([&] { return Aguardando(); }));
        QString mensagem;
        bool destruida = false;
        WhenModalOpens([&](QWidget* aberta) {
            if (auto* m = qobject_cast<dialogs::TF_MensagemPadrao*>(aberta))
                mensagem = m->lblMsg->text();
            if (pararAntes)
                Parar();
            janela_.reset();  // returns: nothing the window waits for waits for the message
            destruida = true;
            aberta->close();
        });
        controlador.send({sim::TorfresmaRecord(caixas[pararAntes ? 1 : 0])});
        ASSERT_TRUE(Ate([&] { return destruida; }));
        EXPECT_TRUE(mensagem.startsWith("Problemas ao abrir")) << mensagem.toStdString();
        ASSERT_TRUE(Ate([&] { return controlador.idle(); }));
    }

    // Each box recorded and answered "200" before the window went; what its missing label adds
    // (records, "400" replies) is the label road's.
    const std::vector<std::string> registros = Registros();
    EXPECT_EQ(std::count(registros.begin(), registros.end(), "Gerado Lote Entrada"), 2);
    const std::vector<std::string> respostas = sim::SplitReplies(controlador.received());
    EXPECT_EQ(std::count(respostas.begin(), respostas.end(), Utf8ToLatin1("200: Transação OK")), 2);
    for (const std::string& r : respostas)
        EXPECT_TRUE(r == Utf8ToLatin1("200: Transação OK") ||
                    r == Utf8ToLatin1(std::string("400: ") + production::kErro9992))
            << r;
}

PA_BOTH_BACKENDS(Encerramento);

}  // namespace
}  // namespace pa::test
