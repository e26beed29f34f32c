// The host program: a Qt application that opens the ERP database, leaves its session parameters
// for the library, loads the library and calls its exports in the host's order.
#include <dlfcn.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "erp/erp.h"
#include "producao_automatizada.h"
#include "tools/host/demonstracao.h"

namespace {

struct Opcoes {
    std::string sqlite, postgres, biblioteca = PA_LIBRARY_PATH;
    std::string idioma = "1", empresa = "1";
    bool demo = false, modal = true, headless = false;
    int caixas = 20;       // --boxes: how many boxes the demo's controller sends
    int intervaloMs = -1;  // --intervalo: pause between the demo's boxes (-1: by screen)
};

void uso() {
    std::fprintf(stderr,
                 "uso: station_host (--sqlite PASTA | --postgres CONNINFO | --demo) [--idioma N]\n"
                 "                   [--empresa N] [--nao-modal] [--headless] [--boxes N]\n"
                 "                   [--intervalo MS] [--biblioteca ARQUIVO]\n"
                 "--demo: a fresh demo ERP, the Torfresma controller sending --boxes boxes\n"
                 "(default 20), one every --intervalo ms after the previous reply (default 1000\n"
                 "with a screen, 0 without), and the station started on the demo line.\n"
                 "Without a screen (or with --headless) the run ends after the last box and\n"
                 "prints what the window showed and a summary.\n");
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
        else if (a == "--intervalo")
            o.intervaloMs = std::atoi(valor().c_str());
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

// SIGINT and SIGTERM end the host as its operator would: the station stopped, its window closed,
// LibExit called. The handler only writes a byte; the event loop does the rest.
class EncerramentoPorSinal {
  public:
    explicit EncerramentoPorSinal(std::function<void()> encerrar) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0)
            return;
        notificador_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
        QObject::connect(notificador_.get(), &QSocketNotifier::activated,
                         [encerrar = std::move(encerrar)] {
                             char c;
                             (void)::read(fds_[1], &c, 1);
                             encerrar();
                         });
        struct sigaction sa = {};
        sa.sa_handler = &EncerramentoPorSinal::sinal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int s : {SIGINT, SIGTERM})
            ::sigaction(s, &sa, nullptr);
    }
    ~EncerramentoPorSinal() {
        for (int s : {SIGINT, SIGTERM})
            ::signal(s, SIG_DFL);
        notificador_.reset();
        for (int& fd : fds_)
            if (fd >= 0)
                ::close(fd);
        fds_[0] = fds_[1] = -1;
    }
    EncerramentoPorSinal(const EncerramentoPorSinal&) = delete;
    EncerramentoPorSinal& operator=(const EncerramentoPorSinal&) = delete;

  private:
    static void sinal(int) {
        const char c = 1;
        (void)::write(fds_[0], &c, 1);
    }
    static inline int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notificador_;
};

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
    // The demo's devices, or without a screen the station run for a while on its own.
    std::unique_ptr<Demonstracao> demo;
    if (o.demo || o.headless) {
        try {
            demo = std::make_unique<Demonstracao>(
                app, o.demo ? conexao.sqlite : nullptr, o.sqlite,
                OpcoesDemonstracao{o.headless, o.caixas,
                                   o.intervaloMs >= 0 ? o.intervaloMs : (o.headless ? 0 : 1000)});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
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
        EncerramentoPorSinal sinais([&] {
            if (demo)
                demo->Encerrar();
            else if (auto estacao = ProcurarEstacao())
                FecharEstacao(*estacao);
        });
        // Runs once the window is open, inside its modal loop or the host's.
        if (demo)
            QTimer::singleShot(0, &app, [&] { demo->Iniciar(); });
        abrir(0, o.modal ? 1 : 0);
        relatar("Ex_F_ProducaoAutomatizada");
        // A non-modal window lives in the host's event loop until it closes.
        if (status == 0 && !o.modal)
            status = app.exec();
        if (demo)
            demo->ImprimirResumo();
    }
    libExit();
    relatar("LibExit");
    dlclose(lib);
    return status;
}
