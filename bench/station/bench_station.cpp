// The whole station against the Torfresma controller simulator on a fresh demo ERP, on each
// backend: boxes per second and the reply latency (p50, p99) from the controller's record to the
// station's reply; the reply latency of failed boxes on an empty day and on a day that already
// holds 20,000 records; one refresh of the day's figures on a day of 1 and of 20,000 records;
// and the station's CPU time while it waits 10 s for a box. The same on an
// Asuan line against its OPC UA simulator (latency from the box's offer to the station's
// acknowledge "0"; the idle CPU counts the OPC client's bridge process too). PostgreSQL needs
// PA_TEST_PG (./dev bench sets it).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/proc_stat.h"
#include "common/settings.h"
#include "db/query.h"
#include "db/session.h"
#include "station/ciclo_estacao.h"
#include "station/figuras_dia.h"
#include "station/producao_automatizada.h"
#include "tests/support/fresh_erp.h"
#include "tools/sim/asuan_simulator.h"
#include "tools/sim/free_port.h"
#include "tools/sim/printer_simulator.h"
#include "tools/sim/reading_record.h"
#include "tools/sim/torfresma_simulator.h"

namespace {

constexpr int kCaixas = 100;
constexpr long kPrimeiraPreEtiqueta = 3000000;

void Exec(const std::string& sql) {
    pa::db::Query q(pa::db::kDataBase, sql);
    q.execSQL();
}

double CpuSegundos() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A demo ERP whose order 101 takes every box, kCaixas pre-labels waiting on the Torfresma line,
// labels to a printer simulator, and the station running on that line.
struct Estacao {
    // `preparar` changes the ERP before the window opens.
    explicit Estacao(pa::db::BackendKind kind, const std::function<void()>& preparar = {})
        : erp(kind) {
        pa::db::Session::instance().attach(pa::db::kDataBase, erp.connection());
        pa::test::CaixasEsperando(kPrimeiraPreEtiqueta, kCaixas);
        if (preparar)
            preparar();
        Exec("update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
             std::to_string(impressora.port()) + "'");
        config.portaTorfresma = pa::sim::FreeLoopbackPort();
        janela.nomeTerminal = [] { return std::string("ESTACAO01"); };
        janela.fabricaCiclo = [this] {
            return std::make_unique<pa::station::CicloEstacao>(janela, config);
        };
        janela.show();
        janela.findChild<QComboBox*>("DBLookupComboBox1")
            ->setCurrentIndex(0);  // the Torfresma line
        janela.btnInicioClick();
    }
    ~Estacao() {
        if (janela.Executando())
            janela.btnInicioClick();
    }

