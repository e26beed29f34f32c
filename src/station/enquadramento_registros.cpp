#include "station/enquadramento_registros.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/text_encoding.h"

namespace pa::station {
namespace {

// Blanks and control characters alone: what the reading thread trims away to nothing.
bool Branco(QByteArrayView bytes) {
    return Trim(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))).empty();
}

}  // namespace

RegistroRecebido EnquadramentoRegistros::Registro(const QByteArray& texto, bool recusado) {
    return {texto.left(kTamanhoMaximoRegistro), recusado};
}

void EnquadramentoRegistros::Acrescentar(QByteArrayView bytes) {
    const qsizetype cabe = std::min(bytes.size(), kTamanhoMaximoRegistro - cauda_.size());
    cauda_.append(bytes.first(cabe));
    excedeu_ = excedeu_ || !Branco(bytes.sliced(cabe));
}

std::vector<RegistroRecebido> EnquadramentoRegistros::Receber(QByteArrayView bytes) {
    std::vector<RegistroRecebido> registros;
    for (qsizetype g; (g = bytes.indexOf('g')) >= 0; bytes = bytes.sliced(g + 1)) {
        Acrescentar(bytes.first(g + 1));
        // The bytes after the held record had a "g" of their own: they are the next record.
        if (!retido_.isEmpty())
            registros.push_back({std::exchange(retido_, {}), false});
        if (excedeu_)
            registros.push_back(Registro(cauda_, true));
        else
            retido_ = cauda_;
        cauda_.clear();
        excedeu_ = false;
    }
    Acrescentar(bytes);
    if (!retido_.isEmpty() && Branco(cauda_))
        registros.push_back({std::exchange(retido_, {}), false});
    return registros;
}

std::optional<RegistroRecebido> EnquadramentoRegistros::Encerrar() {
    const bool registro = !retido_.isEmpty();
    const QByteArray texto = std::exchange(retido_, {}) + std::exchange(cauda_, {});
    const bool excedeu = std::exchange(excedeu_, false) || texto.size() > kTamanhoMaximoRegistro;
    if (!registro && !excedeu && Branco(texto))
        return std::nullopt;
    // A held record keeps its tail: a record longer than the layout, refused only when too long.
    return Registro(texto, !registro || excedeu);
}

std::vector<QByteArray> MensagensAplipack::Receber(QByteArrayView bytes) {
    resto_ += bytes;
    std::vector<QByteArray> mensagens;
    auto guardar = [&](QByteArray texto) {
        texto = texto.trimmed();
        if (!texto.isEmpty())
            mensagens.push_back(std::move(texto));
    };
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < resto_.size(); ++i)
        if (resto_[i] == '\r' || resto_[i] == '\n') {
            porLinha_ = true;
            guardar(resto_.mid(inicio, i - inicio));
            inicio = i + 1;
        }
    resto_.remove(0, inicio);
    if (!porLinha_) {
        guardar(resto_);
        resto_.clear();
    }
    // A controller that never ends a line does not make the station keep its bytes without end.
    if (resto_.size() > kTamanhoMaximoRegistro) {
        guardar(resto_);
        resto_.clear();
    }
    return mensagens;
}

}  // namespace pa::station
