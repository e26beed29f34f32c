/*
 * Tests of the error dialog TF_Erro against a fresh database, run once per backend through
 * PA_BOTH_BACKENDS. ContextoDoErp gives the dialog two callbacks that read the company name and
 * the server clock on demand. Each test passes a runtime_error to Translate, lets WhenModalOpens
 * inspect and close whatever modal window opens, and then checks the shown text, the clipboard,
 * the inconsistency window and its PDF, or the rows left in the two inconsistency tables. Messages
 * carrying the uppercase CTB_ONLINE marker take the accounting path instead of showing the error
 * dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "db/query.h"
#include "db/session.h"
#include "dialogs/contabilizacao_inconsistencia.h"
#include "dialogs/erro.h"
#include "dialogs/handler_guard.h"
#include "dialogs/query_model.h"
#include "grabs.h"
#include "report_files.h"
#include "support/fresh_erp.h"

namespace pa::dialogs {
namespace {

using pa::db::Query;

long long Exec(const std::string& sql) {
    Query q(pa::db::kDataBase, sql);
    return q.execSQL();
}

// The table name is joined straight into the SQL text. The alias n is what lets fieldByName read
// the count.
int Count(const std::string& table) {
    Query q(pa::db::kDataBase, "select count(*) n from " + table);
    q.open();
    return static_cast<int>(q.fieldByName("n").asInteger());
}

// The company's name and the server's clock, read from the test's ERP.
ContextoContabil ContextoDoErp() {
    // Each lambda opens its own query on every call, so the name and the time are read when the
    // dialog asks for them, not when the context is built.
    return {[] {
                Query q(pa::db::kDataBase,
                        "select razao_social from ornix_fis.empresa where codigo_empresa = 1");
                q.open();
                return q.fieldByName("razao_social").asString();
            },
            [] {
                Query q(pa::db::kDataBase, "select sysdate agora from dual");
                q.open();
                return q.fieldByName("agora").asDateTime();
            }};
}

// Each pending row belongs to company 1, has species 'NF-e' and a document derived from the key:
// chave "1001" gives "DOC-1001".
void AddPending(const std::string& chave, const std::string& descricao) {
    Query q(pa::db::kDataBase,
            "insert into ornix_fis.inconsistencia_contabil_pendente "
            "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
            "values (1, sysdate, :chave, 'NF-e', :documento, :descricao)");
    q.param("chave").setAsString(chave);
    q.param("documento").setAsString("DOC-" + chave);
    q.param("descricao").setAsString(descricao);
    q.execSQL();
}

class ErroTest : public pa::test::ErpTest {
  protected:
    // Translates `raw` and returns what the dialog showed; Enter closes it.
    QString TranslateAndClose(const std::string& raw, const QString& grab = {}) {
        QString shown;
        // The watcher must be registered before Translate, because Translate blocks in the
        // dialog's modal loop. The callback runs inside that loop and has to close the dialog,
        // here with Enter in Memo1, or Translate would never return.
        pa::test::WhenModalOpens([&](QWidget* w) {
            EXPECT_EQ(w, &erro);
            shown = erro.Memo1->toPlainText();
            if (!grab.isEmpty())
                pa::test::SaveGrab(&erro, grab);
            erro.Memo1->setFocus();
            QTest::keyClick(erro.Memo1, Qt::Key_Return);
        });
        erro.Translate(nullptr, std::runtime_error(raw));
        EXPECT_FALSE(erro.isVisible()) << "Enter closes the dialog";
        return shown;
    }
    // One dialog per test, so several Translate calls in the same test reuse it, including the
    // text it showed last.
    TF_Erro erro{ContextoDoErp()};
};

TEST_P(ErroTest, ShowsTheTextTheDatabaseMakesOfTheMessage) {
    struct Case {
        std::string raw;
        QString shown;
    };
    // The first two cases use two different database phrasings and map to fixed texts. An
    // untranslated message keeps its inner newline but loses the surrounding spaces. A lowercase
    // ctb_online is not the marker, so it is shown as written.
    const Case cases[] = {
        {"ERROR:  duplicate key value violates unique constraint \"pk_lote\"",
         "Registro já cadastrado: a chave informada já existe."},
        {"NOT NULL constraint failed: lote_entrada.peso", "Campo obrigatório não informado."},
        {"  Falha sem tradução\nna segunda linha  ", "Falha sem tradução\nna segunda linha"},
        {"erro ctb_online em minúsculas", "erro ctb_online em minúsculas"},
    };
    // Only the first case saves a dialog image.
    bool first = true;
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateAndClose(c.raw, first ? "TF_Erro" : QString()), c.shown);
        // Whatever is displayed, the technical message stays the raw text, untrimmed.
        EXPECT_EQ(erro.mensagemTecnica(), QString::fromStdString(c.raw));
        first = false;
    }
}

TEST_P(ErroTest, CopiesTheShownAndTheTechnicalMessage) {
    TranslateAndClose("UNIQUE constraint failed: pre_etiqueta.id");
    erro.Copiarinformaestcnicas1Click();
    // The copied text uses CRLF line ends. Splitting on them gives five lines: a header, the shown
    // text, a blank line, a second header and the raw message.
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    const QStringList expected = {
        "****** Mensagem Exibida ******", "Registro já cadastrado: a chave informada já existe.",
        "", "****** Mensagem Técnica ******", "UNIQUE constraint failed: pre_etiqueta.id"};
    EXPECT_EQ(lines, expected);
}

TEST_P(ErroTest, WithoutTheDatabaseTheFailureLeavesAndTheLastTextStays) {
    TranslateAndClose("Falha anterior");
    // Clearing the session takes away the database. Translate then throws, Memo1 still holds
    // "Falha anterior" and the dialog stays hidden, so the failure comes before the dialog is
    // filled or shown.
    pa::db::Session::instance().clear();
    EXPECT_ANY_THROW(erro.Translate(nullptr, std::runtime_error("Falha nova")));
    EXPECT_EQ(erro.Memo1->toPlainText(), "Falha anterior");
    EXPECT_FALSE(erro.isVisible());
}

TEST_P(ErroTest, AnExceptionEscapingAGuardedHandlerReachesTranslate) {
    // Routes guarded-handler exceptions to erro. The SetExceptionHandler({}) after the click
    // removes that routing again, so no handler keeps pointing at this test's dialog.
    InstalarTranslate(erro);
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        RunGuarded(&button, [] { throw std::runtime_error("FOREIGN KEY constraint failed"); });
    });
    QString shown;
    pa::test::WhenModalOpens([&](QWidget*) {
        shown = erro.Memo1->toPlainText();
        // This time the dialog is closed with SpeedButton1 instead of Enter.
        QTest::mouseClick(erro.SpeedButton1, Qt::LeftButton);
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    SetExceptionHandler({});
    EXPECT_EQ(shown, "Registro relacionado não encontrado.");
}

TEST_P(ErroTest, AccountingFailureListsTheInconsistenciesAndClearsThem) {
    // The prefix is 56 characters, and the 230 dashes take the text to 286 before "
    // FIM-DA-DESCRICAO". The grid's 250-character value therefore loses the end marker, while the
    // report is expected to print it.
    const std::string longa = "Conta contábil não encontrada para o evento de estoque; " +
                              std::string(230, '-') + " FIM-DA-DESCRICAO";
    AddPending("1001", longa);
    AddPending("1002", "Centro de custo inativo");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("inconsistencias.pdf");
    struct {
        QString title, footer, empresa, periodo, descricao;
        // Starts at -1, so a window that never opened fails the row count instead of looking like
        // an empty list.
        int rows = -1;
    } seen;
    pa::test::WhenModalOpens([&](QWidget* w) {
        auto* window = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
        ASSERT_NE(window, nullptr);
        seen.title = window->windowTitle();
        seen.rows = window->DS_Inconsistencia->rowCount();
        seen.footer = window->cxGrid1Footer->text();
        seen.empresa = window->sEmpresaContabil;
        seen.periodo = window->sPeriodoContabil;
        // Column 5 of the inconsistency model is the description that the length check below
        // compares.
        seen.descricao = window->DS_Inconsistencia->index(0, 5).data().toString();
        pa::test::SaveGrab(window, "TF_ProcessarContabilizacaoInconsistencia");
        // Printing goes to a PDF file in the temporary folder instead of a printer, so its page
        // size and text can be read back.
        window->impressora().setOutputFormat(QPrinter::PdfFormat);
        window->impressora().setOutputFileName(pdf);
        QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        QTest::mouseClick(window->B_Sair, Qt::LeftButton);
    });
    // The message carries the marker, so Translate opens the inconsistency window instead of the
    // error dialog.
    erro.Translate(nullptr, std::runtime_error("ORA-20001: CTB_ONLINE - lançamento rejeitado"));

    EXPECT_EQ(seen.title, "Inconsistências Contábeis");
    EXPECT_EQ(seen.rows, 2);
    EXPECT_EQ(seen.footer, "Total:2");
    EXPECT_EQ(seen.empresa.toStdString(), ContextoDoErp().nomeEmpresaAtual());
    // The period must be two dd/mm/yyyy dates joined by " a ".
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}$")
                    .match(seen.periodo)
                    .hasMatch())
        << seen.periodo.toStdString();
    EXPECT_EQ(seen.descricao, QString::fromStdString(longa).left(250));

    EXPECT_EQ(pa::test::PdfPageSize(pdf), "595 x 842 pts (A4)");
    const QString text = pa::test::PdfText(pdf);
    EXPECT_TRUE(text.contains("Relação Inconsistências Contabilização"));
    EXPECT_TRUE(text.contains(seen.empresa));
    EXPECT_TRUE(text.contains(seen.periodo));
    EXPECT_TRUE(text.contains("FIM-DA-DESCRICAO")) << "the report prints the whole description";
    EXPECT_TRUE(text.contains("Centro de custo inativo"));
    EXPECT_TRUE(text.contains("Pag.: 1"));
    pa::test::PdfToPngs(pdf, "Relatorio_Inconsistencia");

    // After the listing, the pending rows are gone and the recorded table is empty as well.
    EXPECT_EQ(Count("ornix_fis.inconsistencia_contabil_pendente"), 0);
    EXPECT_EQ(Count("ornix_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_FALSE(erro.isVisible()) << "the error dialog is not shown on this road";
}

TEST_P(ErroTest, AccountingFailureWithNothingRecordedShowsNoWindow) {
    // A window shown here would wait for a click that never comes.
    EXPECT_NO_THROW(erro.Translate(nullptr, std::runtime_error("CTB_ONLINE")));
    EXPECT_EQ(Count("ornix_fis.inconsistencia_contabilizacao"), 0);
}

TEST_P(ErroTest, AFailingListStillClearsAndTheFailureGoesOn) {
    AddPending("2001", "Histórico padrão ausente");
    // Only the company callback fails; the clock callback is the real one from ContextoDoErp.
    TF_Erro semEmpresa({[]() -> std::string { throw std::runtime_error("empresa indisponível"); },
                        ContextoDoErp().dataHoraServidor});
    // A try/catch is used instead of EXPECT_THROW so the exact message can be checked: the
    // listing's own error must reach the caller, not the original failure.
    try {
        semEmpresa.Translate(nullptr, std::runtime_error("falha CTB_ONLINE"));
        ADD_FAILURE() << "the listing's failure must reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "empresa indisponível");
    }
    // Even though the listing failed, the pending rows are cleared.
    EXPECT_EQ(Count("ornix_fis.inconsistencia_contabil_pendente"), 0);
    EXPECT_EQ(Count("ornix_fis.inconsistencia_contabilizacao"), 0);
}

TEST_P(ErroTest, AFailingRecordingLeavesBeforeTheCleanUp) {
    Exec(
        "insert into ornix_fis.inconsistencia_contabilizacao (codigo_empresa, chave) "
        "values (1, 'anterior')");
    // Dropping the pending table makes the recording step fail. The earlier row then still being
    // there shows that the clean-up was never reached.
    Exec("drop table ornix_fis.inconsistencia_contabil_pendente");
    EXPECT_ANY_THROW(erro.Translate(nullptr, std::runtime_error("CTB_ONLINE")));
    EXPECT_EQ(Count("ornix_fis.inconsistencia_contabilizacao"), 1);
}

PA_BOTH_BACKENDS(ErroTest);

}  // namespace
}  // namespace pa::dialogs
