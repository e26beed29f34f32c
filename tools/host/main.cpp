// The host program: a Qt application that opens the ERP database, leaves its session parameters
// for the library, loads the library and calls its exports in the host's order.
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "erp/erp.h"
#include "producao_automatizada.h"
#include "tools/sim/printer_simulator.h"
#include "tools/sim/reading_record.h"
#include "tools/sim/torfresma_simulator.h"

namespace {

struct Opcoes {
    std::string sqlite, postgres, biblioteca = PA_LIBRARY_PATH;
    std::string idioma = "1", empresa = "1";
    bool demo = false, modal = true, headless = false;
    int caixas = 0;  // --boxes: how many boxes the demo's controller sends
};

void uso() {
    std::fprintf(stderr,
                 "uso: station_host (--sqlite PASTA | --postgres CONNINFO | --demo) [--idioma N]\n"
                 "                   [--empresa N] [--nao-modal] [--headless] [--boxes N]\n"
                 "                   [--biblioteca ARQUIVO]\n");
}

bool lerOpcoes(int argc, char** argv, Opcoes& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto valor = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--sqlite")
            o.sqlite = valor();
        else if (a == "--postgres")
            o.postgres = valor();
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--idioma")
            o.idioma = valor();
        else if (a == "--empresa")
            o.empresa = valor();
        else if (a == "--nao-modal")
            o.modal = false;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--biblioteca")
            o.biblioteca = valor();
        else if (a == "--boxes")
            o.caixas = std::atoi(valor().c_str());
        else
            return false;
    }
    return o.demo || !o.sqlite.empty() || !o.postgres.empty();
}

// The host's database connection, which it keeps open until after LibExit.
struct ConexaoHost {
    sqlite3* sqlite = nullptr;
    PGconn* pg = nullptr;
    ~ConexaoHost() {
        if (sqlite)
            sqlite3_close(sqlite);
        if (pg)
            PQfinish(pg);
    }
    PA_HandleBanco handle() const {
        return sqlite ? PA_HandleBanco{PA_BANCO_SQLITE, sqlite}
                      : PA_HandleBanco{PA_BANCO_POSTGRESQL, pg};
    }
    // The "*BDE*" rows the library consumes in DBSync.
    bool gravarSessao(const std::vector<std::pair<std::string, std::string>>& params) {
        const char* sql = "insert into ornix.ornix_session (name, c_value, n_value) values ";
        for (size_t i = 0; i < params.size(); ++i) {
            std::string nome = "*BDE*" + params[i].first, ordem = std::to_string(i + 1);
            if (sqlite) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(sqlite, (std::string(sql) + "(?1, ?2, ?3)").c_str(), -1, &st,
                                   nullptr);
                sqlite3_bind_text(st, 1, nome.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, params[i].second.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 3, static_cast<int>(i + 1));
                int rc = sqlite3_step(st);
                sqlite3_finalize(st);
                if (rc != SQLITE_DONE)
                    return false;
            } else {
                const char* v[] = {nome.c_str(), params[i].second.c_str(), ordem.c_str()};
                PGresult* r = PQexecParams(pg, (std::string(sql) + "($1, $2, $3::numeric)").c_str(),
                                           3, nullptr, v, nullptr, nullptr, 0);
                bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                if (!ok)
                    return false;
            }
        }
        return true;
    }
};

// The demo line (the Torfresma line of the demo seed) and its device simulators.
constexpr int kLinhaDemo = 1;

