// A byte stream and the reads it arrives in, both taken from a fuzzer's input: up to eight cuts,
// each of `menor` to `maior` bytes, then the rest of the input as the stream; the last read is
// what the cuts leave.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pa::fuzz {

struct FluxoCortado {
    std::string fluxo;
    std::vector<std::string> leituras;
};

inline FluxoCortado CortarFluxo(FuzzedDataProvider& in, size_t menor, size_t maior) {
    std::vector<size_t> cortes;
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n)
        cortes.push_back(in.ConsumeIntegralInRange<size_t>(menor, maior));
    FluxoCortado f;
    f.fluxo = in.ConsumeRemainingBytesAsString();
    size_t p = 0;
    for (const size_t corte : cortes) {
        const size_t n = std::min(corte, f.fluxo.size() - p);
        f.leituras.push_back(f.fluxo.substr(p, n));
        p += n;
    }
    f.leituras.push_back(f.fluxo.substr(p));
    return f;
}

}  // namespace pa::fuzz
