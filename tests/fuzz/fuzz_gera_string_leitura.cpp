// Any chunks of a TCP scale's stream: geraStringLeitura must neither crash, nor return a frame of
// another length than expected, nor let its buffer grow without bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>

#include "weighing/balanca.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pa::weighing::TBalanca b;
    b.Opcoes().TamanhoBuffer = in.ConsumeIntegralInRange<int16_t>(-1, 300);
    b.Opcoes().CaracterInicioString = in.ConsumeIntegralInRange<int32_t>(-1, 256);
    const long n = b.Opcoes().TamanhoBuffer != 0 ? b.Opcoes().TamanhoBuffer : 25;
    std::string resultado = "\x01";
    while (in.remaining_bytes() > 0) {
        const std::string anterior = resultado;
        b.geraStringLeitura(in.ConsumeRandomLengthString(512), resultado);
        if (resultado != anterior && !resultado.empty() && static_cast<long>(resultado.size()) != n)
            std::abort();
        if (b.BufferTcp().size() > static_cast<size_t>(std::max(200L, n - 1)))
            std::abort();
    }
    return 0;
}
