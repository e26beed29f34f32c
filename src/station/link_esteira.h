// The conveyor link of a running station: the controller socket of the socket vendors (owned by
// the user-interface thread), the reading operation LeituraEsteira of the socket vendors and of
// the serial station, and the replies to a Torfresma controller.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "station/canais_estacao.h"
#include "station/controladores_permitidos.h"
#include "station/enquadramento_registros.h"
#include "station/fila_registros.h"

class QTcpSocket;

namespace pa::platform {
class TcpClient;
class TcpListener;
}  // namespace pa::platform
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
// an invalid entry refuses every peer, ControladoresPermitidos). It keeps at most
// conveyor/torfresma_max_connections controller connections (default 4) and closes one that has
// sent nothing for conveyor/torfresma_idle_timeout seconds (default 600; 0: never).
// A port it cannot listen on is tried again conveyor/listen_retries times (default 5),
// conveyor/listen_retry_ms apart (default 2000); then the reading ends with a failure.
struct ConfiguracaoEsteira {
    std::string hostAplipack = "127.0.0.1";
    int portaAplipack = 2000;
    int portaTorfresma = 2000;  // 0: any free port (tests)
    std::string enderecoTorfresma;
    std::vector<std::string> controladoresTorfresma;
    int tentativasEscuta = 5;
    int intervaloTentativaMs = 2000;
    int maximoConexoes = 4;
    std::chrono::milliseconds inatividadeConexao{600000};  // 0: never

    static ConfiguracaoEsteira DasConfiguracoes();
};

// `texto` preceded by as many "0" as `largura` exceeds its length; a longer text is unchanged.
std::string CompletarZeros(const std::string& texto, size_t largura);

// An Aplipack message turned into a reading record. A weight or a product code that is not a
// number (a signed product code is none), a missing pre-label or weight set vERRO (the conversion's
// message, ERROR_0001, ERROR_0002) and return the message itself.
std::string ConverterMensagemAplipack(const std::string& mensagem, std::string& vERRO);

// A reader's code as a serial station checks it before it looks its pre-label up: the code
// without blanks around it; of other than 25 characters, kRegistroInvalido and ERROR_0019 with the
// code; without a pre-label number (characters 10 to 19 empty or zeros), the code and ERROR_0001.
struct CodigoLeitor {
    std::string registro;
    std::string vERRO;
    std::string preEtiqueta;  // characters 10 to 19, in the reader's 8-bit text
};
CodigoLeitor VerificarCodigoLeitor(const std::string& codigo);
// The monitor line of a connection refused because the station keeps as many as it may, or its
// file descriptors are nearly used up (kReservaDescritores).
inline constexpr const char* kConexaoExcedente = "Conexão recusada, sem lugar para ela: ";
// The file descriptors a station keeps free for its own work (database, printers, the event
// loop): a controller connection that would leave fewer is refused.
inline constexpr int kReservaDescritores = 64;

// The monitor line of a connection refused because its address is not a controller's.
inline constexpr const char* kConexaoRecusada =
    "Conexão recusada: o endereço não é de um controlador permitido (conveyor/torfresma_allowed): ";

// The monitor line of a record already recorded that came again and had its replies again.
inline constexpr const char* kRespostaRepetida =
    "Registro já gravado recebido de novo; resposta repetida sem nova gravação: ";

// The monitor line of a reply whose controller connection closed before it could be sent.
inline constexpr const char* kRespostaDescartada =
    "Conexão do controlador encerrada; resposta não enviada: ";

// The controller's socket: an Aplipack client or a Torfresma server. Lives on the user-interface
// thread; its events put each record a controller sends into the line's record queue, with the
// connection it came on (the handlers ssClientAutomatizacaoRead and
// ssServerAutomatizacaoClientRead of the window). Each Torfresma connection's bytes are cut into
// records of their own (EnquadramentoRegistros), the Aplipack controller's into its messages
// (MensagensAplipack).
class SocketControlador : public QObject {
    Q_OBJECT
  public:
    SocketControlador(TF_ProducaoAutomatizada& janela, std::shared_ptr<FilaRegistros> fila);
    ~SocketControlador() override;

