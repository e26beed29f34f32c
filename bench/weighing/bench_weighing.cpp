// Scale frame parser throughput: fixed-position frames per second, TCP stream bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "weighing/balanca.h"

namespace {

using pa::weighing::TBalanca;

// STX, status, blank, nine-character weight with three decimals, " kg", CR LF: 17 characters.
const std::string kQuadroFixo =
    "\x02"
    "E 00001.250 kg\r\n";

TBalanca BalancaFixa() {
    TBalanca b;
    b.Opcoes().TamanhoBuffer = static_cast<int16_t>(kQuadroFixo.size());
    b.Opcoes().PosicaoCaracterEstabilizacao = 2;
    b.Opcoes().CaracterPesoEstavel = "E";
    b.Opcoes().PosicaoInicioPeso = 4;
    b.Opcoes().TamanhoPeso = 9;
    b.Opcoes().CasasDecimaisPeso = 3;
    b.Opcoes().UtilizaEstabilizacaoBalanca = 1;
    return b;
}

void BM_ProcessarStringFixa(benchmark::State& state) {
    TBalanca b = BalancaFixa();
    for (auto _ : state) {
        b.processarString(kQuadroFixo);
        benchmark::DoNotOptimize(b.Peso());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessarStringFixa);

void BM_ProcessarStringColchetes(benchmark::State& state) {
    TBalanca b;
    b.Opcoes().ProtocoloCapturaPeso = 2;
    const std::string quadro = "[ 1.250]\r\n";
    for (auto _ : state) {
        b.processarString(quadro);
        benchmark::DoNotOptimize(b.Peso());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessarStringColchetes);

// A stream of frames cut into chunks of the given size, as a socket delivers them.
void BM_GeraStringLeitura(benchmark::State& state) {
    const size_t pedaco = static_cast<size_t>(state.range(0));
    std::string fluxo;
    for (int i = 0; i < 64; ++i)
        fluxo += kQuadroFixo;
    TBalanca b;
    b.Opcoes().TamanhoBuffer = static_cast<int16_t>(kQuadroFixo.size() - 1);
    b.Opcoes().CaracterInicioString = 2;
    std::string resultado;
    for (auto _ : state) {
        for (size_t i = 0; i < fluxo.size(); i += pedaco) {
            b.geraStringLeitura(std::string_view(fluxo).substr(i, pedaco), resultado);
            benchmark::DoNotOptimize(resultado.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fluxo.size()));
}
BENCHMARK(BM_GeraStringLeitura)->Arg(1)->Arg(17)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