    pa::test::FreshErp erp;
    QTemporaryDir pasta;
    pa::sim::PrinterSimulator impressora{pasta.path().toStdString(), 0};
    pa::station::ConfiguracaoEsteira config;
    pa::station::TF_ProducaoAutomatizada janela;
};

// The controller sends `registros` one after the other, each after the reply to the one before;
// returns the exchanges and the seconds they took.
std::pair<std::vector<pa::sim::TorfresmaExchange>, double> Enviar(
    const Estacao& estacao, const std::vector<std::string>& registros) {
    QEventLoop laco;
    pa::sim::TorfresmaConfig config;
    config.port = estacao.config.portaTorfresma;
    config.quietMs = 2;
    auto feitas = std::make_shared<std::atomic<size_t>>(0);
    const size_t total = registros.size();
    config.onExchange = [&laco, feitas, total](const pa::sim::TorfresmaExchange&) {
        if (++*feitas == total)
            QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
    };
    pa::sim::TorfresmaSimulator controlador(config);
    const auto inicio = std::chrono::steady_clock::now();
    controlador.send(registros);
    laco.exec();
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return {controlador.exchanges(), segundos};
}

// p50 and p99 of the controller's latencies (Torfresma or Asuan exchanges).
template <typename Troca>
void Latencias(benchmark::State& state, const std::vector<Troca>& trocas) {
    const auto ms = [](std::optional<std::chrono::nanoseconds> d) {
        return d ? std::chrono::duration<double, std::milli>(*d).count() : -1.0;
    };
    state.counters["p50_ms"] = ms(pa::sim::LatencyPercentile(trocas, 0.5));
    state.counters["p99_ms"] = ms(pa::sim::LatencyPercentile(trocas, 0.99));
}

void BM_EstacaoTorfresma(benchmark::State& state, pa::db::BackendKind kind) {
    Estacao estacao(kind);
    std::vector<std::string> registros;
    for (int i = 0; i < kCaixas; ++i)
        registros.push_back(pa::sim::TorfresmaRecord({123456, kPrimeiraPreEtiqueta + i, 4, 18930}));
    std::vector<pa::sim::TorfresmaExchange> trocas;
    double segundos = 0;
    for (auto _ : state) {
        std::tie(trocas, segundos) = Enviar(estacao, registros);
        state.SetIterationTime(segundos);
    }
    state.counters["caixas/s"] = kCaixas / segundos;
    Latencias(state, trocas);
}

// Boxes that fail (no such pre-label) on a day that already holds state.range(0) records of the
// line, shown in the window's grid: the reply latency must not grow with the day.
void BM_EstacaoDiaCheio(benchmark::State& state, pa::db::BackendKind kind) {
    Estacao estacao(kind, [&] {
        // Failed boxes print no error label here: only the reply and the records count.
        Exec("update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0");
        if (state.range(0) > 0)
            Exec(
                "insert into ornix_pcp.producao_automatica (id_producao_automatica, "
                "id_linha_producao, id_pre_etiqueta, id_tabela_pcp, data_criacao, mensagem_erro, "
                "origem_automatica) with recursive n (i) as (select 1 from dual union all select "
                "i + 1 from n where i < " +
                std::to_string(state.range(0)) +
                ") select 5000000 + i, 1, 1234501, 101, SYSDATE, 'ERROR_0005: Código com etiqueta "
                "de caixa gerada (Caixa já utilizada)', 1 from n");
    });
    estacao.janela.btnatualizarClick();  // the operator looks at the day
    std::vector<std::string> registros;
    for (int i = 0; i < kCaixas; ++i)
        registros.push_back(pa::sim::TorfresmaRecord({123456, 9000000 + i, 4, 18930}));
    std::vector<pa::sim::TorfresmaExchange> trocas;
    for (auto _ : state) {
        double segundos = 0;
        std::tie(trocas, segundos) = Enviar(estacao, registros);
        state.SetIterationTime(segundos);
    }
    Latencias(state, trocas);
}

// The day's figures of a line read again after each new record, on a day that already holds
// range(0) records: the time of one refresh (it should not follow the day's size).
void BM_FigurasDiaPorCaixa(benchmark::State& state, pa::db::BackendKind kind) {
    pa::test::FreshErp erp(kind);
    pa::db::Session::instance().attach(pa::db::kDataBase, erp.connection());
    Exec(
        "insert into ornix_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
        "data_criacao, mensagem_erro, origem_automatica) with recursive n (i) as (select 1 from "
        "dual union all select i + 1 from n where i < " +
        std::to_string(std::max<int64_t>(state.range(0), 1)) +
        ") select 5000000 + i, 1, SYSDATE, 'ERROR_0005: Caixa já utilizada', 1 from n");
    pa::station::LeituraFigurasDia leitura(1, pa::Now());
    leitura.Atualizar();  // the day so far, once
    pa::db::Query nova(pa::db::kDataBase,
                       "insert into ornix_pcp.producao_automatica (id_producao_automatica, "
                       "id_linha_producao, data_criacao, mensagem_erro, origem_automatica) values "
                       "(:id, 1, SYSDATE, 'ERROR_0003: Peso fora do range', 1)");
    int64_t id = 6000000;
    for (auto _ : state) {
        state.PauseTiming();
        nova.param("id").setAsInteger(++id);
        nova.execSQL();
        state.ResumeTiming();
        leitura.Atualizar();
    }
    benchmark::DoNotOptimize(leitura.Figuras(pa::Now()));
    pa::db::Session::instance().clear();
}

// The station waiting 10 s for a box: the process's CPU seconds meanwhile.
void BM_EstacaoOciosa(benchmark::State& state, pa::db::BackendKind kind) {
    Estacao estacao(kind);
    double cpu = 0;
    for (auto _ : state) {
        QEventLoop laco;
        QTimer::singleShot(10000, &laco, &QEventLoop::quit);
        const double antes = CpuSegundos();
        laco.exec();
        cpu = CpuSegundos() - antes;
    }
    state.counters["cpu_s_em_10s"] = cpu;
}

// Line 1 as an Asuan line whose controller is `sim`, through the project's OPC client library.
std::function<void()> LinhaAsuan(const pa::sim::AsuanSimulator& sim) {
    return [&sim] {
        ::setenv("PA_OPC_CLIENT_LIBRARY", PA_OPC_CLIENT_LIBRARY, 1);
        pa::ReloadSettings();
        Exec(
            "update ornix_pcp.linha_producao set fornecedor_esteira_automat = 'Asuan' "
            "where id_linha_producao = 1");
        Exec("update ornix_pcp.parametro_balanca set plc_tag_server = '" + sim.endpoint() + "'");
    };
}

std::unique_ptr<pa::sim::AsuanSimulator> SimuladorAsuan() {
    pa::sim::AsuanConfig config;
    config.port = 0;
    return std::make_unique<pa::sim::AsuanSimulator>(config);
}

void BM_EstacaoAsuan(benchmark::State& state, pa::db::BackendKind kind) {
    const auto sim = SimuladorAsuan();
    Estacao estacao(kind, LinhaAsuan(*sim));
    std::vector<std::string> registros;
    for (int i = 0; i < kCaixas; ++i)
        registros.push_back(pa::sim::AsuanRecord({123456, kPrimeiraPreEtiqueta + i, 4, 18930}));
    double segundos = 0;
    for (auto _ : state) {
        QEventLoop laco;
        sim->setOnIdle(
            [&laco] { QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection); });
        const auto inicio = std::chrono::steady_clock::now();
        sim->send(registros);
        laco.exec();
        segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(segundos);
    }
    state.counters["caixas/s"] = kCaixas / segundos;
    Latencias(state, sim->exchanges());
}

