// Box labels per second on the demo's template layout: the label step fills the ZPL template from
// its data query and sends it to a file port or to the printer simulator's raw TCP port, on each
// backend. Beside them, whole label runs to a file port: one that only prints, as the station's
// cycle asks, and one that also checks the label, records the box and shelves it. PostgreSQL needs
// PA_TEST_PG (./dev bench sets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "db/query.h"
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

enum class Etapas { SoImpressao, Completa };

// Whole runs of one label each, numbered by the run, printed to a file port; the complete ones
// check the label, record the box with its production row and shelve it on the product's shelf
// (long enough for every box of the benchmark).
void BM_ExecucaoEtiqueta(benchmark::State& state, pa::db::BackendKind kind, Etapas etapas) {
    pa::test::FreshErp erp(kind);
    pa::db::Session::instance().attach(pa::db::kDataBase, erp.connection());
    pa::test::TempDir pasta;
    pa::test::RecordedMessages mensagens;
    for (int ordem = 4; ordem <= kEtiquetas + 3; ++ordem) {
        pa::db::Query vaga(pa::db::kDataBase,
                           "insert into ornix_pcp.item_prateleira (id_item_prateleira, "
                           "id_prateleira, ordem) values (:id, 1, :ordem)");
        vaga.param("id").setAsFloat(1000 + ordem);
        vaga.param("ordem").setAsFloat(ordem);
        vaga.execSQL();
    }
    TEtiqueta e = Caixa((pasta.path() / "porta").string());
    e.numeroCaixa.clear();
    if (etapas == Etapas::Completa) {
        e.validaTesteira = e.validarDataValidade = true;
        e.geraLoteEntrada = e.geraProducaoAutomatica = e.atualizaPrateleira = true;
        e.tipoPrateleira = "P";
        e.sequencialProduto = 1001;
        e.origemProcessoLinha = "D";
        e.qtdPC = 4;
        e.numeroLote = e.idParametroLote = 1;
        e.idTabelaPcp = pa::Value(101);
        e.idItemTabelaPcp = pa::Value(1011);
        e.tipoMovimento = 10;
        e.especieMovimento = "EP";
        e.PreEtiquetasLeitura = "1234501";
    }
    long concluidas = 0;
    for (auto _ : state) {
        TGeraEtiquetaTesteira run(e, false);
        run.Execute();
        concluidas += run.Etiqueta().retornoValidacaoTesteira ? 1 : 0;
    }
    state.counters["etiquetas/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["falhas"] = double(state.iterations() - concluidas + mensagens.large().size());
    pa::db::Session::instance().clear();
}

BENCHMARK_CAPTURE(BM_ExecucaoEtiqueta, sqlite_so_impressao, pa::db::BackendKind::Sqlite,
                  Etapas::SoImpressao)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExecucaoEtiqueta, sqlite_completa, pa::db::BackendKind::Sqlite,
                  Etapas::Completa)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExecucaoEtiqueta, postgres_so_impressao, pa::db::BackendKind::Postgres,
                  Etapas::SoImpressao)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExecucaoEtiqueta, postgres_completa, pa::db::BackendKind::Postgres,
                  Etapas::Completa)
    ->Iterations(kEtiquetas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
