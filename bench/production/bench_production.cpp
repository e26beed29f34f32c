// Boxes per second through the production cycle with a scripted link on a fresh demo ERP, on
// each backend, the statements one recorded box sends and, apart from them, the commands of its
// transaction (BEGIN and COMMIT); without lot separation, and with the box's customer separating
// lots of 100 kg with first-box and two spread samples (three of a lot's seven boxes of 18 kg are
// samples, refused with ERROR_0020). PostgreSQL needs PA_TEST_PG (./dev bench sets it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "db/session.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/separacao_lote.h"
#include "tests/production/conexao_contada.h"
#include "tests/production/destino_lotes.h"
#include "tests/production/roteiro.h"
#include "tests/support/fresh_erp.h"

namespace {

using pa::production::TCicloProducao;
using pa::production::test::DestinoComLotes;
using pa::production::test::Registro;
using pa::production::test::TAmbienteRoteiro;
using pa::production::test::TConexaoContada;

constexpr int kCaixas = 400;
constexpr long kPrimeiraPreEtiqueta = 3000000;

// A demo ERP whose order 101 takes every box and kCaixas pre-labels waiting on line 1.
std::shared_ptr<TConexaoContada> Preparar(pa::test::FreshErp& erp) {
    auto conexao = std::make_shared<TConexaoContada>(erp.connection());
    pa::db::Session::instance().attach(pa::db::kDataBase, conexao);
    pa::test::CaixasEsperando(kPrimeiraPreEtiqueta, kCaixas);
    return conexao;
}

void BM_CaixaGravada(benchmark::State& state, pa::db::BackendKind kind, bool lotes) {
    pa::test::FreshErp erp(kind);
    auto conexao = Preparar(erp);
    if (lotes)
        DestinoComLotes("coleta_primeira_caixa_lote = 1");
    TAmbienteRoteiro ambiente;
    pa::production::TEtapaEtiqueta etiqueta;
    pa::production::TSeparacaoLote separacaoLotes;
    pa::production::TEtapaSeparacaoLote semSeparacao;
    TCicloProducao ciclo(ambiente,
                         {1, 0, 0, "ESTACAO01", pa::production::FornecedorEsteira::Torfresma},
                         etiqueta, lotes ? separacaoLotes : semSeparacao);
    long pre = kPrimeiraPreEtiqueta;
    long comandos = 0, transacao = 0;
    for (auto _ : state) {
        ambiente.leituras.push_back({Registro(123456, pre++, "04", "18930")});
        const long antes = conexao->comandos, transacaoAntes = conexao->transacao;
        ciclo.Execute();
        // The last recorded box: the first one's one-offs excluded.
        if (ambiente.respostas.back() == pa::production::kRespostaOk) {
            comandos = conexao->comandos - antes;
            transacao = conexao->transacao - transacaoAntes;
        }
    }
    state.counters["caixas/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["comandos/caixa"] = double(comandos);
    state.counters["transacao/caixa"] = double(transacao);
    state.counters["respostas_ok"] = double(std::count(
        ambiente.respostas.begin(), ambiente.respostas.end(), pa::production::kRespostaOk));
    pa::db::Session::instance().clear();
}

BENCHMARK_CAPTURE(BM_CaixaGravada, sqlite, pa::db::BackendKind::Sqlite, false)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, sqlite_com_lotes, pa::db::BackendKind::Sqlite, true)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, postgres, pa::db::BackendKind::Postgres, false)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, postgres_com_lotes, pa::db::BackendKind::Postgres, true)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
