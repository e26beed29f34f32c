// Any bytes of a controller connection, cut at any reads: no record exceeds the size limit; the
// records, joined, give back the stream, except the bytes the limit drops and trailing blanks; and
// the cut stream gives the records of the stream delivered whole. The one difference reads may
// make: a record whose read ended right after its "g" is delivered then, so bytes without a "g"
// that come after it in a later read are their own incomplete record, not its tail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "station/enquadramento_registros.h"
#include "tests/fuzz/fluxo_cortado.h"

namespace {

using pa::station::EnquadramentoRegistros;
using pa::station::kTamanhoMaximoRegistro;
using pa::station::RegistroRecebido;

std::vector<RegistroRecebido> Enquadrar(const std::vector<std::string>& leituras) {
    EnquadramentoRegistros quadro;
    std::vector<RegistroRecebido> registros;
    for (const std::string& leitura : leituras)
        for (RegistroRecebido& r : quadro.Receber(QByteArrayView(leitura)))
            registros.push_back(std::move(r));
    if (std::optional<RegistroRecebido> r = quadro.Encerrar())
        registros.push_back(std::move(*r));
    if (quadro.Aguardando())
        std::abort();
    return registros;
}

bool Branco(const std::string& s, size_t de) {
    for (size_t i = de; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) > ' ')
            return false;
    return true;
}

// The records cover the stream in order: each starts where the one before ended; a record the
// limit cut is the first kTamanhoMaximoRegistro bytes of bytes that run to the next "g" (or to
// the end); a record accepted has its "g"; what follows the last record is blanks.
void CobremOFluxo(const std::string& fluxo, const std::vector<RegistroRecebido>& registros) {
    size_t p = 0;
    for (const RegistroRecebido& r : registros) {
        const std::string texto = r.texto.toStdString();
        if (texto.empty() || texto.size() > static_cast<size_t>(kTamanhoMaximoRegistro))
            std::abort();
        if (fluxo.compare(p, texto.size(), texto) != 0)
            std::abort();
        p += texto.size();
        if (texto.size() == static_cast<size_t>(kTamanhoMaximoRegistro) && r.recusado) {
            const size_t g = fluxo.find('g', p);
            p = g == std::string::npos ? fluxo.size() : g + 1;
        } else if (!r.recusado && texto.find('g') == std::string::npos)
            std::abort();
    }
    if (!Branco(fluxo, p))
        std::abort();
}

bool Iguais(const RegistroRecebido& a, const RegistroRecebido& b) {
    return a.texto == b.texto && a.recusado == b.recusado;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const auto [fluxo, leituras] = pa::fuzz::CortarFluxo(in, 0, 400);

    const std::vector<RegistroRecebido> inteiro = Enquadrar({fluxo});
    const std::vector<RegistroRecebido> cortado = Enquadrar(leituras);
    CobremOFluxo(fluxo, inteiro);
    CobremOFluxo(fluxo, cortado);

    if (cortado.size() == inteiro.size()) {
        for (size_t i = 0; i < inteiro.size(); ++i)
            if (!Iguais(inteiro[i], cortado[i]))
                std::abort();
        return 0;
    }
    // The whole stream's last record, a record with its tail, came out as the two.
    if (cortado.size() != inteiro.size() + 1)
        std::abort();
    const size_t n = inteiro.size() - 1;
    for (size_t i = 0; i < n; ++i)
        if (!Iguais(inteiro[i], cortado[i]))
            std::abort();
    const RegistroRecebido& registro = cortado[n];
    const RegistroRecebido& cauda = cortado[n + 1];
    if (registro.recusado || !registro.texto.endsWith('g') || !cauda.recusado ||
        cauda.texto.contains('g'))
        std::abort();
    const QByteArray junto = registro.texto + cauda.texto;
    if (inteiro[n].texto != junto.left(kTamanhoMaximoRegistro) ||
        inteiro[n].recusado != (junto.size() > kTamanhoMaximoRegistro))
        std::abort();
    return 0;
}
