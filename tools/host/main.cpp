// The host program: a Qt application that opens the ERP database, leaves its session parameters
// for the library, loads the library and calls its exports in the host's order; optionally it
// picks a line and starts the station, and runs it without a screen.
#include <dlfcn.h>
#include <signal.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "erp/erp.h"
#include "producao_automatizada.h"
#include "tools/host/conexao_host.h"
#include "tools/host/demonstracao.h"
#include "tools/host/estacao.h"
#include "tools/host/opcoes.h"
#include "tools/host/sem_tela.h"
#include "tools/host/sinais.h"
#include "tools/host/tela.h"
#include "tools/host/verificacao.h"

namespace {

// The library's exports, resolved by name.
struct Biblioteca {
    void* handle = nullptr;
    void (*dbSync)(uintptr_t, const PA_HandleBanco*, uintptr_t) = nullptr;
    void (*abrir)(uintptr_t, uintptr_t) = nullptr;
    void (*libExit)() = nullptr;
    const char* (*ultimoErro)() = nullptr;
    const char* (*figurasDia)(double, const char*, int) = nullptr;

    explicit Biblioteca(const std::string& arquivo) {
        handle = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw std::runtime_error(dlerror());
        dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(handle, "DBSync"));
        abrir = reinterpret_cast<decltype(abrir)>(dlsym(handle, "Ex_F_ProducaoAutomatizada"));
        libExit = reinterpret_cast<decltype(libExit)>(dlsym(handle, "LibExit"));
        ultimoErro = reinterpret_cast<decltype(ultimoErro)>(dlsym(handle, "PA_UltimoErro"));
        figurasDia = reinterpret_cast<decltype(figurasDia)>(dlsym(handle, "PA_FigurasDia"));
        if (!dbSync || !abrir || !libExit || !ultimoErro || !figurasDia) {
            dlclose(handle);
            throw std::runtime_error("a biblioteca não exporta as funções esperadas");
        }
    }
    ~Biblioteca() { dlclose(handle); }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
};

// How long the host may take to end once it has been told to.
constexpr std::chrono::seconds kPrazoEncerramento(15);

