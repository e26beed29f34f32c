// The conveyor link of a running station: the controller socket of the socket vendors (owned by
// the user-interface thread), the reading operation LeituraEsteira of the socket vendors and of
// the serial station, and the replies to a Torfresma controller.
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"

class QTcpServer;
class QTcpSocket;

namespace pa::platform {
class TcpClient;
}
namespace pa::production {
struct TDadosCaixa;
}

namespace pa::station {

class PerifericosEstacao;
class TF_ProducaoAutomatizada;
class TThreadLeitura;

inline constexpr const char* kAplipack = "Aplipack";
inline constexpr const char* kTorfresma = "Torfresma";
// The record a serial station delivers, with ERROR_0019, for a reader code of the wrong length.
inline constexpr const char* kRegistroInvalido = "00000000000000000000000000000g";

// Where the controllers are: settings conveyor/aplipack_host (default 127.0.0.1),
// conveyor/aplipack_port and conveyor/torfresma_port (default 2000 each).
struct ConfiguracaoEsteira {
    std::string hostAplipack = "127.0.0.1";
    int portaAplipack = 2000;
    int portaTorfresma = 2000;  // 0: any free port (tests)

    static ConfiguracaoEsteira DasConfiguracoes();
};

// `texto` preceded by as many "0" as `largura` exceeds its length; a longer text is unchanged.
std::string CompletarZeros(const std::string& texto, size_t largura);

// An Aplipack message turned into a reading record. A missing pre-label or weight sets vERRO
// (ERROR_0001, ERROR_0002) and returns the message itself. Throws std::invalid_argument when the
// weight or the product code is not a number.
std::string ConverterMensagemAplipack(const std::string& mensagem, std::string& vERRO);

// The controller's socket: an Aplipack client or a Torfresma server. Lives on the user-interface
// thread; its events fill the window's controller slots through the window's handlers.
class SocketControlador : public QObject {
    Q_OBJECT
  public:
    explicit SocketControlador(TF_ProducaoAutomatizada& janela);
    ~SocketControlador() override;

    // The socket set-up of the vendor's controller, with its monitor lines and warnings.
    void PrepararAplipack(const ConfiguracaoEsteira& config);
    void PrepararTorfresma(const ConfiguracaoEsteira& config);

    // From any thread: the text, as Latin-1 bytes without terminator, to the first connection of
    // the server; nothing when no controller is connected.
    void Responder(const std::string& texto);
    // From any thread: drops the connections and stops listening.
    void Fechar();
    // From any thread: the reading thread has taken the controller's message; the next one
    // received meanwhile goes to the window's slot.
    void MensagemTomada();

    int PortaServidor() const;  // the port listened on, 0 when not listening

  private:
    void AceitarConexoes();
    void Advertir(const std::string& detalhe);
    // Hands the oldest message received to the window once its slot has been taken.
    void Entregar();

    QPointer<TF_ProducaoAutomatizada> janela_;
    std::unique_ptr<platform::TcpClient> cliente_;
    std::unique_ptr<QTcpServer> servidor_;
    std::vector<QPointer<QTcpSocket>> conexoes_;  // in order of arrival
    // What a controller sent while the box before was still in the slot: nothing is overwritten.
    std::deque<std::pair<QPointer<QTcpSocket>, QByteArray>> pendentes_;
};

// LeituraEsteira of the socket vendors and of the serial station, on the reading thread.
class LinkEsteira {
  public:
    LinkEsteira(TThreadLeitura& thread, PerifericosEstacao& perifericos,
                SocketControlador* socket = nullptr);

    // The next reading record; empty when a stop was requested. May set caixa.vERRO and, on a
    // serial station, caixa.vLinhaProducao and caixa.vImprimiEtiquetaErro.
    std::string LeituraEsteira(production::TDadosCaixa& caixa);

  private:
    std::string LeituraControlador(production::TDadosCaixa& caixa);
    std::string LeituraSerial(production::TDadosCaixa& caixa);
    // The weighing window: the last weight text (kg) the scale gave within vLimite ms.
    std::string Pesar();

    TThreadLeitura& thread_;
    PerifericosEstacao& perifericos_;
    SocketControlador* socket_;
    db::Query Q_Aux, Q_LinhaProducao;
};

}  // namespace pa::station
