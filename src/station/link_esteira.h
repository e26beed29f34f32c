// The conveyor link of a running station: the controller socket of the socket vendors (owned by
// the user-interface thread), the reading operation LeituraEsteira of the socket vendors and of
// the serial station, and the replies to a Torfresma controller.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/query.h"
#include "station/canais_estacao.h"
#include "station/controladores_permitidos.h"
#include "station/enquadramento_registros.h"

class QTcpServer;
class QTcpSocket;

namespace pa::platform {
class TcpClient;
}
namespace pa::production {
struct TDadosCaixa;
}

namespace pa::station {

class CanaisEstacao;
class PerifericosEstacao;
class TF_ProducaoAutomatizada;
class TThreadLeitura;

// The record a serial station delivers, with ERROR_0019, for a reader code of the wrong length.
inline constexpr const char* kRegistroInvalido = "00000000000000000000000000000g";

// Where the controllers are: settings conveyor/aplipack_host (default 127.0.0.1),
// conveyor/aplipack_port and conveyor/torfresma_port (default 2000 each); the Torfresma server
// listens on conveyor/torfresma_bind (default every address) and takes connections only from
// the addresses and CIDR ranges in conveyor/torfresma_allowed, separated by commas (default any;
// an invalid entry refuses every peer, ControladoresPermitidos).
struct ConfiguracaoEsteira {
    std::string hostAplipack = "127.0.0.1";
    int portaAplipack = 2000;
    int portaTorfresma = 2000;  // 0: any free port (tests)
    std::string enderecoTorfresma;
    std::vector<std::string> controladoresTorfresma;

    static ConfiguracaoEsteira DasConfiguracoes();
};

// `texto` preceded by as many "0" as `largura` exceeds its length; a longer text is unchanged.
std::string CompletarZeros(const std::string& texto, size_t largura);

// An Aplipack message turned into a reading record. A weight or a product code that is not a
// number (a signed product code is none), a missing pre-label or weight set vERRO (the conversion's
// message, ERROR_0001, ERROR_0002) and return the message itself.
std::string ConverterMensagemAplipack(const std::string& mensagem, std::string& vERRO);

// A controller's 8-bit bytes as text: a NUL, which no database text holds, becomes "?".
std::string TextoControlador(const QByteArray& latin1);

// The monitor line of a connection refused because its address is not a controller's.
inline constexpr const char* kConexaoRecusada =
    "Conexão recusada: o endereço não é de um controlador permitido (conveyor/torfresma_allowed): ";

// The monitor line of a reply whose controller connection closed before it could be sent.
inline constexpr const char* kRespostaDescartada =
    "Conexão do controlador encerrada; resposta não enviada: ";

// The controller's socket: an Aplipack client or a Torfresma server. Lives on the user-interface
// thread; its events fill the window's controller slot through the window's handlers, one
// message at a time. Each Torfresma connection's bytes are cut into records of their own
// (EnquadramentoRegistros), the Aplipack controller's into its messages (MensagensAplipack).
class SocketControlador : public QObject {
    Q_OBJECT
  public:
    explicit SocketControlador(TF_ProducaoAutomatizada& janela);
    ~SocketControlador() override;

    // The socket set-up of the vendor's controller, with its monitor lines and warnings.
    void PrepararAplipack(const ConfiguracaoEsteira& config);
    void PrepararTorfresma(const ConfiguracaoEsteira& config);

    // From the reading thread: the message in the window's slot is taken. It becomes
    // vControleValor, and the connection it came from the one Responder answers from now on.
    // True when the link refused it: incomplete, or longer than kTamanhoMaximoRegistro.
    bool Tomar(CanaisEstacao& canais, const std::string& mensagem);
    // From any thread: the text, as Latin-1 bytes without terminator, to the connection of the
    // message taken last; when that connection is gone the reply is dropped and the monitor log
    // says so.
    void Responder(const std::string& texto);
    // From any thread: drops the connections and stops listening.
    void Fechar();

    int PortaServidor() const;  // the port listened on, 0 when not listening

  private:
    struct Conexao;
    struct Pendente {
        uint64_t conexao;
        RegistroRecebido registro;
    };

    void AceitarConexoes();
    void Receber(uint64_t conexao);
    // The connection's waiting bytes are done waiting: what they make joins the pending records.
    void Encerrar(uint64_t conexao);
    void Desconectada(uint64_t conexao);
    void Advertir(const std::string& detalhe);
    // Hands the oldest record received to the window once its slot has been taken.
    void Entregar();

    QPointer<TF_ProducaoAutomatizada> janela_;
    std::unique_ptr<platform::TcpClient> cliente_;
    std::unique_ptr<QTcpServer> servidor_;
    std::map<uint64_t, std::unique_ptr<Conexao>> conexoes_;  // by number, in order of arrival
    ControladoresPermitidos permitidos_;
    uint64_t ultimaConexao_ = 0;
    bool fechando_ = false;
    // What the controllers sent while the box before was still in the slot: nothing is
    // overwritten.
    std::deque<Pendente> pendentes_;
    Canal canal_ = Canal::ssServerAutomatizacao;  // the window's slot of this vendor's messages
    MensagensAplipack mensagensAplipack_;

    std::mutex tomada_;  // the slot's message and the message taken, across the two threads
    uint64_t conexaoNoCanal_ = 0;   // whose message is in the window's slot
    bool recusadoNoCanal_ = false;  // and whether the link refused it
    uint64_t conexaoTomada_ = 0;    // whose message the reading thread took last
};

// LeituraEsteira of the socket vendors and of the serial station, on the reading thread.
class LinkEsteira {
  public:
    // `socket`: the controller's, required on an Aplipack or Torfresma line.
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
