// Any bytes of an Aplipack controller, cut at any reads: no message is empty, has blanks around it
// or holds a line end once the controller has ended a line; each is a piece of the stream, in
// order. A controller whose first read ends a line has its messages cut at the line ends alone,
// however its reads fall: the stream's lines without their blanks, the empty ones left out, as
// long as no line outgrows the record size limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <cstdlib>
#include <string>
#include <vector>

#include "station/enquadramento_registros.h"
#include "tests/fuzz/fluxo_cortado.h"

namespace {

using pa::station::kTamanhoMaximoRegistro;

bool FimDeLinha(char c) {
    return c == '\r' || c == '\n';
}

// The lines ended in `fluxo`, trimmed, the empty ones left out; false when a line (or the tail
// after the last line end) is longer than the limit.
bool Linhas(const std::string& fluxo, std::vector<QByteArray>& linhas) {
    size_t inicio = 0;
    for (size_t i = 0; i <= fluxo.size(); ++i) {
        if (i - inicio > static_cast<size_t>(kTamanhoMaximoRegistro))
            return false;
        if (i == fluxo.size())
            break;
        if (FimDeLinha(fluxo[i])) {
            QByteArray linha =
                QByteArray::fromStdString(fluxo.substr(inicio, i - inicio)).trimmed();
            if (!linha.isEmpty())
                linhas.push_back(linha);
            inicio = i + 1;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const auto [fluxo, leituras] = pa::fuzz::CortarFluxo(in, 1, 300);

    pa::station::MensagensAplipack mensagens;
    std::vector<QByteArray> recebidas;
    bool porLinha = false;
    size_t onde = 0;
    for (const std::string& leitura : leituras) {
        for (QByteArray& m : mensagens.Receber(QByteArrayView(leitura))) {
            if (m.isEmpty() || m != m.trimmed() ||
                (porLinha && (m.contains('\r') || m.contains('\n'))))
                std::abort();
            const size_t achada = fluxo.find(m.toStdString(), onde);
            if (achada == std::string::npos)
                std::abort();
            onde = achada + static_cast<size_t>(m.size());
            recebidas.push_back(std::move(m));
        }
        porLinha = porLinha || leitura.find_first_of("\r\n") != std::string::npos;
    }

    std::vector<QByteArray> linhas;
    if (!leituras.front().empty() && leituras.front().find_first_of("\r\n") != std::string::npos &&
        Linhas(fluxo, linhas) && recebidas != linhas)
        std::abort();
    return 0;
}
