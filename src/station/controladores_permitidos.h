// The controllers a Torfresma line's server takes connections from (conveyor/torfresma_allowed):
// addresses and CIDR ranges, IPv4 or IPv6. An empty list allows any peer; a list holding an entry
// that is neither refuses every peer until it is mended, never falling back to any.
#pragma once

#include <QHostAddress>
#include <string>
#include <utility>
#include <vector>

namespace pa::station {

class ControladoresPermitidos {
  public:
    // `entradas`: the list's entries, each an address ("10.0.0.21", "fe80::1") or a range
    // ("10.0.0.0/24", "fd00::/64"); blanks around them are ignored, empty ones skipped.
    explicit ControladoresPermitidos(const std::vector<std::string>& entradas = {});

    bool Permite(const QHostAddress& endereco) const;
    // The entries that are no address nor range: while there is one, no peer is allowed.
    const std::vector<std::string>& Invalidas() const { return invalidas_; }

  private:
    std::vector<std::pair<QHostAddress, int>> redes_;  // network and prefix length
    std::vector<std::string> invalidas_;
};

// An IPv4 peer of a server on every address reads as IPv4, not as ::ffff:a.b.c.d.
QHostAddress EnderecoNormalizado(const QHostAddress& endereco);

}  // namespace pa::station
