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
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "erp/erp.h"
#include "producao_automatizada.h"

namespace {

struct Opcoes {
    std::string sqlite, postgres, biblioteca = PA_LIBRARY_PATH;
    std::string idioma = "1", empresa = "1";
    bool demo = false, modal = true, headless = false;
};

void uso() {
    std::fprintf(
        stderr,
        "uso: station_host (--sqlite PASTA | --postgres CONNINFO | --demo) [--idioma N]\n"
        "                   [--empresa N] [--nao-modal] [--headless] [--biblioteca ARQUIVO]\n");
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

// How long the station runs when nobody is watching it.
constexpr int kDemonstracaoMs = 3000;

void imprimir(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

// Without a screen: picks the first line, starts the station, stops it after a while, prints what
// the window showed and closes it. The window belongs to the library; the host reaches its
// controls by their names.
void demonstrarSemTela(QApplication& app) {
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
    linhas->setCurrentIndex(0);
    imprimir("linha escolhida: " + linhas->currentText());
    imprimir("estação: " + janela->findChild<QLineEdit*>("edtestacao")->text());
    inicio->click();
    QPointer<QWidget> alvo(janela);
    QTimer::singleShot(kDemonstracaoMs, janela, [alvo, inicio, monitor, &app] {
        inicio->click();
        for (const QString& l : monitor->toPlainText().split('\n', Qt::SkipEmptyParts))
            imprimir("monitor: " + l);
        alvo->close();
        QTimer::singleShot(0, &app, [&app, alvo] { app.exit(alvo ? 1 : 0); });
    });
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
            QTimer::singleShot(0, &app, [&app] { demonstrarSemTela(app); });
        status = app.exec();
    }
    libExit();
    relatar("LibExit");
    dlclose(lib);
    return status;
}
