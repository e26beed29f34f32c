// Any bytes of a serial port, cut at any reads, under any start and stop strings: the packets
// are those of the stream fed whole; none holds its end (the stop string, else the start string);
// each is a piece of the stream, in order, with the start string before it when there is one.
#include <fuzzer/FuzzedDataProvider.h>

#include <QObject>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/packet_splitter.h"
#include "tests/fuzz/fluxo_cortado.h"

namespace {

std::vector<std::string> Pacotes(const std::string& inicio, const std::string& fim,
                                 const std::vector<std::string>& leituras) {
    pa::platform::PacketSplitter separador;
    separador.setStartString(inicio);
    separador.setStopString(fim);
    std::vector<std::string> pacotes;
    QObject::connect(&separador, &pa::platform::PacketSplitter::packet,
                     [&](const std::string& p) { pacotes.push_back(p); });
    for (const std::string& leitura : leituras)
        separador.feed(leitura);
    return pacotes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string inicio = in.ConsumeRandomLengthString(4);
    const std::string fim = in.ConsumeRandomLengthString(4);
    const auto [fluxo, leituras] = pa::fuzz::CortarFluxo(in, 1, 200);

    const std::vector<std::string> inteiro = Pacotes(inicio, fim, {fluxo});
    const std::vector<std::string> cortado = Pacotes(inicio, fim, leituras);
    // With neither string each arrival is a packet of its own.
    if (inicio.empty() && fim.empty()) {
        std::string junto;
        for (const std::string& pacote : cortado)
            junto += pacote;
        if (junto != fluxo || inteiro.size() != !fluxo.empty())
            std::abort();
        return 0;
    }
    if (cortado != inteiro)
        std::abort();
    const std::string& delimitador = fim.empty() ? inicio : fim;
    size_t onde = 0;
    for (const std::string& pacote : inteiro) {
        if (pacote.find(delimitador) != std::string::npos)
            std::abort();
        const size_t achado = fluxo.find(inicio + pacote, onde);
        if (achado == std::string::npos)
            std::abort();
        onde = achado + inicio.size() + pacote.size();
    }
    return 0;
}
