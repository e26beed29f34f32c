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
#include "tools/sim/asuan_simulator.h"

namespace {

using pa::sim::AsuanConfig;
using pa::sim::AsuanSimulator;

// The station's connection: the acknowledge item, the identifier and the 32 data items.
struct Linha {
    int32_t conexao = -1, grupo = -1, ack = -1, ident = -1;
    std::vector<int32_t> dados;

    explicit Linha(const AsuanSimulator& sim) {
        conexao = ConnectOPC("", sim.endpoint().c_str(), -1);
        char nome[101] = "";
        int32_t taxa = 0;
        float banda = 0;
        grupo = AddOPCGroup(conexao, nome, &taxa, &banda);
        ack = AddOPCItem(conexao, grupo, sim.config().ackItem.c_str());
        ident = AddOPCItem(conexao, grupo, sim.config().identItem.c_str());
        for (size_t i = 0; i < pa::sim::kAsuanDataItems; ++i)
            dados.push_back(AddOPCItem(
                conexao, grupo, (sim.config().dataItem + "[" + std::to_string(i) + "]").c_str()));
    }
    ~Linha() { DisconnectOPC(conexao); }
    bool pronta() const { return conexao > 0 && ident > 0 && ack > 0; }

    std::string ler(int32_t item) const {
        OpcValue v{};
        OpcFileTime hora = 0;
        int32_t qualidade = 0;
        ReadOPCItem(conexao, grupo, item, &v, &hora, &qualidade);
        return v.kind == OPC_VALUE_TEXT      ? v.text
               : v.kind == OPC_VALUE_INTEGER ? std::string(1, static_cast<char>(v.integer))
                                             : "";
    }
    void escrever(const char* texto) const {
        OpcValue v{};
        v.kind = OPC_VALUE_TEXT;
        std::string(texto).copy(v.text, OPC_TEXT_SIZE - 1);
        WriteOPCItem(conexao, grupo, ack, &v, 0);
    }
    // One reading turn: the identifier, then, when it is "1", the data items.
    std::string turno() const {
        if (ler(ident) != "1")
            return "";
        std::string registro;
        for (int32_t item : dados)
            registro += ler(item);
        return registro;
    }
};

std::unique_ptr<AsuanSimulator> Simulador() {
    AsuanConfig config;
    config.port = 0;
    return std::make_unique<AsuanSimulator>(config);
}

void BM_TurnoDeLeitura(benchmark::State& state) {
    const auto sim = Simulador();
    Linha linha(*sim);
    if (!linha.pronta())
        return state.SkipWithError("no connection to the simulator");
    sim->send({"0000010010001234501R1R04%18000g"});
    linha.escrever("1");
    while (WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 250) >= 0 &&
           linha.turno().empty()) {
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(linha.turno());
    linha.escrever("0");
    state.counters["reads/s"] =
        benchmark::Counter(33.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TurnoDeLeitura)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HandshakeDeCaixa(benchmark::State& state) {
    constexpr int kCaixas = 200;
    const auto sim = Simulador();
    Linha linha(*sim);
    if (!linha.pronta())
        return state.SkipWithError("no connection to the simulator");
    std::vector<std::string> registros;
    for (int i = 0; i < kCaixas; ++i)
        registros.push_back(pa::sim::AsuanRecord({100100, 1000 + i, 4, 18000 + i}));
    int caixas = 0;
    for (auto _ : state) {
        sim->send(registros);
        for (int i = 0; i < kCaixas; ++i) {
            linha.escrever("1");
            while (linha.turno().empty())
                if (WaitOPCItemChange(linha.conexao, linha.grupo, linha.ident, 250) < 0)
                    return state.SkipWithError("the library lost its bridge");
            linha.escrever("0");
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
