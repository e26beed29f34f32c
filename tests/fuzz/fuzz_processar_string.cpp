// Any parser settings and any frames: processarString must neither crash nor accept a frame of
// the wrong length.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "common/format_settings.h"
#include "weighing/balanca.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pa::formatSettings().decimalSeparator = in.ConsumeBool() ? ',' : '.';
    pa::formatSettings().thousandSeparator =
        pa::formatSettings().decimalSeparator == ',' ? '.' : ',';
    pa::weighing::TBalanca b;
    b.setPosicaoCaracterEstabilizacao(in.ConsumeIntegral<int16_t>());
    b.setCaracterPesoEstavel(in.ConsumeRandomLengthString(2));
    b.setPosicaoInicioPeso(in.ConsumeIntegralInRange<int16_t>(-2, 40));
    b.setTamanhoPeso(in.ConsumeIntegralInRange<int16_t>(-2, 40));
    b.setCasasDecimaisPeso(in.ConsumeIntegral<int16_t>());
    b.setUtilizaEstabilizacaoBalanca(in.ConsumeIntegralInRange<int16_t>(-1, 2));
    b.setQuantidadeVerificacoesPeso(in.ConsumeIntegralInRange<int16_t>(-1, 4));
    b.setUtilizaProtocoloPrt1(in.ConsumeBool());
    b.setProtocoloCapturaPeso(in.ConsumeIntegralInRange<int16_t>(0, 2));
    b.setTamanhoBuffer(in.ConsumeIntegralInRange<int16_t>(-1, 40));
    b.setFormaEnvioPeso(in.ConsumeIntegralInRange<int16_t>(0, 1));
    b.setPosicaoInicioIndicadorPesagem(in.ConsumeIntegral<int16_t>());
    while (in.remaining_bytes() > 0) {
        const std::string quadro = in.ConsumeRandomLengthString(64);
        b.processarString(quadro);
        if (b.TamanhoBuffer() > 0 && quadro.size() != static_cast<size_t>(b.TamanhoBuffer()) &&
            b.StringProcessada())
            std::abort();
    }
    return 0;
}