// CPU seconds of the OPC client's bridge (the node child process of this one), from /proc.
double CpuPonte() {
    double total = 0;
    for (const auto& entrada : std::filesystem::directory_iterator("/proc")) {
        std::ifstream cmd(entrada.path() / "cmdline");
        const std::string linha((std::istreambuf_iterator<char>(cmd)), {});
        if (linha.find("client_bridge.js") == std::string::npos)
            continue;
        const auto stat = pa::bench::LerProcStat(
            static_cast<pid_t>(std::atol(entrada.path().filename().c_str())));
        if (stat && stat->ppid == getpid())
            total += stat->cpuSeconds;
    }
    return total;
}

void BM_EstacaoAsuanOciosa(benchmark::State& state, pa::db::BackendKind kind) {
    const auto sim = SimuladorAsuan();
    Estacao estacao(kind, LinhaAsuan(*sim));
    // The bridge's start (node-opcua's module loading, its certificate, the session) is over.
    QEventLoop assentar;
    QTimer::singleShot(5000, &assentar, &QEventLoop::quit);
    assentar.exec();
    double cpu = 0, ponte = 0;
    for (auto _ : state) {
        QEventLoop laco;
        QTimer::singleShot(10000, &laco, &QEventLoop::quit);
        const double antes = CpuSegundos(), ponteAntes = CpuPonte();
        laco.exec();
        cpu = CpuSegundos() - antes;
        ponte = CpuPonte() - ponteAntes;
    }
    state.counters["cpu_s_em_10s"] = cpu;
    state.counters["ponte_cpu_s_em_10s"] = ponte;
}

BENCHMARK_CAPTURE(BM_EstacaoTorfresma, sqlite, pa::db::BackendKind::Sqlite)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstacaoTorfresma, postgres, pa::db::BackendKind::Postgres)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstacaoDiaCheio, sqlite, pa::db::BackendKind::Sqlite)
    ->Arg(0)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstacaoDiaCheio, postgres, pa::db::BackendKind::Postgres)
    ->Arg(0)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FigurasDiaPorCaixa, sqlite, pa::db::BackendKind::Sqlite)
    ->Arg(1)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FigurasDiaPorCaixa, postgres, pa::db::BackendKind::Postgres)
    ->Arg(1)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EstacaoOciosa, sqlite, pa::db::BackendKind::Sqlite)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstacaoAsuan, sqlite, pa::db::BackendKind::Sqlite)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstacaoAsuan, postgres, pa::db::BackendKind::Postgres)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstacaoAsuanOciosa, sqlite, pa::db::BackendKind::Sqlite)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
