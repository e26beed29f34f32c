// libwtclient against the Asuan controller simulator: one reading turn of the station (the
// identifier and the 32 data items, buffered: no round trip), and the whole box handshake
// (acknowledge "1", wait for the box, read it, acknowledge "0"): boxes per second and the
// record-to-acknowledge latency as the controller measures it (p50, p99).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "opc_client.h"
#include "tests/opcua/linha_opc.h"
#include "tools/sim/asuan_simulator.h"

namespace {

using pa::sim::AsuanConfig;
using pa::sim::AsuanSimulator;
using pa::test::Linha;

std::unique_ptr<AsuanSimulator> Simulador() {
    AsuanConfig config;
    config.port = 0;
    return std::make_unique<AsuanSimulator>(config);
}

void BM_TurnoDeLeitura(benchmark::State& state) {
    const auto sim = Simulador();
    Linha linha(*sim);
    if (linha.conexao < 0 || linha.ident < 0)
        return state.SkipWithError("no connection to the simulator");
    sim->send({"0000010010001234501R1R04%18000g"});
    // The box offered and left there: every turn reads the identifier "1" and the 32 data items.
    linha.escrever(linha.ack, "1");
    while (WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 250) >= 0 &&
           linha.lerCaixa().registro.empty()) {
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(linha.lerCaixa());
    linha.escrever(linha.ack, "0");
    state.counters["reads/s"] =
        benchmark::Counter(33.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TurnoDeLeitura)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HandshakeDeCaixa(benchmark::State& state) {
    constexpr int kCaixas = 200;
    const auto sim = Simulador();
    Linha linha(*sim);
    if (linha.conexao < 0 || linha.ident < 0)
        return state.SkipWithError("no connection to the simulator");
    std::vector<std::string> registros;
    for (int i = 0; i < kCaixas; ++i)
        registros.push_back(pa::sim::AsuanRecord({100100, 1000 + i, 4, 18000 + i}));
    int caixas = 0;
    for (auto _ : state) {
        sim->send(registros);
        for (int i = 0; i < kCaixas; ++i) {
            if (!linha.proximaCaixa().erro.empty())
                return state.SkipWithError("a box was not read");
            ++caixas;
        }
    }
    const auto trocas = sim->exchanges();
    const auto ms = [](std::chrono::nanoseconds d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    state.counters["boxes/s"] = benchmark::Counter(caixas, benchmark::Counter::kIsRate);
    if (const auto p50 = pa::sim::LatencyPercentile(trocas, 0.5))
        state.counters["ack_p50_ms"] = ms(*p50);
    if (const auto p99 = pa::sim::LatencyPercentile(trocas, 0.99))
        state.counters["ack_p99_ms"] = ms(*p99);
}
BENCHMARK(BM_HandshakeDeCaixa)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