int portaLivre() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Runs `sql` on the demo's SQLite database; rows go to `linha` (columns as text).
bool consultar(sqlite3* db, const std::string& sql,
               const std::function<void(sqlite3_stmt*)>& linha = {}) {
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

std::string texto(sqlite3_stmt* st, int coluna) {
    const auto* t = sqlite3_column_text(st, coluna);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// The boxes of the demo run: the demo line's pre-labels, with new ones of the line's first order
// item when the seed has fewer than `caixas`.
std::vector<pa::sim::BoxReading> prepararCaixas(sqlite3* db, int caixas) {
    int existentes = 0;
    consultar(db,
              "select count(*) from ornix_pcp.pre_etiqueta where id_linha_producao = " +
                  std::to_string(kLinhaDemo),
              [&](sqlite3_stmt* st) { existentes = sqlite3_column_int(st, 0); });
    for (int i = existentes; i < caixas; ++i)
        consultar(db,
                  "insert into ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
                  " sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, quantidade,"
                  " peso_liquido, amostra, data_criacao, usuario_criacao)"
                  " values (" +
                      std::to_string(1235000 + i) + ", " + std::to_string(kLinhaDemo) +
                      ", 1001, 101, 1011, 1, 18.000, 'N', sysdate(), 'ORNIX')");
    std::vector<pa::sim::BoxReading> lista;
    consultar(
        db,
        "select pe.id_pre_etiqueta, p.codigo_produto, ifnull(pe.quantidade, 0),"
        " ifnull(pe.peso_liquido, 0) from ornix_pcp.pre_etiqueta pe"
        " join ornix_ven.produto p on p.sequencial_produto = pe.sequencial_produto"
        " where pe.id_linha_producao = " +
            std::to_string(kLinhaDemo) + " order by pe.id_pre_etiqueta limit " +
            std::to_string(caixas),
        [&](sqlite3_stmt* st) {
            lista.push_back({sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 0),
                             sqlite3_column_int(st, 2),
                             static_cast<int64_t>(sqlite3_column_double(st, 3) * 1000 + 0.5)});
        });
    return lista;
}

// What the demo's devices are: the controller feeding boxes and the label printer.
struct DispositivosDemo {
    std::unique_ptr<pa::sim::PrinterSimulator> impressora;
    std::unique_ptr<pa::sim::TorfresmaSimulator> controlador;
    std::vector<pa::sim::BoxReading> caixas;
    int porta = 0;
};

// How long the station runs when nobody is watching it.
constexpr int kDemonstracaoMs = 3000;

void imprimir(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

// Without a screen: picks the first line, starts the station, stops it after a while, prints what
// the window showed and closes it. The window belongs to the library; the host reaches its
// controls by their names.
// Stops the station, prints the monitor log and the run's summary, and closes the window.
void encerrarDemonstracao(QApplication& app, QPointer<QWidget> janela, QPushButton* inicio,
                          QTextEdit* monitor, sqlite3* db, DispositivosDemo* demo) {
    inicio->click();
    for (const QString& l : monitor->toPlainText().split('\n', Qt::SkipEmptyParts))
        imprimir("monitor: " + l);
    if (demo && demo->controlador) {
        const auto respostas = pa::sim::SplitReplies(demo->controlador->received());
        imprimir(QString("caixas enviadas: %1").arg(demo->controlador->exchanges().size()));
        imprimir(QString("respostas: %1").arg(respostas.size()));
        consultar(db, "select count(*) from ornix_pcp.lote_entrada", [](sqlite3_stmt* st) {
            imprimir(QString("lotes de entrada gravados: %1").arg(sqlite3_column_int(st, 0)));
        });
        imprimir("registros de erro por código:");
        consultar(db,
                  "select substr(mensagem_erro, 1, 10) codigo, count(*)"
                  "  from ornix_pcp.producao_automatica where mensagem_erro like 'ERROR_%'"
                  " group by substr(mensagem_erro, 1, 10) order by 1",
                  [](sqlite3_stmt* st) {
                      imprimir(QString::fromStdString("  " + texto(st, 0) + ": ") +
                               QString::number(sqlite3_column_int(st, 1)));
                  });
        if (demo->impressora)
            imprimir(QString("etiquetas impressas: %1").arg(demo->impressora->labels().size()));
    }
    janela->close();
    QTimer::singleShot(0, &app, [&app, janela] { app.exit(janela ? 1 : 0); });
}

// Without a screen: picks the demo line, starts the station, lets the controller feed its boxes
// (or waits a while when there are none), prints what the window showed and closes it. The window
// belongs to the library; the host reaches its controls by their names.
void demonstrarSemTela(QApplication& app, sqlite3* db, DispositivosDemo* demo) {
    QWidget* janela = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_ProducaoAutomatizada")
            janela = w;
    if (!janela) {
        imprimir("a janela da estação não abriu");
        app.exit(1);
        return;
    }
    auto* linhas = janela->findChild<QComboBox*>("DBLookupComboBox1");
    auto* status = janela->findChild<QLineEdit*>("edtprogresso");
    auto* inicio = janela->findChild<QPushButton*>("btnInicio");
    auto* monitor = janela->findChild<QTextEdit*>("mmMonitorar");
    if (!linhas || !status || !inicio || !monitor || linhas->count() == 0) {
        imprimir("a janela da estação não tem os controles esperados");
        app.exit(1);
        return;
    }
    imprimir("janela: " + janela->windowTitle());
    for (int i = 0; i < linhas->count(); ++i)
        imprimir("linha disponível: " + linhas->itemText(i));
    QObject::connect(status, &QLineEdit::textChanged, janela,
                     [](const QString& t) { imprimir("status: " + t); });
    const int torfresma = linhas->findText("Torfresma", Qt::MatchContains);
    linhas->setCurrentIndex(torfresma >= 0 ? torfresma : 0);
    imprimir("linha escolhida: " + linhas->currentText());
    imprimir("estação: " + janela->findChild<QLineEdit*>("edtestacao")->text());
    inicio->click();
    QPointer<QWidget> alvo(janela);
    auto fim = [&app, alvo, inicio, monitor, db, demo] {
        if (alvo)
            encerrarDemonstracao(app, alvo, inicio, monitor, db, demo);
    };
    if (!demo || demo->caixas.empty()) {
        QTimer::singleShot(kDemonstracaoMs, janela, fim);
        return;
    }
    pa::sim::TorfresmaConfig config;
    config.port = demo->porta;
    const size_t total = demo->caixas.size();
    // The controller reports each exchange on its own thread; the last one ends the run here.
    config.onExchange = [janela, fim, total,
                         n = std::make_shared<size_t>(0)](const pa::sim::TorfresmaExchange&) {
        if (++*n == total)
            QMetaObject::invokeMethod(janela, fim, Qt::QueuedConnection);
    };
    demo->controlador = std::make_unique<pa::sim::TorfresmaSimulator>(config);
    std::vector<std::string> registros;
    for (const auto& c : demo->caixas)
        registros.push_back(pa::sim::TorfresmaRecord(c));
    demo->controlador->send(registros);
}

}  // namespace

int main(int argc, char** argv) {
    Opcoes o;
    if (!lerOpcoes(argc, argv, o)) {
        uso();
        return 2;
    }
    // Without a display the station runs offscreen and the demonstration drives it.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        o.headless = true;
    if (o.headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        o.modal = false;
    }
    QApplication app(argc, argv);
    ConexaoHost conexao;
    try {
        if (o.demo && o.sqlite.empty() && o.postgres.empty()) {
            auto pasta = std::filesystem::temp_directory_path() / "producao_automatizada_demo";
            std::filesystem::remove_all(pasta);
            erp::CreateSqlite(pasta, true);
            o.sqlite = pasta.string();
            std::printf("ERP de demonstração criado em %s\n", o.sqlite.c_str());
        }
        if (!o.sqlite.empty()) {
            conexao.sqlite = erp::OpenSqlite(o.sqlite);
        } else {
            conexao.pg = PQconnectdb(o.postgres.c_str());
            if (PQstatus(conexao.pg) != CONNECTION_OK) {
                std::fprintf(stderr, "%s", PQerrorMessage(conexao.pg));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The demo's devices: a label printer, and the controller's port for the station to listen on.
    std::unique_ptr<DispositivosDemo> demo;
    if (o.demo && conexao.sqlite && o.headless) {
        demo = std::make_unique<DispositivosDemo>();
        const auto pastaEtiquetas = std::filesystem::path(o.sqlite) / "etiquetas";
        std::filesystem::create_directories(pastaEtiquetas);
        demo->impressora = std::make_unique<pa::sim::PrinterSimulator>(pastaEtiquetas, 0);
        consultar(conexao.sqlite,
                  "update ornix_pcp.parametro_balanca set porta_impressora_1 = "
                  "'127.0.0.1:" +
                      std::to_string(demo->impressora->port()) + "'");
        // No error labels: they go to the workstation's CUPS queue, which a demo need not have.
        consultar(conexao.sqlite, "update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0");
        // The demo seed's workstation, whose peripherals (printer, scale, reader) are set up.
        setenv("ClientName", "ESTACAO01", 0);
        demo->porta = portaLivre();
        setenv("PA_CONVEYOR_TORFRESMA_PORT", std::to_string(demo->porta).c_str(), 1);
        if (o.caixas > 0)
            demo->caixas = prepararCaixas(conexao.sqlite, o.caixas);
    }
    if (!conexao.gravarSessao({{"LANGUAGE", o.idioma}, {"DEFAULT COMPANY", o.empresa}})) {
        std::fprintf(stderr, "não foi possível gravar os parâmetros da sessão\n");
        return 1;
    }

    void* lib = dlopen(o.biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto dbSync = reinterpret_cast<void (*)(uintptr_t, const PA_HandleBanco*, uintptr_t)>(
        dlsym(lib, "DBSync"));
    auto abrir =
        reinterpret_cast<void (*)(uintptr_t, uintptr_t)>(dlsym(lib, "Ex_F_ProducaoAutomatizada"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    auto ultimoErro = reinterpret_cast<const char* (*)()>(dlsym(lib, "PA_UltimoErro"));
    if (!dbSync || !abrir || !libExit || !ultimoErro) {
        std::fprintf(stderr, "a biblioteca não exporta as funções esperadas\n");
        dlclose(lib);
        return 1;
    }
    int status = 0;
    auto relatar = [&](const char* etapa) {
        if (*ultimoErro()) {
            std::fprintf(stderr, "%s: %s\n", etapa, ultimoErro());
            status = 1;
        }
    };
    const PA_HandleBanco handle = conexao.handle();
    dbSync(0, &handle, 0);
    relatar("DBSync");
    if (status == 0) {
        abrir(0, o.modal ? 1 : 0);
        relatar("Ex_F_ProducaoAutomatizada");
    }
    if (status == 0 && !o.modal) {
        // A non-modal window lives in the host's event loop until it closes.
        if (o.headless)
            QTimer::singleShot(0, &app,
                               [&] { demonstrarSemTela(app, conexao.sqlite, demo.get()); });
        status = app.exec();
    }
    libExit();
    relatar("LibExit");
    dlclose(lib);
    return status;
}