    // The socket set-up of the vendor's controller, with its monitor lines and warnings.
    void PrepararAplipack(const ConfiguracaoEsteira& config);
    void PrepararTorfresma(const ConfiguracaoEsteira& config);

    // From any thread: the text, as Latin-1 bytes without terminator, to `conexao`; when that
    // connection is gone the reply is dropped and the monitor log says so. The queue takes no
    // record until the reply has been written or dropped.
    void Responder(uint64_t conexao, const std::string& texto);
    // From any thread: drops the connections and stops listening.
    void Fechar();
    // From any thread: a record has been taken; the connections read on while they have room.
    void ContinuarLeitura();

    int PortaServidor() const;  // the port listened on, 0 when not listening

    // Called on the user-interface thread when the server's port still cannot be listened on
    // after the last retry, with the monitor line that says so. During the preparation itself
    // (no retries), it is called before PrepararTorfresma returns.
    std::function<void(const std::string& motivo)> aoDesistirEscuta;

  private:
    struct Conexao;

    // One attempt to listen; a failure is logged and retried, or given up after the last retry.
    bool Escutar();
    void AceitarConexao(QTcpSocket* socket);
    // Why a permitted peer's new connection cannot be kept, or nothing.
    std::string MotivoRecusa() const;
    // Controller connections that hold a place: open, or closed with records still waiting.
    size_t ConexoesOcupadas() const;
    void Receber(uint64_t conexao);
    // The connection's waiting bytes are done waiting: the record they make joins the queue.
    void Encerrar(uint64_t conexao);
    void Desconectada(uint64_t conexao);
    void Advertir(const std::string& detalhe);

    QPointer<TF_ProducaoAutomatizada> janela_;
    const std::shared_ptr<FilaRegistros> fila_;
    std::unique_ptr<platform::TcpClient> cliente_;
    uint64_t conexaoCliente_ = 0;  // the Aplipack client's connection number
    std::unique_ptr<platform::TcpListener> servidor_;
    std::map<uint64_t, std::unique_ptr<Conexao>> conexoes_;  // by number, in order of arrival
    QHostAddress escuta_;
    quint16 portaEscuta_ = 0;
    int tentativasRestantes_ = 0;
    QTimer novaTentativa_;
    ControladoresPermitidos permitidos_;
    size_t maximoConexoes_ = 4;
    std::chrono::milliseconds inatividade_{0};
    bool fechando_ = false;
    MensagensAplipack mensagensAplipack_;
};

// LeituraEsteira of the socket vendors and of the serial station, on the reading thread.
class LinkEsteira {
  public:
    // `socket` and `fila`: the controller's socket and the line's record queue, required on an
    // Aplipack or Torfresma line.
    LinkEsteira(TThreadLeitura& thread, PerifericosEstacao& perifericos,
                SocketControlador* socket = nullptr, FilaRegistros* fila = nullptr);

    // The next reading record; empty when a stop was requested. May set caixa.vERRO and, on a
    // serial station, caixa.vLinhaProducao and caixa.vImprimiEtiquetaErro.
    std::string LeituraEsteira(production::TDadosCaixa& caixa);
    // The text to the connection of the record taken last (Torfresma).
    void ResponderControlador(const std::string& texto);
    // The box of the record taken last has been recorded and answered.
    void CaixaConcluida();

  private:
    std::string LeituraControlador(production::TDadosCaixa& caixa);
    std::string LeituraSerial(production::TDadosCaixa& caixa);
    // The weighing window: the last weight text (kg) the scale gave within vLimite ms.
    std::string Pesar();

    TThreadLeitura& thread_;
    PerifericosEstacao& perifericos_;
    SocketControlador* socket_;
    FilaRegistros* fila_;
    uint64_t conexaoTomada_ = 0;          // the connection of the record taken last
    std::vector<std::string> respostas_;  // and the replies it has had
    db::Query Q_Aux, Q_LinhaProducao;
};

}  // namespace pa::station
