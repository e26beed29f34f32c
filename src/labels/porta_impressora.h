// A printer port opened for writing: a device or file path, a network label printer's raw port
// ("host:port" or "tcp://host:port") or the default print queue ("TSPRN"/"PRN"); while a
// DesvioImpressao is in place, none of them: the bytes go to it when the port closes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pa::labels {

// Which step of using a port failed, so that each caller can word its own message.
class ErroPorta : public std::runtime_error {
  public:
    enum class Etapa { Preparar, Abrir, Escrever, Fechar };
    ErroPorta(Etapa etapa, const std::string& detalhe)
        : std::runtime_error(detalhe), etapa_(etapa) {}
    Etapa etapa() const { return etapa_; }

  private:
    Etapa etapa_;
};

// True for the names that mean the default printer; letter case counts.
bool EhImpressoraPadrao(std::string_view porta, bool aceitaPrn);

class PortaImpressora {
  public:
    // Opens the port (throws ErroPorta with Preparar or Abrir). `impressoraPadrao`: the name is
    // the default printer's (a plain-text job on the default queue).
    PortaImpressora(const std::string& porta, bool impressoraPadrao);
    ~PortaImpressora();
    PortaImpressora(const PortaImpressora&) = delete;
    PortaImpressora& operator=(const PortaImpressora&) = delete;

    void Escrever(std::string_view bytes);  // throws ErroPorta(Escrever)
    void Fechar();                          // throws ErroPorta(Fechar); once only

    class Canal;

  private:
    std::unique_ptr<Canal> canal_;
};

// The raw-port address of a network printer name ("host:port", "tcp://host:port", the port 1 to
// 65535 in digits), if it is one.
struct EnderecoRede {
    std::string host;
    int porta = 0;
};
bool LerEnderecoRede(std::string_view nome, EnderecoRede& endereco);

}  // namespace pa::labels
