// Box labels per second on the demo's template layout: the label step fills the ZPL template from
// its data query and sends it to a file port or to the printer simulator's raw TCP port, on each
// backend. PostgreSQL needs PA_TEST_PG (./dev bench sets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "db/session.h"
#include "labels/gera_etiqueta.h"
#include "tests/common/temp_dir.h"
#include "tests/platform/recorded_messages.h"
#include "tests/support/fresh_erp.h"
#include "tools/sim/printer_simulator.h"

namespace {

using pa::labels::TEtiqueta;
using pa::labels::TGeraEtiquetaTesteira;

enum class Canal { Arquivo, Rede };

// What the cycle hands the label step for a box of product 123456 on the demo's layout 1.
TEtiqueta Caixa(const std::string& porta) {
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.idLayoutImpressao = 1;
    e.portaImpressora = porta;
    e.numeroCaixa = "00000001007";
    e.idLinhaProducao = 1;
    e.codigoProduto = "123456";
    e.pesoLiquido = 18.0;
    e.pesoBruto = 18.93;
    e.dataProducao = e.dataImpressa = pa::Date();
    e.dataValidade = pa::Date() + 60;
    return e;
}

void BM_EtiquetaModelo(benchmark::State& state, pa::db::BackendKind kind, Canal canal) {
    pa::test::FreshErp erp(kind);
    pa::db::Session::instance().attach(pa::db::kDataBase, erp.connection());
    pa::test::TempDir pasta;
    pa::test::RecordedMessages mensagens;
    std::unique_ptr<pa::sim::PrinterSimulator> impressora;
    std::string porta = (pasta.path() / "porta").string();
    if (canal == Canal::Rede) {
        impressora = std::make_unique<pa::sim::PrinterSimulator>(pasta.path() / "sim", 0);
        porta = "127.0.0.1:" + std::to_string(impressora->port());
    }
    TGeraEtiquetaTesteira etapa(Caixa(porta), false);
    long impressas = 0;
    for (auto _ : state)
        impressas += etapa.ImprimirEtiqueta(false) ? 1 : 0;

    state.counters["etiquetas/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["falhas"] = double(state.iterations() - impressas + mensagens.large().size());
    if (impressora) {
        impressora->waitForLabels(static_cast<size_t>(state.iterations()),
                                  std::chrono::seconds(30));
        const auto recebidas = impressora->labels();
        state.counters["recebidas"] = double(recebidas.size());
        state.counters["bytes/etiqueta"] =
            recebidas.empty() ? 0 : double(std::filesystem::file_size(recebidas.back()));
    } else {
        state.counters["bytes/etiqueta"] = double(std::filesystem::file_size(porta));
    }
    pa::db::Session::instance().clear();
}

constexpr int kEtiquetas = 500;

BENCHMARK_CAPTURE(BM_EtiquetaModelo, sqlite_arquivo, pa::db::BackendKind::Sqlite, Canal::Arquivo)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EtiquetaModelo, sqlite_rede, pa::db::BackendKind::Sqlite, Canal::Rede)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EtiquetaModelo, postgres_arquivo, pa::db::BackendKind::Postgres,
                  Canal::Arquivo)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EtiquetaModelo, postgres_rede, pa::db::BackendKind::Postgres, Canal::Rede)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