void Imprimir(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

// The host's part once the library is connected: the window opened, the line picked, the
// station started, followed and ended.
class Execucao {
  public:
    Execucao(QApplication& app, const Opcoes& o, RegistroExecucao& registro, Demonstracao* demo,
             std::optional<QString> linha, std::unique_ptr<PrazoEncerramento>& prazo)
        : app_(app),
          o_(o),
          registro_(registro),
          demo_(demo),
          linha_(std::move(linha)),
          prazo_(prazo) {}

    // Runs once the window is open, inside its modal loop or the host's.
    void Preparar() {
        estacao_ = ProcurarEstacao();
        if (!estacao_)
            return Falhar("a janela da estação não abriu com os controles esperados");
        if (linha_ && !EscolherLinha(*estacao_, *linha_))
            return Falhar(QString("a linha %1 (%2) não está entre as linhas que a estação "
                                  "oferece, ou outra tem a mesma descrição")
                              .arg(o_.linha)
                              .arg(*linha_));
        if (o_.headless || demo_) {
            // The records already in the grid are older than this run.
            if (o_.headless)
                AtualizarGrade(*estacao_);
            acompanhamento_ = new AcompanhamentoEstacao(
                *estacao_,
                o_.headless ? std::function<void(const QString&)>(
                                  [this](const QString& l) { registro_.linha(l); })
                            : &Imprimir,
                {true, o_.headless, o_.headless});
            if (o_.headless)
                acompanhamento_->aoParar = [this] {
                    Falhar("a estação parou sem que fosse pedido; o motivo está no log acima");
                };
        }
        if (o_.iniciar) {
            PressionarF10(*estacao_, "--iniciar");
            if (!estacao_->executando())
                return Falhar("a estação não iniciou");
        }
        if (demo_)
            demo_->Iniciar(*estacao_, [this] {
                if (o_.headless)
                    Encerrar(0, "fim da demonstração");
                else
                    demo_->ImprimirResumo();  // the window stays open, the station running
            });
    }

    // Stops the station, closes what is open and the window, and ends the host's loop.
    // `causa`: what ends it, as the station's log names the stop.
    void Encerrar(int codigo, const QString& causa) {
        if (encerrando_)
            return;
        encerrando_ = true;
        codigo_ = codigo;
        prazo_ = std::make_unique<PrazoEncerramento>(kPrazoEncerramento);
        if (acompanhamento_)
            acompanhamento_->ParadaPedida(true);
        FecharDialogos();
        if (!estacao_)
            estacao_ = ProcurarEstacao();
        if (estacao_ && o_.headless) {
            // The grid takes each box in a moment after its reply: the boxes of the last moment
            // reach the log through a reload once the station has stopped.
            PararEstacao(*estacao_, causa);
            AtualizarGrade(*estacao_);
        }
        if (estacao_ && !FecharEstacao(*estacao_, causa))
            registro_.aviso("a janela da estação não fechou");
        if (demo_)
            demo_->ImprimirResumo();
        if (!o_.modal)
            QTimer::singleShot(0, &app_, [this] { app_.exit(codigo_); });
    }

    void Reiniciar() {
        if (!estacao_ || !estacao_->executando() || encerrando_) {
            registro_.aviso("SIGHUP: a estação não está rodando; nada a reiniciar");
            return;
        }
        if (acompanhamento_)
            acompanhamento_->ParadaPedida(true);
        ReiniciarEstacao(*estacao_, "SIGHUP");
        if (acompanhamento_)
            acompanhamento_->ParadaPedida(false);
    }

    int Codigo() const { return codigo_; }

  private:
    // A failure that leaves the station stopped: unattended, the run ends with it.
    void Falhar(const QString& motivo) {
        registro_.aviso("station_host: " + motivo);
        if (o_.headless)
            Encerrar(1, "falha");
    }

    QApplication& app_;
    const Opcoes& o_;
    RegistroExecucao& registro_;
    Demonstracao* demo_;
    std::optional<QString> linha_;
    std::unique_ptr<PrazoEncerramento>& prazo_;
    std::optional<ControlesEstacao> estacao_;
    QPointer<AcompanhamentoEstacao> acompanhamento_;  // owned by the window
    bool encerrando_ = false;
    int codigo_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const auto lido = LerOpcoes(argumentos);
    if (const auto* fim = std::get_if<FimImediato>(&lido))
        return fim->codigo;
    Opcoes o = std::get<Opcoes>(lido);
    if (o.verificar) {
        QCoreApplication app(argc, argv);
        return VerificarEstacao(o, [](bool, const QString& linha) { Imprimir(linha); });
    }
    // The day's figures need no screen: the library's windows stay closed.
    if (o.resumo) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        o.headless = true;
    }
    // Without a display the station runs offscreen, unattended, on the line it is given; with a
    // display that does not answer the window cannot open, and the program says so rather than
    // letting Qt abort it.
    if (!o.headless && !o.demo && !o.linha && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "station_host: sem tela (DISPLAY não definido), a estação roda sem janela "
                     "e precisa de --linha ID (e --iniciar)\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        o.headless = true;
    if (!o.headless) {
        if (const auto motivo = TelaIndisponivel()) {
            std::fprintf(stderr,
                         "station_host: não há tela utilizável: %s; para rodar sem janela, use "
                         "--headless --linha ID\n",
                         motivo->c_str());
            return 1;
        }
    }
    if (!o.log.empty() && !o.headless) {
        std::fprintf(stderr, "station_host: --log vale para uma execução sem tela (--headless)\n");
        return 2;
    }
    if (o.headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        o.modal = false;
    }
    if (o.demo) {
        o.linha = o.asuan ? Demonstracao::kLinhaAsuan : Demonstracao::kLinha;
        o.iniciar = true;
    }
    QApplication app(argc, argv);
    std::unique_ptr<PrazoEncerramento> prazo;  // runs until the very end once started
    std::unique_ptr<RegistroExecucao> registro;
    std::optional<ConexaoHost> conexao;
    std::unique_ptr<Demonstracao> demo;
    std::optional<QString> linha;
    try {
        registro = std::make_unique<RegistroExecucao>(o.log);
        if (o.demo) {
            // A folder of this run's own: two demos at once do not share an ERP or a printer.
            std::string modelo =
                (std::filesystem::temp_directory_path() / "producao_automatizada_demo-XXXXXX")
                    .string();
            if (!mkdtemp(modelo.data()))
                throw std::runtime_error("não foi possível criar a pasta da demonstração em " +
                                         std::filesystem::temp_directory_path().string());
            const std::filesystem::path pasta = modelo;
            erp::CreateSqlite(pasta, true);
            o.sqlite = pasta.string();
            Imprimir(QString("ERP de demonstração criado em %1").arg(o.sqlite.c_str()));
            // The station's log goes with the demo, not among the user's stations' logs.
            if (!std::getenv("PA_LOG_FILE")) {
                const std::string log = (pasta / "station.log").string();
                ::setenv("PA_LOG_FILE", log.c_str(), 1);
                Imprimir(QString("log da estação em %1").arg(log.c_str()));
            }
        }
        conexao.emplace(o.sqlite.empty() ? ConexaoHost::Postgres(o.postgres)
                                         : ConexaoHost::Sqlite(o.sqlite));
        if (o.demo)
            demo = std::make_unique<Demonstracao>(
                conexao->sqlite(), o.sqlite,
                OpcoesDemonstracao{o.caixas,
                                   o.intervaloMs >= 0 ? o.intervaloMs : (o.headless ? 0 : 1000),
                                   o.asuan});
        conexao->gravarSessao({{"LANGUAGE", std::to_string(o.idioma)},
                               {"DEFAULT COMPANY", std::to_string(o.empresa)}});
        if (o.linha) {
            const auto descricao = conexao->descricaoLinha(o.linha);
            if (!descricao)
                throw std::runtime_error("a linha " + std::to_string(o.linha) + " não existe");
            linha = QString::fromStdString(*descricao);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "station_host: %s\n", e.what());
        return 1;
    }

    // An unattended start logs what the preflight check finds wrong, then starts as asked: the
    // station's own messages say what stops it.
    if (o.headless && o.iniciar && !o.demo)
        VerificarEstacao(o, [&registro](bool passou, const QString& linha) {
            if (!passou)
                registro->aviso("verificação antes do início: " + linha);
        });

    std::unique_ptr<Biblioteca> lib;
    try {
        lib = std::make_unique<Biblioteca>(o.biblioteca);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "station_host: %s\n", e.what());
        return 1;
    }
    int status = 0;
    auto relatar = [&](const char* etapa) {
        if (*lib->ultimoErro()) {
            registro->aviso(QString("%1: %2").arg(etapa, QString::fromUtf8(lib->ultimoErro())));
            status = 1;
        }
    };
    if (demo)
        demo->figurasDia = [&lib, &registro](int linhaDemo) {
            const std::string figuras = lib->figurasDia(linhaDemo, nullptr, 0);
            if (*lib->ultimoErro())
                registro->aviso(QString("números do dia: %1").arg(lib->ultimoErro()));
            return figuras;
        };
    const PA_HandleBanco handle = conexao->handle();
    lib->dbSync(0, &handle, 0);
    relatar("DBSync");
    if (status == 0 && o.resumo) {
        const char* figuras = lib->figurasDia(o.linha, o.data.c_str(), o.json ? 1 : 0);
        relatar("--resumo");
        if (status == 0) {
            std::fputs(figuras, stdout);
            std::fflush(stdout);
        }
    } else if (status == 0) {
        std::unique_ptr<RespostaDialogos> respostas;
        if (o.headless)
            respostas = std::make_unique<RespostaDialogos>(
                [&registro](const QString& t) { registro->aviso(t); });
        Execucao execucao(app, o, *registro, demo.get(), linha, prazo);
        SinaisNoLaco sinais({{SIGTERM, [&] { execucao.Encerrar(0, "SIGTERM"); }},
                             {SIGINT, [&] { execucao.Encerrar(0, "SIGINT"); }},
                             {SIGHUP, [&] { execucao.Reiniciar(); }}});
        QTimer::singleShot(0, &app, [&] { execucao.Preparar(); });
        lib->abrir(0, o.modal ? 1 : 0);
        relatar("Ex_F_ProducaoAutomatizada");
        // A non-modal window lives in the host's event loop until it closes.
        if (status == 0 && !o.modal)
            app.exec();
        if (status == 0)
            status = execucao.Codigo();
        // The closed window goes before the library's objects do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (demo)
            demo->ImprimirResumo();
    }
    lib->libExit();
    relatar("LibExit");
    return status;
}
