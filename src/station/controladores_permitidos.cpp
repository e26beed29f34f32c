/*
 * Turns the allowed-controller entries into networks with prefix lengths and keeps apart the
 * entries that parse as neither an address nor a range. Peers are then matched against those
 * networks after IPv4-mapped IPv6 addresses are folded to plain IPv4.
 */
#include "station/controladores_permitidos.h"

#include <algorithm>

#include "common/text_encoding.h"

namespace pa::station {

QHostAddress EnderecoNormalizado(const QHostAddress& endereco) {
    bool ipv4 = false;
    const quint32 v4 = endereco.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4) : endereco;
}

ControladoresPermitidos::ControladoresPermitidos(const std::vector<std::string>& entradas) {
    for (const std::string& entrada : entradas) {
        const std::string texto = Trim(entrada);
        if (texto.empty())
            continue;
        const QString q = QString::fromStdString(texto);
        std::pair<QHostAddress, int> rede;
        if (q.contains('/')) {
            rede = QHostAddress::parseSubnet(q);
        } else if (const QHostAddress endereco(q); !endereco.isNull()) {
            // A bare address becomes a single-host range, /32 for IPv4 or /128 for IPv6.
            const QHostAddress normalizado = EnderecoNormalizado(endereco);
            rede = {normalizado,
                    normalizado.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        // parseSubnet reports a failure as a null address with -1. A bare entry that fails to
        // parse leaves rede value-initialized, with a null address, so it lands among the invalid
        // entries too.
        if (rede.first.isNull() || rede.second < 0)
            invalidas_.push_back(texto);
        else
            redes_.push_back(rede);
    }
}

bool ControladoresPermitidos::Permite(const QHostAddress& endereco) const {
    if (!invalidas_.empty())
        return false;
    if (redes_.empty())
        return true;
    const QHostAddress peer = EnderecoNormalizado(endereco);
    return std::any_of(redes_.begin(), redes_.end(),
                       [&](const auto& rede) { return peer.isInSubnet(rede.first, rede.second); });
}

}  // namespace pa::station
