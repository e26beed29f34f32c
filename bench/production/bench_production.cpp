// Boxes per second through the production cycle with a scripted link on a fresh demo ERP, on
// each backend, the statements one recorded box sends and, apart from them, the commands of its
// transaction (BEGIN and COMMIT); without lot separation, and with the box's customer separating
// lots of 100 kg with first-box and two spread samples (three of a lot's seven boxes of 18 kg are
// samples, refused with ERROR_0020); and a box of an item that already holds 20,000 recorded
// boxes, with the ERP keeping the item's produced quantity and with the cycle summing the item's
// entry lots (an ERP that does not keep it). PostgreSQL needs PA_TEST_PG (./dev bench sets it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "bench/proc_stat.h"
#include "db/query.h"
#include "db/session.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/separacao_lote.h"
#include "tests/production/conexao_contada.h"
#include "tests/production/destino_lotes.h"
#include "tests/production/roteiro.h"
#include "tests/production/sem_quantidade_mantida.h"
#include "tests/support/fresh_erp.h"

namespace {

using pa::production::TCicloProducao;
using pa::production::test::DestinoComLotes;
using pa::production::test::Registro;
using pa::production::test::TAmbienteRoteiro;
using pa::production::test::TConexaoContada;

constexpr int kCaixas = 400;
constexpr long kPrimeiraPreEtiqueta = 3000000;
constexpr int kItemCheio = 20000;

// What the day holds before the measured boxes.
enum class Dia { Vazio, ComLotes, ItemCheio, ItemCheioSomado };

// A demo ERP whose order 101 takes every box and kCaixas pre-labels waiting on line 1.
std::shared_ptr<TConexaoContada> Preparar(pa::test::FreshErp& erp) {
    auto conexao = std::make_shared<TConexaoContada>(erp.connection());
    pa::db::Session::instance().attach(pa::db::kDataBase, conexao);
    pa::test::CaixasEsperando(kPrimeiraPreEtiqueta, kCaixas);
    return conexao;
}

void BM_CaixaGravada(benchmark::State& state, pa::db::BackendKind kind, Dia dia) {
    pa::test::FreshErp erp(kind);
    auto conexao = Preparar(erp);
    const bool lotes = dia == Dia::ComLotes;
    if (lotes)
        DestinoComLotes("coleta_primeira_caixa_lote = 1");
    if (dia == Dia::ItemCheioSomado)
        pa::production::test::SemQuantidadeMantida(erp);
    if (dia == Dia::ItemCheio || dia == Dia::ItemCheioSomado)
        pa::db::Query(pa::db::kDataBase,
                      "insert into ornix_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, "
                      "id_item_tabela_pcp, sequencial_produto, peso, quantidade, producao) "
                      "with recursive n (i) as (select 1 from dual union all select i + 1 from n "
                      "where i < " +
                          std::to_string(kItemCheio) +
                          ") select 8000000 + i, 101, 1011, 1001, 18.93, 4, 1 from n")
            .execSQL();
    // A plant's item gets one version per box, each pruned in its turn; the 20,000 of the one
    // statement above go at once, as the server's autovacuum would take them.
    if (dia != Dia::Vazio && kind == pa::db::BackendKind::Postgres)
        pa::db::Query(pa::db::kDataBase,
                      "vacuum analyze ornix_pcp.item_tabela_pcp, ornix_pcp.lote_entrada")
            .execSQL();
    TAmbienteRoteiro ambiente;
    pa::production::TEtapaEtiqueta etiqueta;
    pa::production::TSeparacaoLote separacaoLotes;
    pa::production::TEtapaSeparacaoLote semSeparacao;
    TCicloProducao ciclo(ambiente,
                         {1, 0, 0, "ESTACAO01", pa::production::FornecedorEsteira::Torfresma},
                         etiqueta, lotes ? separacaoLotes : semSeparacao);
    long pre = kPrimeiraPreEtiqueta;
    long comandos = 0, transacao = 0;
    // The server's own CPU (its backend process, on this machine): what a plant's server spends
    // per box.
    const auto cpuServidor = [kind]() -> std::optional<double> {
        if (kind != pa::db::BackendKind::Postgres)
            return std::nullopt;
        pa::db::Query q(pa::db::kDataBase, "select pg_backend_pid() pid from dual");
        q.open();
        const auto stat = pa::bench::LerProcStat(static_cast<pid_t>(q.field(0).asInteger()));
        return stat ? std::optional<double>(stat->cpuSeconds) : std::nullopt;
    };
    const auto servidorAntes = cpuServidor();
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
    if (const auto servidorDepois = cpuServidor(); servidorAntes && servidorDepois)
        state.counters["servidor_ms/caixa"] =
            (*servidorDepois - *servidorAntes) * 1000.0 / double(state.iterations());
    state.counters["caixas/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["comandos/caixa"] = double(comandos);
    state.counters["transacao/caixa"] = double(transacao);
    state.counters["respostas_ok"] = double(std::count(
        ambiente.respostas.begin(), ambiente.respostas.end(), pa::production::kRespostaOk));
    pa::db::Session::instance().clear();
}

BENCHMARK_CAPTURE(BM_CaixaGravada, sqlite, pa::db::BackendKind::Sqlite, Dia::Vazio)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, sqlite_com_lotes, pa::db::BackendKind::Sqlite, Dia::ComLotes)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, sqlite_item_cheio, pa::db::BackendKind::Sqlite, Dia::ItemCheio)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, sqlite_item_cheio_somado, pa::db::BackendKind::Sqlite,
                  Dia::ItemCheioSomado)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, postgres, pa::db::BackendKind::Postgres, Dia::Vazio)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, postgres_com_lotes, pa::db::BackendKind::Postgres, Dia::ComLotes)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, postgres_item_cheio, pa::db::BackendKind::Postgres,
                  Dia::ItemCheio)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaixaGravada, postgres_item_cheio_somado, pa::db::BackendKind::Postgres,
                  Dia::ItemCheioSomado)
    ->Iterations(kCaixas)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
