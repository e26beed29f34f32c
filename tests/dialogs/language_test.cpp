/*
 * Tests of language selection. SelecionarIdioma takes a number and IdiomaAtivo reports which
 * language is active. Windows built before or after a change show the texts of the active
 * language, and report strings go through QCoreApplication::translate. The catalogue test reads
 * both .ts files and requires a finished translation for every message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QXmlStreamReader>

#include "dialogs/erro.h"
#include "dialogs/language.h"
#include "dialogs/mensagem_padrao.h"
#include "dialogs/preview.h"
#include "dialogs/report.h"

namespace pa::dialogs {
namespace {

class Language : public ::testing::Test {
  protected:
    // Switches back to Portuguese, so later tests see the default texts.
    void TearDown() override { Select(IdiomaPortugues); }
    static void Select(int idioma) {
        SelecionarIdioma(idioma);
        QApplication::processEvents();  // the change reaches open windows as a posted event
    }
};

TEST_F(Language, NumberSelectsTheWindowsTexts) {
    struct Case {
        int idioma;
        int active;
        QString preview, imprime, copiar, som;
    };
    // Numbers 3, 2 and 1 give English, Spanish and Portuguese. Returning to 3 checks that a second
    // switch still reaches open windows. 9 is no known number, so Portuguese is active again.
    const Case cases[] = {
        {3, IdiomaIngles, "Preview", "&Print", "Copy technical information", "&Yes"},
        {2, IdiomaEspanhol, "Vista previa", "&Imprimir", "Copiar información técnica", "&Sí"},
        {1, IdiomaPortugues, "Visualização", "&Imprime", "Copiar informações técnicas", "&Sim"},
        {3, IdiomaIngles, "Preview", "&Print", "Copy technical information", "&Yes"},
        {9, IdiomaPortugues, "Visualização", "&Imprime", "Copiar informações técnicas", "&Sim"},
    };
    // Windows open across the changes follow them; new ones start in the active language.
    TF_Preview open;
    // Built without a context, because only its menu text is read here.
    TF_Erro erro;
    for (const Case& c : cases) {
        Select(c.idioma);
        EXPECT_EQ(IdiomaAtivo(), c.active);
        TF_Preview fresh;
        TF_MensagemPadrao mensagem;
        EXPECT_EQ(fresh.windowTitle(), c.preview) << c.idioma;
        EXPECT_EQ(open.windowTitle(), c.preview) << c.idioma;
        EXPECT_EQ(open.B_Imprime->text(), c.imprime) << c.idioma;
        EXPECT_EQ(erro.Copiarinformaestcnicas1->text(), c.copiar) << c.idioma;
        EXPECT_EQ(mensagem.btnSim->text(), c.som) << c.idioma;
    }
}

TEST_F(Language, ReportTextsAreTranslated) {
    Select(IdiomaEspanhol);
    EXPECT_EQ(QCoreApplication::translate("RelatorioErros", "Erro geral"), "Error general");
    Select(IdiomaIngles);
    EXPECT_EQ(QCoreApplication::translate("RelatorioErros", "Erro geral"), "General error");
    EXPECT_EQ(LegendaProduto(), "Ornix ERP - Automated Production");
}

// Every text of the catalogues has a finished translation.
TEST(Catalogues, EveryTextIsTranslated) {
    // Each catalogue is read as XML. The last <source> is kept, so a failing translation names the
    // text it belongs to.
    for (const char* ts : {"pa_dialogs_es.ts", "pa_dialogs_en.ts"}) {
        QFile file(QString(PA_TS_DIR) + "/" + ts);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ts;
        QXmlStreamReader xml(&file);
        QString source;
        int messages = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                // A translation fails if it is marked unfinished or if it is empty.
                const bool unfinished = xml.attributes().value("type") == u"unfinished";
                const QString text = xml.readElementText();
                EXPECT_FALSE(unfinished || text.isEmpty()) << ts << ": " << source.toStdString();
                ++messages;
            }
        }
        EXPECT_FALSE(xml.hasError()) << ts;
        // Requiring more than 70 messages catches a truncated catalogue or a file that was read in
        // the wrong place.
        EXPECT_GT(messages, 70) << ts;
    }
}

}  // namespace
}  // namespace pa::dialogs
