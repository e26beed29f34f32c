/*
 * Builds the demo's simulated surroundings on a freshly seeded SQLite ERP and reports on the run.
 * The constructor points the database at a simulated label printer and an optional private CUPS
 * queue for error labels. It also points it at an Asuan OPC UA controller, or reserves a port for
 * a Torfresma controller, then tops up the line's pre-labels and loads them as box records.
 * Iniciar, called once the station runs, sends those records and posts the caller's callback to
 * the event loop after the last reply. ImprimirResumo then counts what the database and printer
 * received.
 */
#include "tools/host/demonstracao.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "tools/host/opcoes.h"
#include "tools/sim/asuan_simulator.h"
#include "tools/sim/free_port.h"
#include "tools/sim/printer_simulator.h"
#include "tools/sim/reading_record.h"
#include "tools/sim/sim_cli.h"
#include "tools/sim/torfresma_simulator.h"

namespace {

// The workstation whose peripherals the demo seed sets up.
constexpr const char* kEstacaoDemo = "ESTACAO01";

void imprimir(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

// Runs `sql` on the demo's database; rows go to `linha`.
bool consultar(sqlite3* db, const std::string& sql,
               const std::function<void(sqlite3_stmt*)>& linha = {}) {
    // Returns true only when the steps reach SQLITE_DONE; a prepare failure prints SQLite's
    // message first. Updates and inserts pass no row callback.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (linha)
            linha(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

int contar(sqlite3* db, const std::string& sql) {
    // Keeps the last row's first column; it stays 0 when the query yields no row or fails.
    int n = 0;
    consultar(db, sql, [&](sqlite3_stmt* st) { n = sqlite3_column_int(st, 0); });
    return n;
}

QString scriptFila() {
    return QString::fromStdString(
        (PastaDoPrograma() / PA_DATA_FROM_HOST / "test-cups").lexically_normal().string());
}

}  // namespace

FilaEtiquetasErro::FilaEtiquetasErro(const std::filesystem::path& pasta) : pasta_(pasta) {
    // The script gets the folder and a free loopback port, and must exit normally with status 0
    // within 30 seconds; otherwise the constructor throws.
    const int porta = pa::sim::FreeLoopbackPort();
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(scriptFila(),
                 {"start", QString::fromStdString(pasta_.string()), QString::number(porta)});
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0)
        throw std::runtime_error("a fila de impressão das etiquetas de erro não iniciou");
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(porta)).c_str(), 1);
}

FilaEtiquetasErro::~FilaEtiquetasErro() {
    // QProcess::execute waits for the stop script to finish before the object goes.
    QProcess::execute(scriptFila(), {"stop", QString::fromStdString(pasta_.string())});
}

Demonstracao::Demonstracao(sqlite3* db, const std::filesystem::path& pasta,
                           OpcoesDemonstracao opcoes)
    : db_(db), pasta_(pasta), opcoes_(opcoes), linha_(opcoes.asuan ? kLinhaAsuan : kLinha) {
    const auto pastaEtiquetas = pasta_ / "etiquetas";
    std::filesystem::create_directories(pastaEtiquetas);
    // Labels the simulator receives land in the etiquetas folder, and its port is written into
    // every parametro_balanca row as the first printer's address.
    impressora_ = std::make_unique<pa::sim::PrinterSimulator>(pastaEtiquetas, 0);
    consultar(db_, "update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
                       std::to_string(impressora_->port()) + "'");
    // Error labels go to the workstation's default print queue: the demo's own, never the
    // machine's. Without one they stay off.
    try {
        filaErros_ = std::make_unique<FilaEtiquetasErro>(pasta_ / "fila");
        imprimir(QString::fromStdString("etiquetas de erro em " + filaErros_->arquivo().string()));
    } catch (const std::exception& e) {
        imprimir(QString(e.what()) + "; a demonstração segue sem etiquetas de erro");
        // Turning off imprime_etiqueta_erro on every line keeps the station from printing error
        // labels when no queue exists.
        consultar(db_, "update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0");
    }
    ::setenv("ClientName", kEstacaoDemo, 0);
    if (opcoes_.asuan) {
        // The controller's OPC UA server listens before the station connects to it.
        pa::sim::AsuanConfig config;
        config.port = 0;
        config.pauseMs = opcoes_.intervaloMs;
        asuan_ = std::make_unique<pa::sim::AsuanSimulator>(config);
        // The simulator's endpoint replaces plc_tag_server, so the station connects to it.
        consultar(db_, "update ornix_pcp.parametro_balanca set plc_tag_server = '" +
                           asuan_->endpoint() + "'");
        imprimir(QString::fromStdString("controlador Asuan em " + asuan_->endpoint()));
    } else {
        // Only the port is fixed now and handed over through PA_CONVEYOR_TORFRESMA_PORT; the
        // Torfresma simulator is built on it later, in Iniciar.
        porta_ = pa::sim::FreeLoopbackPort();
        ::setenv("PA_CONVEYOR_TORFRESMA_PORT", std::to_string(porta_).c_str(), 1);
    }
    PrepararCaixas(opcoes_.caixas);
}

Demonstracao::~Demonstracao() = default;

