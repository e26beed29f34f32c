// Any parser settings and any frames: processarString must neither crash nor accept a frame of
// the wrong length.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "common/format_settings.h"
#include "weighing/balanca.h"

// Sets the global separators and every parser option from the input, then feeds frames until the
// input runs out. The only check is for a positive TamanhoBuffer: a frame whose length differs
// from it must not leave StringProcessada true.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The thousand separator is always the other of ',' and '.', so the two never coincide.
    pa::formatSettings().decimalSeparator = in.ConsumeBool() ? ',' : '.';
    pa::formatSettings().thousandSeparator =
        pa::formatSettings().decimalSeparator == ',' ? '.' : ',';
    pa::weighing::TBalanca b;
    b.Opcoes().PosicaoCaracterEstabilizacao = in.ConsumeIntegral<int16_t>();
    b.Opcoes().CaracterPesoEstavel = in.ConsumeRandomLengthString(2);
    // Start and size go down to -2 and up to 40, so they can be negative or reach past a short
    // frame.
    b.Opcoes().PosicaoInicioPeso = in.ConsumeIntegralInRange<int16_t>(-2, 40);
    b.Opcoes().TamanhoPeso = in.ConsumeIntegralInRange<int16_t>(-2, 40);
    b.Opcoes().CasasDecimaisPeso = in.ConsumeIntegral<int16_t>();
    b.Opcoes().UtilizaEstabilizacaoBalanca = in.ConsumeIntegralInRange<int16_t>(-1, 2);
    b.Opcoes().QuantidadeVerificacoesPeso = in.ConsumeIntegralInRange<int16_t>(-1, 4);
    b.Opcoes().UtilizaProtocoloPrt1 = in.ConsumeBool();
    b.Opcoes().ProtocoloCapturaPeso = in.ConsumeIntegralInRange<int16_t>(0, 2);
    // A value of -1 or 0 here leaves the length check below unused for the whole run.
    b.Opcoes().TamanhoBuffer = in.ConsumeIntegralInRange<int16_t>(-1, 40);
    b.Opcoes().FormaEnvioPeso = in.ConsumeIntegralInRange<int16_t>(0, 1);
    b.Opcoes().PosicaoInicioIndicadorPesagem = in.ConsumeIntegral<int16_t>();
    while (in.remaining_bytes() > 0) {
        // A frame holds at most 64 characters, so a TamanhoBuffer up to 40 can match it exactly or
        // miss it either way.
        const std::string quadro = in.ConsumeRandomLengthString(64);
        b.processarString(quadro);
        if (b.Opcoes().TamanhoBuffer > 0 &&
            quadro.size() != static_cast<size_t>(b.Opcoes().TamanhoBuffer) && b.StringProcessada())
            std::abort();
    }
    return 0;
}
