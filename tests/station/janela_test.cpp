// The station window on a demo ERP: lines, start panel, grid, legend and log.
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "db/query.h"
#include "db/transaction.h"
#include "dialogs/language.h"
#include "grabs.h"
#include "janela_fixture.h"
#include "station/abrir_estacao.h"
#include "station/grade_producao.h"
#include "station/thread_leitura.h"

namespace pa::test {
namespace {

using pa::station::F_ProducaoAutomatizada;
using pa::station::ModeloGradeProducao;
using pa::station::TF_ProducaoAutomatizada;

// The window tests, each run once per database backend by PA_BOTH_BACKENDS at the end of the file;
// GetParam() yields the db::BackendKind of the run.
class Janela : public JanelaTest {};

// Before a line is picked the window is inert: grey disabled start panel, waiting status, empty
// grid, idle TimerThread, and F10 does nothing; picking a line is what turns the panel green and
// enabled.
TEST_P(Janela, ShownWithNoLineIsGreyUntilALineIsPicked) {
    Mostrar();
    // No line is preselected, so the combo sits at index -1 with empty text.
    EXPECT_EQ(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->currentIndex(), -1);
    EXPECT_EQ(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->currentText(), "");
    // The lines by description, the pseudo-line among them.
    QStringList linhas;
    // The items are collected in combo order, so the comparison below also checks the order: the
    // three lines by description, then the pseudo-line TODAS.
    for (int i = 0; i < Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->count(); ++i)
        linhas << Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->itemText(i);
    EXPECT_EQ(linhas, QStringList({kLinha1, QString::fromUtf8(kLinha2), QString::fromUtf8(kLinha3),
                                   "TODAS"}));
    EXPECT_EQ(Painel(), TF_ProducaoAutomatizada::kCorCinza);
    EXPECT_FALSE(Controle<QFrame>(janela_.get(), "pnInicio")->isEnabled());
    EXPECT_EQ(Status(), "Aguardando iniciar o processo...");
    // The workstation shown comes from the fixture's nomeTerminal, which returns estacao_.
    EXPECT_EQ(Controle<QLineEdit>(janela_.get(), "edtestacao")->text(), "ESTACAO01");
    EXPECT_EQ(Grade()->rowCount(), 0);
    EXPECT_FALSE(Controle<QTimer>(janela_.get(), "TimerThread")->isActive());
    // The first line by description is a Torfresma line: the serial caption.
    EXPECT_EQ(janela_->windowTitle(),
              QString::fromUtf8("Produção Automática - Conexão Balança/Leitor Serial"));

    // With no line there is nothing to start: the window is not running and fabricaCiclo was never
    // called, since registro_->criados counts the cycles it made.
    F10();  // nothing to start
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(registro_->criados, 0);

    Selecionar(kLinha1);
    EXPECT_EQ(Painel(), TF_ProducaoAutomatizada::kCorVerde);
    EXPECT_TRUE(Controle<QFrame>(janela_.get(), "pnInicio")->isEnabled());
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Iniciar");
    // The grab name carries the backend, so the sqlite and postgres runs each keep their own
    // image.
    SaveGrab(janela_.get(),
             QString("estacao_parada_%1")
                 .arg(GetParam() == db::BackendKind::Sqlite ? "sqlite" : "postgres"));
}

TEST_P(Janela, CaptionFollowsTheFirstLineByDescription) {
    db::Query q(db::kDataBase,
                "UPDATE ornix_pcp.linha_producao SET fornecedor_esteira_automat = 'Asuan', "
                "descricao = 'A - Asuan' WHERE id_linha_producao = 2");
    q.execSQL();
    Mostrar();
    EXPECT_EQ(janela_->windowTitle(), QString::fromUtf8("Produção Automática - Asuan"));
    Selecionar(kLinha1);  // picking another line does not change it
    EXPECT_EQ(janela_->windowTitle(), QString::fromUtf8("Produção Automática - Asuan"));
}

TEST_P(Janela, WithoutWorkstationOrPermittedLineTheStationCannotStart) {
    // nomeTerminal returns estacao_ as it is when called, so clearing it before the window is
    // shown leaves the station without a workstation; the panel then stays grey even with a line
    // picked.
    estacao_.clear();
    Mostrar();
    Selecionar(kLinha1);
    EXPECT_EQ(Painel(), TF_ProducaoAutomatizada::kCorCinza);
    F10();
    EXPECT_FALSE(janela_->Executando());

    // A user without permitted lines sees only the pseudo-line.
    janela_.reset();
    // The old window is destroyed before the permissions are deleted; the new one from NovaJanela
    // is built and shown afterwards, with the workstation restored so only the missing permissions
    // matter.
    db::Query q(db::kDataBase, "DELETE FROM ornix_pcp.usuario_linha_producao");
    q.execSQL();
    estacao_ = "ESTACAO01";
    NovaJanela();
    Mostrar();
    EXPECT_EQ(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->count(), 1);
    EXPECT_EQ(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->itemText(0), "TODAS");
}

TEST_P(Janela, F10StartsAndStopsAndTheRunningWindowCannotClose) {
    Mostrar();
    Selecionar(kLinha2);
    F10();
    ASSERT_TRUE(janela_->Executando());
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Parar");
    EXPECT_EQ(Painel(), TF_ProducaoAutomatizada::kCorExecutando);
    EXPECT_FALSE(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->isEnabled());
    EXPECT_FALSE(Controle<QDateEdit>(janela_.get(), "cxDateEdit1")->isEnabled());
    EXPECT_TRUE(Controle<QTimer>(janela_.get(), "TimerThread")->isActive());
    EXPECT_EQ(Controle<QTimer>(janela_.get(), "TimerThread")->interval(),
              TF_ProducaoAutomatizada::kIntervaloReinicioMs);
    EXPECT_FALSE(janela_->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
    // The thread runs its loop and reports through the status line.
    ASSERT_TRUE(
        Ate([&] { return Status() == QString::fromUtf8("ERP Disponível - Aguardando..."); }));
    // The status text is black while running and turns red with "Parado" once stopped.
    EXPECT_EQ(Controle<QLineEdit>(janela_.get(), "edtprogresso")->palette().color(QPalette::Text),
              QColor(Qt::black));
    EXPECT_TRUE(janela_->ThreadLeitura()->isRunning());
    EXPECT_EQ(janela_->ThreadLeitura()->vEsteira, production::FornecedorEsteira::Serial);
    SaveGrab(janela_.get(), "estacao_executando");

    // While running, close() is refused, and Escape on the grid does not hide the window either.
    EXPECT_FALSE(janela_->close());
    QTest::keyClick(Controle<QTableView>(janela_.get(), "cxGrid1"), Qt::Key_Escape);
    EXPECT_TRUE(janela_->isVisible());

    F10();
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(Status(), "Parado");
    EXPECT_EQ(Controle<QLineEdit>(janela_.get(), "edtprogresso")->palette().color(QPalette::Text),
              QColor(Qt::red));
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Iniciar");
    EXPECT_EQ(Painel(), TF_ProducaoAutomatizada::kCorVerde);
    EXPECT_TRUE(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->isEnabled());
    EXPECT_TRUE(Controle<QDateEdit>(janela_.get(), "cxDateEdit1")->isEnabled());
    EXPECT_FALSE(Controle<QTimer>(janela_.get(), "TimerThread")->isActive());
    EXPECT_TRUE(janela_->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
    // The reading thread goes away asynchronously after the stop, hence the wait before checking
    // that the test cycle logged its disconnect.
    ASSERT_TRUE(Ate([&] { return janela_->ThreadLeitura() == nullptr; }));
    EXPECT_TRUE(registro_->houve("desconectar 1"));
    // Once stopped, the window closes normally.
    EXPECT_TRUE(janela_->close());
}

// Inserts one station log row.
void Registro(int id, int linha, const Value& preEtiqueta, const Value& lote, const char* mensagem,
              int diasAtras = 0, int origem = 1) {
    // SYSDATE - :dias dates the row that many days back; every row gets PCP table 101, which the
    // grid shows when the record has no entry lot.
    db::Query q(db::kDataBase,
                "INSERT INTO ornix_pcp.producao_automatica (id_producao_automatica, "
                "id_linha_producao, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, "
                "data_criacao, mensagem_erro, origem_automatica) VALUES (:id, :linha, :pre, "
                ":lote, 101, SYSDATE - :dias, :msg, :origem)");
    q.param("id").setAsInteger(id);
    q.param("linha").setAsInteger(linha);
    // The parameter type is given explicitly, so the same call takes either a number or
    // Value::null() for the pre-label and the entry lot.
    q.param("pre").setValue(db::ParamType::Float, preEtiqueta);
    q.param("lote").setValue(db::ParamType::Float, lote);
    q.param("dias").setAsInteger(diasAtras);
    q.param("msg").setAsString(mensagem);
    q.param("origem").setAsInteger(origem);
    q.execSQL();
}

TEST_P(Janela, RefreshListsTheDaysRecordsNewestFirstColouredByCode) {
    // Entry lot 1, linked to record 1 below: net 18, tare 0.85, 4 pieces, table 102, box 00000001.
    db::Query lote(db::kDataBase,
                   "INSERT INTO ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, "
                   "tara_total, quantidade, id_tabela_pcp) VALUES (1, '00000001', 18, 0.85, 4, "
                   "102)");
    lote.execSQL();
    Registro(1, 1, 1234501.0, 1.0, "Gerado Lote Entrada");
    Registro(2, 1, 1234502.0, Value::null(), "ERROR_0005: Código com etiqueta de caixa gerada");
    Registro(3, 2, 2234501.0, Value::null(), "ERROR_0014: Linha de produção não está ativa");
    Registro(4, 1, 999.0, Value::null(), "ERROR_9999: Erro geral");
    Registro(5, 1, 1234503.0, Value::null(), "ERROR_0001: de ontem", 1);
    Registro(6, 1, 1234503.0, Value::null(), "ERROR_ABCD: sem código");
    Registro(7, 1, 1234504.0, Value::null(), "ERROR_0001: manual", 0, 0);

    Mostrar();
    Selecionar(kLinha1);
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    const auto* m = Grade();
    auto coluna = [&](int c) {
        QStringList v;
        for (int r = 0; r < m->rowCount(); ++r)
            v << m->index(r, c).data().toString();
        return v;
    };
    auto fundo = [&](int r) { return m->index(r, 3).data(Qt::BackgroundRole); };
    // Newest first by id: record 6 (1234503), 4 (999), 2 (1234502), 1 (1234501).
    EXPECT_EQ(coluna(1), QStringList({"1234503", "999", "1234502", "1234501"}));
    // Record 6's ERROR_ABCD has no numeric code and record 1 is no error, so neither row gets a
    // background; ERROR_9999 and ERROR_0005 take their colours.
    EXPECT_EQ(fundo(0), QVariant());
    EXPECT_EQ(fundo(1).value<QColor>(), pa::station::kCorErro9999);
    EXPECT_EQ(fundo(2).value<QColor>(), pa::station::kCorErro0005);
    EXPECT_EQ(fundo(3), QVariant());
    // The boxed record: gross = net + the lot's tare (the product has no production tare).
    EXPECT_EQ(m->index(3, 4).data().toString(), "18,850");
    EXPECT_EQ(m->index(3, 5).data().toString(), "0,850");
    EXPECT_EQ(m->index(3, 6).data().toString(), "18,000");
    EXPECT_EQ(m->index(3, 7).data().toString(), "4");
    // The lot's table 102 is shown in place of the log's 101.
    EXPECT_EQ(m->index(3, 8).data().toString(), "102");
    EXPECT_EQ(m->index(3, 9).data().toString(), "00000001");
    EXPECT_EQ(m->index(3, 3).data().toString(), QString::fromUtf8("Contra filé resfriado"));
    // Without an entry lot: the pre-label's net weight and the log's order.
    EXPECT_EQ(m->index(2, 4).data().toString(), "");
    EXPECT_EQ(m->index(2, 6).data().toString(), "18,000");
    EXPECT_EQ(m->index(2, 8).data().toString(), "101");
    // The date column starts with the day chosen in cxDateEdit1.
    EXPECT_TRUE(m->index(0, 0).data().toString().startsWith(
        Controle<QDateEdit>(janela_.get(), "cxDateEdit1")->date().toString("dd/MM/yyyy")));
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Peso Bruto");

    Selecionar("TODAS");
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    EXPECT_EQ(coluna(1), QStringList({"1234503", "999", "2234501", "1234502", "1234501"}));
    EXPECT_EQ(fundo(2).value<QColor>(), pa::station::kCorErro9999);
    SaveGrab(janela_.get(), "estacao_grade");
}

// The thread's scheduled refreshes insert only the records newer than those shown, in one
// insertion, without touching rows already read; only the operator's button or a change of line
// reloads the grid.
TEST_P(Janela, TheThreadsRefreshesBringInOnlyTheNewRecordsInOneGo) {
    Registro(1, 1, 999.0, Value::null(), "ERROR_0004: primeira");
    Mostrar();
    Selecionar(kLinha1);
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    const auto* m = Grade();
    ASSERT_EQ(m->rowCount(), 1);
    int recarregadas = 0, insercoes = 0;
    // Counting the two signals tells a whole reload (modelReset) apart from new rows put in
    // (rowsInserted).
    QObject::connect(m, &QAbstractItemModel::modelReset, [&] { ++recarregadas; });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, [&] { ++insercoes; });
    auto mensagens = [&] {
        QStringList v;
        for (int r = 0; r < m->rowCount(); ++r)
            v << m->index(r, ModeloGradeProducao::kColunaMensagem).data().toString();
        return v;
    };

    // A record already shown changes; then five boxes, each followed by the thread's refresh.
    db::Query muda(db::kDataBase,
                   "UPDATE ornix_pcp.producao_automatica SET mensagem_erro = 'ERROR_0004: mudou' "
                   "WHERE id_producao_automatica = 1");
    muda.execSQL();
    for (int id = 2; id <= 6; ++id)
        Registro(id, 1, 999.0, Value::null(), ("ERROR_0004: caixa " + std::to_string(id)).c_str());
    Registro(7, 2, 999.0, Value::null(), "ERROR_0004: outra linha");
    // Five requests in a row, expected to end in a single read of the new rows.
    for (int i = 0; i < 5; ++i)
        janela_->AgendarAtualizacaoGrade();
    ASSERT_TRUE(Ate([&] { return m->rowCount() > 1; }));
    // Waiting two refresh intervals gives any further refresh the five requests could have caused
    // time to run before the signals are counted.
    QTest::qWait(2 * TF_ProducaoAutomatizada::kIntervaloGradeMs);
    // One read of the new records, put on top; the rows shown stay as they were read.
    EXPECT_EQ(insercoes, 1);
    EXPECT_EQ(recarregadas, 0);
    // Record 1 still shows its old message: rows already read are not reread by the thread.
    EXPECT_EQ(mensagens(),
              QStringList({"ERROR_0004: caixa 6", "ERROR_0004: caixa 5", "ERROR_0004: caixa 4",
                           "ERROR_0004: caixa 3", "ERROR_0004: caixa 2", "ERROR_0004: primeira"}));

    // The operator's refresh reopens the whole day.
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    // The operator's refresh resets the model and so shows record 1's new message, on the last row
    // as the oldest.
    EXPECT_EQ(recarregadas, 1);
    EXPECT_EQ(mensagens().back(), "ERROR_0004: mudou");

    // Another line (or date) chosen: the thread's next refresh reopens the grid whole.
    Selecionar("TODAS");
    // The line changed since the last read, so this refresh reloads instead of inserting.
    janela_->AgendarAtualizacaoGrade();
    ASSERT_TRUE(Ate([&] { return recarregadas == 2; }));
    EXPECT_EQ(m->rowCount(), 7);
    EXPECT_EQ(mensagens().front(), "ERROR_0004: outra linha");
}

// The day's figures under the grid follow the grid's refreshes: the operator's reads the day, the
// thread's add the new records, another line starts over.
TEST_P(Janela, TheDaysFiguresUnderTheGridFollowItsRefreshes) {
    // Three entry lots of 18.5 kg each, one for each record that names a lot today.
    db::Query lote(db::kDataBase,
                   "INSERT INTO ornix_pcp.lote_entrada (id_lote_entrada, peso) VALUES (:id, 18.5)");
    for (int id : {1, 2, 3}) {
        lote.param("id").setAsInteger(id);
        lote.execSQL();
    }
    Registro(1, 1, Value::null(), Value(1), "Gerado Lote Entrada");
    Registro(2, 1, Value::null(), Value::null(), "ERROR_0005: Caixa já utilizada");
    Registro(3, 2, Value::null(), Value(2), "Gerado Lote Entrada");
    // Yesterday's record names lot 9, which does not exist; being outside the day, it counts
    // nowhere.
    Registro(4, 1, Value::null(), Value(9), "Gerado Lote Entrada", 1);  // yesterday
    Mostrar();
    const auto* figuras = Controle<QLabel>(janela_.get(), "pnFigurasDia");
    EXPECT_EQ(figuras->text(), "");  // nothing read before the first refresh
    Selecionar(kLinha1);
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    const QString agora = figuras->text();
    EXPECT_TRUE(
        agora.startsWith("Caixas gravadas: 1    Quilos: 18,500    Recusadas: 1 "
                         "(ERROR_0005: 1)    Caixas/min (10 min): 0,1    Última caixa: "))
        << agora.toStdString();

    Registro(5, 1, Value::null(), Value(3), "Gerado Lote Entrada");
    Registro(6, 1, Value::null(), Value::null(), "ERROR_0003: Peso fora do range");
    // The thread's refreshes add records 5 and 6 to the figures already read.
    for (int i = 0; i < 3; ++i)
        janela_->AgendarAtualizacaoGrade();
    ASSERT_TRUE(Ate([&] { return figuras->text().startsWith("Caixas gravadas: 2"); }))
        << figuras->text().toStdString();
    // Two boxes, 2 × 18.5 = 37.0 kg, refusals listed by code, and 2 boxes in 10 minutes gives 0,2.
    EXPECT_TRUE(figuras->text().startsWith(
        "Caixas gravadas: 2    Quilos: 37,000    Recusadas: 2 (ERROR_0003: 1, ERROR_0005: 1)    "
        "Caixas/min (10 min): 0,2"))
        << figuras->text().toStdString();
    SaveGrab(janela_.get(), "estacao_figuras_dia");

    Selecionar("TODAS");
    janela_->AgendarAtualizacaoGrade();
    ASSERT_TRUE(Ate([&] { return figuras->text().startsWith("Caixas gravadas: 3"); }))
        << figuras->text().toStdString();
    EXPECT_TRUE(figuras->text().contains("Quilos: 55,500")) << figuras->text().toStdString();

    // The figures shown follow the session's language at once.
    pa::dialogs::SelecionarIdioma(pa::dialogs::IdiomaIngles);
    // processEvents lets the language change reach the label before it is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(figuras->text().startsWith("Boxes recorded: 3    Kilograms: 55,500    Refused: 2"))
        << figuras->text().toStdString();
    pa::dialogs::SelecionarIdioma(pa::dialogs::IdiomaPortugues);
    QCoreApplication::processEvents();
    EXPECT_TRUE(figuras->text().startsWith("Caixas gravadas: 3")) << figuras->text().toStdString();
}

// Records first..last of line 1, one transaction.
void Registros(int primeiro, int ultimo) {
    // The rows commit together, so a refresh sees the whole batch or none of it.
    db::Transaction t;
    for (int id = primeiro; id <= ultimo; ++id)
        Registro(id, 1, 999.0, Value::null(), ("ERROR_0004: caixa " + std::to_string(id)).c_str());
    t.commit();
}

// The grid reads kLinhasPagina rows at a time, newest first, loads older pages as it is scrolled
// down, and after the thread's refreshes keeps at most kLinhasRetidas rows.
TEST_P(Janela, TheGridReadsTheDayAPageAtATimeAndHoldsAFewPagesHoweverLongTheDay) {
    constexpr int kPagina = TF_ProducaoAutomatizada::kLinhasPagina;
    constexpr int kRetidas = TF_ProducaoAutomatizada::kLinhasRetidas;
    // Two full pages and 20 more, so the day needs three reads to be shown whole.
    Registros(1, 2 * kPagina + 20);
    Mostrar();
    Selecionar(kLinha1);
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    auto* grade = Controle<QTableView>(janela_.get(), "cxGrid1");
    const auto* m = Grade();
    auto id = [&](int r) {
        // The record id comes back as a double from the row's value and is cast to compare with
        // ids.
        return static_cast<int64_t>(m->value(r, "id_producao_automatica").asDouble());
    };
    // Each row once, newest first, with no record of the line left out from `ate` down.
    auto emOrdemDesde = [&](int64_t ate) {
        // Row r must be record ate - r: descending by one with no gap and no repeat, e.g. with ate
        // = 50, rows 0, 1 and 2 hold 50, 49 and 48.
        for (int r = 0; r < m->rowCount(); ++r)
            if (id(r) != ate - r)
                return ::testing::AssertionFailure() << "row " << r << " is record " << id(r);
        return ::testing::AssertionSuccess();
    };
    auto rolarAteOFim = [&] {
        // Scrolls to the bottom until a pass adds no rows; antes starts at -1 so the first pass
        // always runs.
        for (int antes = -1; antes != m->rowCount();) {
            antes = m->rowCount();
            grade->scrollToBottom();
            QCoreApplication::processEvents();
        }
    };
    // The first read brings one page only: records 2·kLinhasPagina+20 down to kLinhasPagina+21.
    ASSERT_EQ(m->rowCount(), kPagina);
    EXPECT_TRUE(emOrdemDesde(2 * kPagina + 20));
    // Scrolling down reads the older pages until the day's first record.
    rolarAteOFim();
    EXPECT_EQ(m->rowCount(), 2 * kPagina + 20);
    EXPECT_TRUE(emOrdemDesde(2 * kPagina + 20));

    // The day goes on while the operator looks at the newest rows: the grid keeps the newest
    // pages only, the older ones come back when scrolled to.
    grade->scrollToTop();
    int ultimo = 2 * kPagina + 20;
    // Three batches of half a page each while the grid is at the top; after each refresh the
    // newest record is on the first row and the grid holds no more than kLinhasRetidas rows.
    for (int lote = 0; lote < 3; ++lote) {
        Registros(ultimo + 1, ultimo + kPagina / 2);
        ultimo += kPagina / 2;
        janela_->AgendarAtualizacaoGrade();
        ASSERT_TRUE(Ate([&] { return id(0) == ultimo; }));
        EXPECT_LE(m->rowCount(), kRetidas);
        EXPECT_TRUE(emOrdemDesde(ultimo));
    }
    // The rows dropped while at the top are read back when scrolled to, so the whole day is
    // present again, in order.
    rolarAteOFim();
    EXPECT_EQ(m->rowCount(), ultimo);
    EXPECT_TRUE(emOrdemDesde(ultimo));

    // More than a page between two refreshes: the newest page, and nothing missing below it.
    grade->scrollToTop();
    Registros(ultimo + 1, ultimo + kPagina + 5);
    ultimo += kPagina + 5;
    janela_->AgendarAtualizacaoGrade();
    ASSERT_TRUE(Ate([&] { return id(0) == ultimo; }));
    // A gap of more than a page is not inserted: the grid restarts at the newest page alone, and
    // scrolling down reads the rest without a hole.
    EXPECT_EQ(m->rowCount(), kPagina);
    rolarAteOFim();
    EXPECT_EQ(m->rowCount(), ultimo);
    EXPECT_TRUE(emOrdemDesde(ultimo));
}

TEST_P(Janela, RowsInViewGrowWithTheirMessage) {
    // A short message and an 80-word one, the long one newest so it lands on row 0.
    Registro(1, 1, 999.0, Value::null(), "ERROR_0004: curta");
    std::string longa = "ERROR_0004:";
    for (int i = 0; i < 80; ++i)
        longa += " palavra";
    Registro(2, 1, 999.0, Value::null(), longa.c_str());
    Mostrar();
    Selecionar(kLinha1);
    Controle<QToolButton>(janela_.get(), "btnatualizar")->click();
    // The long message (newest, first row) wraps onto more lines than the short one.
    ASSERT_TRUE(Ate([&] {
        // Row heights follow the wrapped message, so the long message's row ends up taller than
        // the short one's.
        return Controle<QTableView>(janela_.get(), "cxGrid1")->rowHeight(0) >
               Controle<QTableView>(janela_.get(), "cxGrid1")->rowHeight(1);
    }));
}

TEST_P(Janela, TheMonitorLogKeepsTheNewestLinesOnly) {
    Mostrar();
    // With n = kLinhasMonitor, writing n + 10 lines drops the oldest ten, so the first kept is
    // "linha 11" and the last "linha n+10".
    const int n = TF_ProducaoAutomatizada::kLinhasMonitor;
    for (int i = 1; i <= n + 10; ++i)
        janela_->Monitoragem(QString("linha %1").arg(i));
    const QStringList linhas =
        Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText().split('\n');
    ASSERT_EQ(linhas.size(), n);
    EXPECT_TRUE(linhas.front().endsWith(": linha 11"));
    EXPECT_TRUE(linhas.back().endsWith(QString(": linha %1").arg(n + 10)));
    // Shown again, the cleared log keeps the same bound.
    Controle<QCheckBox>(janela_.get(), "cbMonitorar")->click();
    Controle<QCheckBox>(janela_.get(), "cbMonitorar")->click();
    for (int i = 1; i <= n + 1; ++i)
        janela_->Monitoragem("de novo");
    // After the clearing, n + 1 lines still leave n blocks.
    EXPECT_EQ(Controle<QTextEdit>(janela_.get(), "mmMonitorar")->document()->blockCount(), n);
}

TEST_P(Janela, MonitorarHidesTheLogAndClearsItWhenShownAgain) {
    Mostrar();
    // Monitorar starts checked, so the log panel is visible from the start.
    ASSERT_TRUE(Controle<QCheckBox>(janela_.get(), "cbMonitorar")->isChecked());
    EXPECT_TRUE(Controle<QFrame>(janela_.get(), "pnlLog")->isVisible());
    janela_->Monitoragem("primeira");
    const QString linha = Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText();
    // Each log line is the date and time as dd/MM/yyyy hh:mm:ss, a colon and the text.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: primeira$")
                    .match(linha)
                    .hasMatch())
        << linha.toStdString();

    Controle<QCheckBox>(janela_.get(), "cbMonitorar")->click();
    EXPECT_FALSE(Controle<QFrame>(janela_.get(), "pnlLog")->isVisible());
    janela_->Monitoragem("escondida");  // the log keeps receiving lines while hidden
    EXPECT_TRUE(
        Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText().endsWith("escondida"));

    Controle<QCheckBox>(janela_.get(), "cbMonitorar")->click();
    EXPECT_TRUE(Controle<QFrame>(janela_.get(), "pnlLog")->isVisible());
    // Showing the log again clears it, the hidden line included.
    EXPECT_EQ(Controle<QTextEdit>(janela_.get(), "mmMonitorar")->toPlainText(), "");
}

TEST_P(Janela, ErrorTablePreviewOpensModally) {
    Mostrar();
    bool aberta = false;
    // The handler closes the preview as soon as it opens, so the modal loop ends and the click
    // returns with aberta set.
    WhenModalOpens([&](QWidget* preview) {
        aberta = true;
        SaveGrab(preview, "tabela_erros_preview");
        preview->close();
    });
    Controle<QToolButton>(janela_.get(), "btnTabelaErros")->click();
    EXPECT_TRUE(aberta);
    EXPECT_EQ(Controle<QToolButton>(janela_.get(), "btnTabelaErros")->toolTip(),
              "Tabela de Erros PLC/ERP");
    EXPECT_EQ(Controle<QToolButton>(janela_.get(), "btnatualizar")->toolTip(),
              QString::fromUtf8("Atualiza Informações"));
}

TEST_P(Janela, FollowsTheLanguageOfTheSession) {
    Mostrar();
    // processEvents after each change lets the window retranslate before its texts are read.
    pa::dialogs::SelecionarIdioma(pa::dialogs::IdiomaIngles);
    QCoreApplication::processEvents();
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Start");
    EXPECT_EQ(Controle<QLabel>(janela_.get(), "Label1")->text(), "Production Line");
    EXPECT_EQ(Grade()->headerData(4, Qt::Horizontal).toString(), "Gross Weight");
    pa::dialogs::SelecionarIdioma(pa::dialogs::IdiomaEspanhol);
    QCoreApplication::processEvents();
    EXPECT_EQ(Controle<QLabel>(janela_.get(), "Label1")->text(),
              QString::fromUtf8("Línea de Producción"));
    // Ends in Portuguese, the language the other tests' expected texts are in.
    pa::dialogs::SelecionarIdioma(pa::dialogs::IdiomaPortugues);
    QCoreApplication::processEvents();
    EXPECT_EQ(Controle<QPushButton>(janela_.get(), "btnInicio")->text(), "Iniciar");
}

TEST_P(Janela, OpeningNonModalOrModalPointsTheVariableAtTheWindow) {
    // The fixture's window is dropped so the only window is the one AbrirProducaoAutomatizada
    // opens.
    janela_.reset();
    pa::station::AbrirProducaoAutomatizada(false);
    // A QPointer follows the window, so its deletion can be checked without touching a freed
    // object.
    QPointer<TF_ProducaoAutomatizada> aberta = F_ProducaoAutomatizada;
    ASSERT_TRUE(aberta);
    EXPECT_TRUE(aberta->isVisible());
    EXPECT_FALSE(aberta->isModal());
    aberta->close();
    // The closed window is deleted through a deferred delete; flushing those events lets both the
    // QPointer and F_ProducaoAutomatizada become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberta.isNull());
    EXPECT_EQ(F_ProducaoAutomatizada, nullptr);

    bool modal = false;
    // Inside the modal loop F_ProducaoAutomatizada already points at the window shown; after it
    // closes, the variable is null again.
    WhenModalOpens([&](QWidget* w) {
        modal = w == F_ProducaoAutomatizada;
        w->close();
    });
    pa::station::AbrirProducaoAutomatizada(true);  // the clocks agree here
    EXPECT_TRUE(modal);
    EXPECT_EQ(F_ProducaoAutomatizada, nullptr);
}

// Instantiates every Janela test for each database backend.
PA_BOTH_BACKENDS(Janela);

}  // namespace
}  // namespace pa::test