// The boxes of the run: the demo line's pending pre-labels, with new ones of the line's first
// order item when the seed has fewer than `caixas`.
void Demonstracao::PrepararCaixas(int caixas) {
    if (caixas <= 0)
        return;
    const int existentes =
        contar(db_, "select count(*) from ornix_pcp.pre_etiqueta where id_linha_producao = " +
                        std::to_string(linha_));
    // The first order item of each demo line: order, item.
    const char* const item = linha_ == kLinhaAsuan ? "301, 3011" : "101, 1011";
    for (int i = existentes; i < caixas; ++i)
        consultar(db_,
                  "insert into ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
                  " sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, quantidade,"
                  " peso_liquido, amostra, data_criacao, usuario_criacao)"
                  " values (" +
                      std::to_string(linha_ * 1000000 + 235000 + i) + ", " +
                      std::to_string(linha_) + ", 1001, " + item +
                      ", 1, 18.000, 'N', sysdate(), 'ORNIX')");
    pa::sim::BoxSource origem;
    origem.sqliteFolder = pasta_.string();
    origem.filter.line = linha_;
    // Records are read back for this line in the controller's own format and cut to `caixas`, so a
    // seed with more pre-labels still sends no more than asked.
    registros_ = pa::sim::LoadTexts(
        origem, linha_ == kLinhaAsuan ? &pa::sim::AsuanRecord : &pa::sim::TorfresmaRecord);
    if (registros_.size() > static_cast<size_t>(caixas))
        registros_.resize(static_cast<size_t>(caixas));
}

void Demonstracao::Iniciar(const ControlesEstacao& estacao, std::function<void()> ultimaCaixa) {
    imprimir("janela: " + estacao.janela->windowTitle());
    for (int i = 0; i < estacao.linhas->count(); ++i)
        imprimir("linha disponível: " + estacao.linhas->itemText(i));
    imprimir("linha escolhida: " + estacao.linhas->currentText());
    if (auto* nome = estacao.janela->findChild<QLineEdit*>("edtestacao"))
        imprimir("estação: " + nome->text());
    if (registros_.empty()) {
        // With nothing to send, the callback is still posted to the event loop, so it runs after
        // Iniciar returns, as it would after a last reply.
        QTimer::singleShot(0, qApp, std::move(ultimaCaixa));
        return;
    }
    // The controller reports on its own thread; the end of the last box is handled here.
    auto aoFim = [ultimaCaixa = std::move(ultimaCaixa)] {
        // The controller's thread only queues ultimaCaixa onto qApp, so it runs on the GUI thread.
        QMetaObject::invokeMethod(qApp, ultimaCaixa, Qt::QueuedConnection);
    };
    if (asuan_) {
        asuan_->setOnIdle(std::move(aoFim));
        asuan_->send(registros_);
        return;
    }
    pa::sim::TorfresmaConfig config;
    config.port = porta_;
    config.pauseMs = opcoes_.intervaloMs;
    // The count sits in a shared_ptr, so every copy of this callable shares it; aoFim fires when
    // the count equals the total, once, at the last exchange.
    config.onExchange = [aoFim = std::move(aoFim), total = registros_.size(),
                         n = std::make_shared<size_t>(0)](const pa::sim::TorfresmaExchange&) {
        if (++*n == total)
            aoFim();
    };
    controlador_ = std::make_unique<pa::sim::TorfresmaSimulator>(config);
    controlador_->send(registros_);
}

void Demonstracao::ImprimirResumo() {
    // Nothing prints without a controller, as when there were no boxes, and a second call prints
    // nothing.
    if (resumoImpresso_ || (!controlador_ && !asuan_))
        return;
    resumoImpresso_ = true;
    if (asuan_) {
        imprimir(QString("caixas tomadas pela estação: %1").arg(asuan_->boxesTaken()));
    } else {
        imprimir(QString("caixas enviadas: %1").arg(controlador_->exchanges().size()));
        imprimir(
            QString("respostas: %1").arg(pa::sim::SplitReplies(controlador_->received()).size()));
    }
    const int lotes = contar(db_, "select count(*) from ornix_pcp.lote_entrada");
    imprimir(QString("lotes de entrada gravados: %1").arg(lotes));
    imprimir("registros de erro por código:");
    // Error records are grouped by the first ten characters of mensagem_erro, where the code
    // starts.
    consultar(db_,
              "select substr(mensagem_erro, 1, 10), count(*) from ornix_pcp.producao_automatica"
              " where mensagem_erro like 'ERROR_%' group by substr(mensagem_erro, 1, 10)"
              " order by 1",
              [](sqlite3_stmt* st) {
                  imprimir(QString("  %1: %2")
                               .arg(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                               .arg(sqlite3_column_int(st, 1)));
              });
    // Each recorded box's label left the station before its reply, but on a loaded machine the
    // printer may not have read the last ones yet: the count waits for them, and a label that
    // never comes (a box whose label failed) ends the wait after a bound.
    impressora_->waitForLabels(static_cast<size_t>(lotes), std::chrono::seconds(10));
    imprimir(QString("etiquetas impressas: %1").arg(impressora_->labels().size()));
    if (figurasDia) {
        imprimir("números do dia na estação:");
        // The library's text is split into lines, blank ones dropped, and each is indented under
        // the heading.
        for (const QString& l :
             QString::fromStdString(figurasDia(linha_)).split('\n', Qt::SkipEmptyParts))
            imprimir("  " + l);
    }
}
