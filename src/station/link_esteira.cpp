/*
 * Brings the conveyor controllers' records to the reading thread and carries its replies back.
 * SocketControlador works through its own thread's event loop. For Aplipack it keeps one TcpClient
 * whose framed data all goes under one queue number. For Torfresma it listens, admits allowed
 * hosts within connection and descriptor limits, and feeds each socket's records into
 * FilaRegistros, reading no further while that connection's share is full. LinkEsteira, on the
 * reading thread, takes records, replays stored replies, converts Aplipack records and answers
 * through Responder, whose queued write the queue waits for. A serial line instead reads a scanner
 * code, looks it up and weighs the box.
 */
#include "station/link_esteira.h"

#include <sys/resource.h>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "common/text_encoding.h"
#include "platform/metrics.h"
#include "platform/operator_messages.h"
#include "platform/station_log.h"
#include "platform/tcp_client.h"
#include "platform/tcp_listener.h"
#include "production/dados_caixa.h"
#include "production/mensagens_erro.h"
#include "station/canais_estacao.h"
#include "station/consultas_estacao.h"
#include "station/perifericos_estacao.h"
#include "station/producao_automatizada.h"
#include "station/saude_linha.h"
#include "station/servico_estacao.h"
#include "station/thread_leitura.h"

namespace pa::station {
namespace {

constexpr const char* kFalhaAbertura = "Não foi possível abrir a porta de comunicação \"";

// What a controller connection's socket holds unread at most (Qt then stops reading it).
constexpr qint64 kBufferConexao = 4096;

// A whole-number setting from `minimo` (zero unless told) to `maximo` (a day in milliseconds
// unless told).
int Numero(std::string_view chave, int padrao, int minimo = 0, int maximo = 86400000) {
    // Every caller's bounds fit in an int, so the narrowing keeps the value SettingNumber
    // returned.
    return static_cast<int>(SettingNumber(chave, padrao, minimo, maximo));
}

// Both ports default to 2000. Zero is accepted: the listener then binds a free port, which Escutar
// and PortaServidor report through serverPort().
int Porta(std::string_view chave) {
    return Numero(chave, 2000, 0, 65535);
}

// The descriptors this process has open; 0 when they cannot be counted.
long DescritoresAbertos() {
    std::error_code erro;
    long abertos = 0;
    for (std::filesystem::directory_iterator d("/proc/self/fd", erro), fim; !erro && d != fim;
         d.increment(erro))
        ++abertos;
    // If /proc/self/fd cannot be opened or walked, this returns 0, and MotivoRecusa's descriptor
    // check then never refuses.
    return erro ? 0 : abertos - 1;  // the folder's own, open while it is read
}

// The descriptors this process may have open (its soft limit).
long LimiteDescritores() {
    rlimit limite{};
    // A failed query or an unlimited soft limit becomes INT_MAX, so only a real limit can make
    // MotivoRecusa refuse.
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return static_cast<long>(limite.rlim_cur);
}

// Characters `de` to `ate` (1-based, inclusive) of a Latin-1 text; fewer when it is shorter.
std::string Trecho(const std::string& latin1, long long de, long long ate) {
    // Copy takes a start and a count: Trecho(m, 21, 25) asks for 25 - 21 + 1 = 5 characters from
    // the 21st.
    return std::string(Copy(latin1, de, ate - de + 1));
}

std::optional<double> NumeroComPonto(const std::string& texto) {
    // A point is the decimal separator and there is no thousands separator, whatever the locale's
    // settings are. Returns nullopt when the text is not a number.
    FormatSettings ponto;
    ponto.decimalSeparator = '.';
    ponto.thousandSeparator = '\0';
    return TryStrToFloat(texto, ponto);
}

std::string EmGramas(double quilos) {
    // Kilograms to grams as text: 1.25 gives "1250".
    return FloatToStr(quilos * 1000);
}

}  // namespace

ConfiguracaoEsteira ConfiguracaoEsteira::DasConfiguracoes() {
    // Each setting overrides the struct's default when present. The idle timeout is read in whole
    // seconds from 0 to 86400, and 0 leaves a connection's idle timer never started.
    ConfiguracaoEsteira c;
    c.hostAplipack = Setting("conveyor/aplipack_host", c.hostAplipack);
    c.portaAplipack = Porta("conveyor/aplipack_port");
    c.portaTorfresma = Porta("conveyor/torfresma_port");
    c.enderecoTorfresma = Trim(Setting("conveyor/torfresma_bind", ""));
    // The list is split on commas and each entry is trimmed, so "a, ,b" yields the two entries a
    // and b.
    std::istringstream permitidos(Setting("conveyor/torfresma_allowed", ""));
    for (std::string endereco; std::getline(permitidos, endereco, ',');)
        if (std::string limpo = Trim(endereco); !limpo.empty())
            c.controladoresTorfresma.push_back(std::move(limpo));
    c.tentativasEscuta = Numero("conveyor/listen_retries", c.tentativasEscuta);
    c.intervaloTentativaMs = Numero("conveyor/listen_retry_ms", c.intervaloTentativaMs);
    c.maximoConexoes = Numero("conveyor/torfresma_max_connections", c.maximoConexoes, 1, 1000);
    c.inatividadeConexao = std::chrono::seconds(
        Numero("conveyor/torfresma_idle_timeout",
               static_cast<int>(
                   std::chrono::duration_cast<std::chrono::seconds>(c.inatividadeConexao).count()),
               0, 86400));
    return c;
}

std::string CompletarZeros(const std::string& texto, size_t largura) {
    // Left-pads with zeros up to largura, and longer text comes back as is: ("123", 5) gives
    // "00123", while ("123456", 5) stays "123456".
    return texto.size() >= largura ? texto : std::string(largura - texto.size(), '0') + texto;
}

std::string ConverterMensagemAplipack(const std::string& mensagem, std::string& vERRO) {
    // Positions are counted in the Latin-1 form, so an accented character counts once. A weight
    // that is not a number ends the conversion first. The pre-label and weight checks then set
    // kErro0001 and kErro0002, the later one winning when both hold. Any error already in vERRO,
    // even one set before the call, returns the message unchanged.
    const std::string m = Utf8ToLatin1(mensagem);
    const std::string preEtiqueta = Trecho(m, 3, 9);
    const std::string textoPeso = Trecho(m, 21, 25);
    const auto quilos = NumeroComPonto(textoPeso);
    if (!quilos) {
        vERRO = production::MensagemNaoNumero(Latin1ToUtf8(textoPeso));
        return mensagem;
    }
    if (preEtiqueta.empty() || preEtiqueta == "000000")
        vERRO = production::kErro0001;
    if (textoPeso.empty() || textoPeso == "00000" || textoPeso == "000000")
        vERRO = production::kErro0002;
    if (!vERRO.empty())
        return mensagem;
    const std::string textoProduto = Trecho(m, 11, 16);
    // A product code has no sign: "-12345" padded to the record's width would read as no number.
    const auto produto = TryStrToInt(textoProduto);
    if (!produto || *produto < 0) {
        vERRO = production::MensagemNaoInteiro(Latin1ToUtf8(textoProduto));
        return mensagem;
    }
    // Example: product "000123", pre-label "0012345" and weight "1.250" give "000000123" +
    // "0000012345" + "R1" + characters 17 to 19 + "%" + "1250g".
    return Latin1ToUtf8(CompletarZeros(std::to_string(*produto), 9) +
                        CompletarZeros(preEtiqueta, 10) + "R1" + Trecho(m, 17, 19) + "%") +
           EmGramas(*quilos) + "g";
}

CodigoLeitor VerificarCodigoLeitor(const std::string& codigo) {
    // A length other than 25 Latin-1 characters replaces the record with kRegistroInvalido and
    // puts the trimmed code into kErro0019's message. An all-zero pre-label (characters 10 to 19)
    // only sets kErro0001 and keeps the record.
    CodigoLeitor lido;
    lido.registro = Trim(codigo);
    // The reader speaks 8-bit text: its length is counted in characters.
    const std::string latin1 = Utf8ToLatin1(lido.registro);
    if (latin1.size() != 25) {
        lido.vERRO = std::string(production::kErro0019) + ": " + lido.registro;
        lido.registro = kRegistroInvalido;
        return lido;
    }
    lido.preEtiqueta = Trecho(latin1, 10, 19);
    if (lido.preEtiqueta.empty() || lido.preEtiqueta == "0000000000")
        lido.vERRO = production::kErro0001;
    return lido;
}

// One Torfresma connection: its socket, the records its bytes make, and the deadline of the
// bytes still waiting for their "g".
struct SocketControlador::Conexao {
    QPointer<QTcpSocket> socket;
    // Framing state: it holds the connection's bytes until a "g" closes a record.
    EnquadramentoRegistros registros;
    // A single-shot kEsperaRegistro timer. Its timeout runs Encerrar, which hands the unfinished
    // bytes to the queue as a record.
    QTimer prazo;
    QTimer inativa;        // closes the connection once it has been silent for its setting
    std::string endereco;  // the peer's, with the connection's number, for the line's health
};

SocketControlador::SocketControlador(TF_ProducaoAutomatizada& janela,
                                     std::shared_ptr<FilaRegistros> fila)
    : janela_(&janela), fila_(std::move(fila)) {}

SocketControlador::~SocketControlador() {
    // The server takes its connections down with it: their ends no longer concern this link.
    for (const auto& [numero, conexao] : conexoes_)
        if (conexao->socket)
            conexao->socket->disconnect(this);
}

void SocketControlador::Advertir(const std::string& detalhe) {
    // Advertir({}) shows kFalhaAbertura alone; several callers follow a detailed warning with that
    // bare one.
    platform::operatorMessages().show(platform::MessageKind::Warning, platform::kCaptionAdvertencia,
                                      kFalhaAbertura + detalhe);
}

void SocketControlador::PrepararAplipack(const ConfiguracaoEsteira& config) {
    cliente_ = std::make_unique<platform::TcpClient>();
    TF_ProducaoAutomatizada* janela = janela_.data();
    platform::TcpClient* cliente = cliente_.get();
    // This one number tags every record the client receives, before and after any reconnection.
    conexaoCliente_ = fila_->NovaConexao();
    connect(cliente, &platform::TcpClient::dataReceived, this, [this](const std::string& dados) {
        for (QByteArray& mensagem : mensagensAplipack_.Receber(dados))
            fila_->Acrescentar({conexaoCliente_, std::move(mensagem)});
    });
    // config is captured by value, so the host and port outlive the argument. janela_ is checked
    // because it may be null by the time the signal comes.
    connect(cliente, &platform::TcpClient::connected, this, [this, config] {
        platform::StationMetrics::instance().ControllerConnected();
        if (!janela_)
            return;
        const QString onde = QString("%1:%2")
                                 .arg(QString::fromStdString(config.hostAplipack))
                                 .arg(config.portaAplipack);
        janela_->Servico().Controlador("conectado a " + onde);
        janela_->Saude().ControladorConectado(onde.toStdString());
        janela_->Servico().Pronto();
    });
    connect(cliente, &platform::TcpClient::disconnected, this, [this, config] {
        if (janela_)
            janela_->Saude().ControladorDesconectado(config.hostAplipack + ":" +
                                                     std::to_string(config.portaAplipack));
    });
    janela->UsarClienteAutomatizacao(cliente);
    janela->LimparMonitoragem();
    janela->Monitoragem("Inicio Periferico ");
    // The client is new: it has no connection to drop before connecting.
    janela->Monitoragem("Client False");
    try {
        // setHost, setPort or open may throw. The warning is shown and the wait below still runs,
        // so a failed connection adds the bare warning too.
        cliente->setHost(config.hostAplipack);
        cliente->setPort(config.portaAplipack);
        cliente->open();
    } catch (const std::exception& e) {
        Advertir(e.what());
    }
    // Gives the connection the 600 ms the controller is allowed, without blocking the events.
    if (!cliente->waitUntilConnected(600))
        Advertir({});
}

void SocketControlador::PrepararTorfresma(const ConfiguracaoEsteira& config) {
    servidor_ = std::make_unique<platform::TcpListener>();
    connect(servidor_.get(), &platform::TcpListener::newConnection, this,
            &SocketControlador::AceitarConexao);
    // No descriptor left: the listener rests a moment and goes on by itself.
    connect(servidor_.get(), &platform::TcpListener::acceptError, this, [](const QString& erro) {
        qCCritical(platform::lcDevices).noquote() << "conexão de controlador não aceita:" << erro;
    });
    maximoConexoes_ = static_cast<size_t>(std::max(config.maximoConexoes, 1));
    inatividade_ = config.inatividadeConexao;
    permitidos_ = ControladoresPermitidos(config.controladoresTorfresma);
    if (!permitidos_.Invalidas().empty()) {
        std::string invalidas;
        for (const std::string& entrada : permitidos_.Invalidas())
            invalidas += (invalidas.empty() ? "" : ", ") + entrada;
        // Failing closed: a typo must not open the line to any host.
        qCCritical(platform::lcDevices).noquote()
            << "conveyor/torfresma_allowed: entrada inválida:" << invalidas.c_str()
            << "- nenhuma conexão de controlador é aceita até que seja corrigida";
        Advertir("conveyor/torfresma_allowed: endereço inválido: " + invalidas);
    }
    // An empty setting listens on every address. Text that is not an address gives a null
    // QHostAddress, which skips listening altogether and reports the bad setting.
    escuta_ = config.enderecoTorfresma.empty()
                  ? QHostAddress(QHostAddress::Any)
                  : QHostAddress(QString::fromStdString(config.enderecoTorfresma));
    portaEscuta_ = static_cast<quint16>(config.portaTorfresma);
    // Single-shot: Escutar restarts it itself while attempts remain.
    tentativasRestantes_ = config.tentativasEscuta;
    novaTentativa_.setSingleShot(true);
    novaTentativa_.setInterval(config.intervaloTentativaMs);
    connect(&novaTentativa_, &QTimer::timeout, this, &SocketControlador::Escutar);
    if (escuta_.isNull()) {
        if (janela_)
            janela_->Saude().ControladorNaoEscuta(config.enderecoTorfresma, "endereço inválido");
        Advertir("conveyor/torfresma_bind: endereço inválido: " + config.enderecoTorfresma);
        Advertir({});
    } else if (!Escutar()) {
        Advertir(servidor_->errorString().toStdString());
        Advertir({});
    }
}

bool SocketControlador::Escutar() {
    // On success, the health and service lines show serverPort(), the port actually bound. Each
    // failure uses up one attempt and restarts the timer. With conveyor/listen_retries at 3,
    // listening is tried four times, intervaloTentativaMs apart, before aoDesistirEscuta is called
    // once with the final line.
    const QString onde = QString("%1 porta %2").arg(escuta_.toString()).arg(portaEscuta_);
    TF_ProducaoAutomatizada* janela = janela_.data();
    if (servidor_->listen(escuta_, portaEscuta_)) {
        if (janela) {
            janela->Saude().ControladorEscutando(QString("%1 porta %2")
                                                     .arg(escuta_.toString())
                                                     .arg(servidor_->serverPort())
                                                     .toStdString());
            janela->Servico().Controlador("escutando na porta " +
                                          QString::number(servidor_->serverPort()));
            janela->Servico().Pronto();
        }
        return true;
    }
    const QString motivo = servidor_->errorString();
    if (janela) {
        janela->Servico().Controlador(
            QString("não escuta na porta %1: %2").arg(portaEscuta_).arg(motivo));
        janela->Saude().ControladorNaoEscuta(onde.toStdString(), motivo.toStdString());
    }
    if (tentativasRestantes_ > 0) {
        // The failure itself is the health's error line; an attempt repeats it only as info.
        qCInfo(platform::lcLink).noquote()
            << "servidor do controlador: nova tentativa de escutar em" << onde << "em"
            << novaTentativa_.interval() << "ms, restam" << tentativasRestantes_;
        --tentativasRestantes_;
        novaTentativa_.start();
        return false;
    }
    const std::string linha =
        QString("O servidor do controlador não pode escutar na porta %1 (%2): %3")
            .arg(portaEscuta_)
            .arg(escuta_.toString(), motivo)
            .toStdString();
    qCCritical(platform::lcLink).noquote() << QString::fromStdString(linha) << "; desistindo";
    if (aoDesistirEscuta)
        aoDesistirEscuta(linha);
    return false;
}

void SocketControlador::AceitarConexao(QTcpSocket* s) {
    // Parented to the link, so a socket still open is destroyed with it. Refused sockets are
    // aborted, which drops them at once, and are deleted later rather than inside the
    // newConnection handler.
    s->setParent(this);
    const QString endereco = EnderecoNormalizado(s->peerAddress()).toString();
    if (!permitidos_.Permite(s->peerAddress())) {
        if (janela_)
            janela_->Monitoragem(QString::fromStdString(kConexaoRecusada) + endereco);
        qCWarning(platform::lcDevices).noquote()
            << "controlador recusado:" << endereco << "não está em conveyor/torfresma_allowed";
        s->abort();
        s->deleteLater();
        return;
    }
    if (const std::string motivo = MotivoRecusa(); !motivo.empty()) {
        if (janela_)
            janela_->Monitoragem(QString::fromStdString(kConexaoExcedente + motivo + ": ") +
                                 endereco);
        qCWarning(platform::lcDevices).noquote()
            << "controlador recusado:" << endereco << motivo.c_str();
        s->abort();
        s->deleteLater();
        return;
    }
    // Signals are wired by this number, not by pointer. One that arrives after the entry was
    // erased finds nothing in conexoes_ and does nothing.
    const uint64_t numero = fila_->NovaConexao();
    if (janela_)
        janela_->Saude().ControladorConectado(endereco.toStdString() + " conexão " +
                                              std::to_string(numero));
    platform::StationMetrics::instance().ControllerConnected();
    auto conexao = std::make_unique<Conexao>();
    conexao->socket = s;
    conexao->endereco = endereco.toStdString() + " conexão " + std::to_string(numero);
    conexao->prazo.setSingleShot(true);
    conexao->prazo.setInterval(kEsperaRegistro);
    connect(&conexao->prazo, &QTimer::timeout, this, [this, numero] { Encerrar(numero); });
    conexao->inativa.setSingleShot(true);
    conexao->inativa.setInterval(inatividade_);
    // The socket is the timer's context, so the timer stops firing once the socket is destroyed.
    // disconnectFromHost leads to Desconectada through the disconnected signal.
    connect(&conexao->inativa, &QTimer::timeout, s, [numero, s] {
        qCInfo(platform::lcDevices) << "conexão" << numero << "de controlador inativa encerrada";
        s->disconnectFromHost();
    });
    if (inatividade_.count() > 0)
        conexao->inativa.start();
    conexoes_.emplace(numero, std::move(conexao));
    s->setReadBufferSize(kBufferConexao);
    connect(s, &QTcpSocket::readyRead, this, [this, numero] { Receber(numero); });
    connect(s, &QTcpSocket::disconnected, this, [this, numero] { Desconectada(numero); });
}

std::string SocketControlador::MotivoRecusa() const {
    // Capacity is checked first. The descriptor check refuses when the open count exceeds the soft
    // limit less kReservaDescritores.
    if (ConexoesOcupadas() >= maximoConexoes_)
        return "limite de conexões atingido (conveyor/torfresma_max_connections = " +
               std::to_string(maximoConexoes_) + ")";
    if (DescritoresAbertos() > LimiteDescritores() - kReservaDescritores)
        return "descritores de arquivo quase esgotados (limite " +
               std::to_string(LimiteDescritores()) + ")";
    return {};
}

size_t SocketControlador::ConexoesOcupadas() const {
    // A closed connection whose records still wait in the queue keeps its place. With two sockets
    // open, and records waiting from one of them and from a closed one, three are counted.
    size_t ocupadas = conexoes_.size();
    for (const uint64_t numero : fila_->ConexoesAguardando())
        if (!conexoes_.contains(numero))
            ++ocupadas;
    return ocupadas;
}

void SocketControlador::Receber(uint64_t numero) {
    const auto c = conexoes_.find(numero);
    if (c == conexoes_.end() || !c->second->socket)
        return;
    Conexao& conexao = *c->second;
    QTcpSocket& s = *conexao.socket;
    // A record at a time, while the connection has room in the queue: the rest waits in the
    // socket's bounded buffer, and TCP holds the controller's writes. Each piece ends before the
    // second "g" ahead, so that the framing sees what follows a record as it would in one read.
    while (s.bytesAvailable() > 0 && fila_->TemEspaco(numero)) {
        // Example: with "12g34g56" unread, g is 2 and seguinte is 5, so "12g34" is read and the
        // next turn starts at "g56". With no second "g", the whole peeked piece is read.
        const QByteArray olhar = s.peek(2 * kTamanhoMaximoRegistro + 2);
        const qsizetype g = olhar.indexOf('g');
        const qsizetype seguinte = g < 0 ? -1 : olhar.indexOf('g', g + 1);
        const QByteArray bytes = s.read(seguinte < 0 ? olhar.size() : seguinte);
        // Any bytes, whole record or not, restart the idle timer.
        if (inatividade_.count() > 0)
            conexao.inativa.start();
        // Every record the framing completes goes to the queue. The deadline then stops if no
        // bytes wait. It restarts only when this piece held a "g" or it was not running, so bytes
        // trickling in without one do not push it back.
        for (RegistroRecebido& registro : conexao.registros.Receber(bytes))
            fila_->Acrescentar({numero, std::move(registro.texto), registro.recusado});
        // The deadline counts from the first byte after the last "g".
        if (!conexao.registros.Aguardando())
            conexao.prazo.stop();
        else if (bytes.contains('g') || !conexao.prazo.isActive())
            conexao.prazo.start();
    }
}

void SocketControlador::ContinuarLeitura() {
    // Queued onto the link's thread, since the reading thread calls it after each take. Every
    // connection is tried, because any of them may have stopped on a full share.
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::vector<uint64_t> numeros;
            for (const auto& [numero, conexao] : conexoes_)
                numeros.push_back(numero);
            for (const uint64_t numero : numeros)
                Receber(numero);
        },
        Qt::QueuedConnection);
}

void SocketControlador::Encerrar(uint64_t numero) {
    // Unknown numbers are ignored, so a deadline firing after the entry was erased does nothing.
    // Bytes without their "g" still reach the queue, flagged recusado as the framing decides.
    const auto c = conexoes_.find(numero);
    if (c == conexoes_.end())
        return;
    c->second->prazo.stop();
    if (std::optional<RegistroRecebido> registro = c->second->registros.Encerrar())
        fila_->Acrescentar({numero, std::move(registro->texto), registro->recusado});
}

void SocketControlador::Desconectada(uint64_t numero) {
    const auto c = conexoes_.find(numero);
    if (c == conexoes_.end())
        return;
    if (janela_)
        janela_->Saude().ControladorDesconectado(c->second->endereco);
    // What a controller left waiting when it closed is its last message; a stopping station
    // takes no more. Bytes beyond what the connection may have waiting go with it.
    QTcpSocket* s = c->second->socket.data();
    // While the station runs, the rest is read only as far as the connection's share of the queue
    // allows. If bytes are left over, they are dropped with a warning, and the unfinished record
    // goes with them. Otherwise the unfinished bytes become a record. Erasing the entry also
    // destroys its timers.
    if (!fechando_) {
        Receber(numero);
        if (s && s->bytesAvailable() > 0)
            qCWarning(platform::lcLink)
                << "conexão" << numero << "encerrada com" << s->bytesAvailable()
                << "bytes além dos registros que pode ter à espera";
        else
            Encerrar(numero);
    }
    if (s)
        s->deleteLater();
    conexoes_.erase(c);
}

void SocketControlador::Responder(uint64_t numero, const std::string& texto) {
    // The queue takes no other record until this reply has been written, or dropped with the
    // socket.
    std::shared_ptr<FilaRegistros::Resposta> resposta = fila_->Responder(numero);
    QMetaObject::invokeMethod(
        this,
        [this, numero, texto, resposta] {
            const auto c = conexoes_.find(numero);
            QTcpSocket* s = c == conexoes_.end() ? nullptr : c->second->socket.data();
            const bool conectada = s && s->state() == QAbstractSocket::ConnectedState;
            if (conectada && inatividade_.count() > 0)
                c->second->inativa.start();
            // A write that finds the peer gone closes the connection then and there: the
            // connection (c) may be gone after it, the socket is deleted later.
            const bool enviada =
                conectada && s->write(QByteArray::fromStdString(Utf8ToLatin1(texto))) >= 0;
            if (enviada)
                s->flush();  // out now: the controller waits for it
            else if (janela_)
                janela_->Monitoragem(QString::fromStdString(kRespostaDescartada + texto));
            // Escrita(false) tells the queue this record's replies were not all written, so a
            // resend of the record gets them again through RegistroTomado::respostas.
            resposta->Escrita(enviada);
        },
        Qt::QueuedConnection);
}

void SocketControlador::Fechar() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // fechando_ makes Desconectada skip reading and flushing, so nothing a controller
            // sends while the station stops reaches the queue.
            fechando_ = true;
            if (cliente_)
                cliente_->close();
            if (servidor_)
                servidor_->close();
            // A connection with nothing left to send drops out of conexoes_ as it closes: the
            // sockets are listed first. A reply still in a socket's buffer goes out before its
            // connection closes.
            std::vector<QPointer<QTcpSocket>> abertas;
            for (const auto& [numero, conexao] : conexoes_)
                abertas.push_back(conexao->socket);
            for (const QPointer<QTcpSocket>& s : abertas)
                if (s)
                    s->disconnectFromHost();
        },
        Qt::QueuedConnection);
}

int SocketControlador::PortaServidor() const {
    // 0 when no server was prepared or it is not listening.
    return servidor_ && servidor_->isListening() ? servidor_->serverPort() : 0;
}

// Q_LinhaProducao is this link's own query with the thread's SQL, so opening it here leaves the
// thread's instance untouched.
LinkEsteira::LinkEsteira(TThreadLeitura& thread, PerifericosEstacao& perifericos,
                         SocketControlador* socket, FilaRegistros* fila)
    : thread_(thread),
      perifericos_(perifericos),
      socket_(socket),
      fila_(fila),
      Q_Aux(db::kDataBase,
            "select id_pre_etiqueta, id_linha_producao, amostra, data_coleta_amostra"
            "  from ornix_pcp.pre_Etiqueta"
            " where id_pre_etiqueta = :id_pre_etiqueta"),
      Q_LinhaProducao(db::kDataBase, thread.Consultas()->Q_LinhaProducao.sql()) {}

std::string LinkEsteira::LeituraEsteira(production::TDadosCaixa& caixa) {
    // Asuan, or any value outside the switch, reaches the throw: those boxes are not read through
    // this method.
    switch (thread_.vEsteira) {
        case production::FornecedorEsteira::Aplipack:
        case production::FornecedorEsteira::Torfresma:
            return LeituraControlador(caixa);
        case production::FornecedorEsteira::Serial:
            return LeituraSerial(caixa);
        case production::FornecedorEsteira::Asuan:
            break;
    }
    throw std::logic_error("the OPC link reads its boxes itself");
}

std::string LinkEsteira::LeituraControlador(production::TDadosCaixa& caixa) {
    const bool aplipack = thread_.vEsteira == production::FornecedorEsteira::Aplipack;
    thread_.Monitoragem("Aplipack");
    std::optional<RegistroTomado> tomado;
    // A record that comes back with stored replies produces no box: they are sent to its
    // connection and the next record is taken. ContinuarLeitura after every take lets a connection
    // held back by its full share read again.
    for (;;) {
        tomado = fila_->Tomar(thread_.SinalParada());
        if (!tomado)
            return {};
        socket_->ContinuarLeitura();  // its connection has room again
        if (tomado->respostas.empty())
            break;
        thread_.Monitoragem(kRespostaRepetida + tomado->texto);
        qCInfo(platform::lcLink) << "registro já gravado recebido de novo na conexão"
                                 << tomado->registro.conexao << ": resposta repetida";
        for (const std::string& resposta : tomado->respostas)
            socket_->Responder(tomado->registro.conexao, resposta);
    }
    // The connection and the reply list now belong to this record. ResponderControlador addresses
    // and stores replies by them until CaixaConcluida.
    conexaoTomada_ = tomado->registro.conexao;
    respostas_.clear();
    if (aplipack) {
        thread_.Monitoragem("Valor: " + tomado->texto);
        thread_.Monitoragem("vControleValor: " + tomado->controleValor);
    }
    thread_.RetornoServer();
    const std::string& mensagem = tomado->texto;
    // A Torfresma record is returned as taken. Only Aplipack records are converted, and a stop
    // seen just before that returns nothing.
    if (!aplipack) {
        // Bytes that never made a whole record still get their row and their reply.
        if (tomado->registro.recusado)
            caixa.vERRO = std::string(production::kErro0019) + ": " + mensagem;
        return mensagem;
    }
    if (thread_.Terminated())
        return {};
    return ConverterMensagemAplipack(mensagem, caixa.vERRO);
}

void LinkEsteira::ResponderControlador(const std::string& texto) {
    // Replies are kept in order, so Concluir can give the same list to a resend of this record.
    if (!socket_)
        return;
    respostas_.push_back(texto);
    socket_->Responder(conexaoTomada_, texto);
}

void LinkEsteira::CaixaConcluida() {
    // std::exchange hands over the list and leaves respostas_ empty. Without a queue, nothing is
    // recorded.
    if (fila_)
        fila_->Concluir(std::exchange(respostas_, {}));
}

std::string LinkEsteira::LeituraSerial(production::TDadosCaixa& caixa) {
    // The guard clears the peripherals' buffers on every way out, returns and exceptions alike.
    struct LimpezaBuffers {
        PerifericosEstacao& p;
        ~LimpezaBuffers() { p.LimparBuffers(); }
    } limpeza{perifericos_};

    CanaisEstacao& canais = thread_.Canais();
    std::string codigo;
    for (;;) {
        std::optional<std::string> texto =
            canais.AguardarTexto(Canal::ComPortLeitor, thread_.SinalParada(), codigo);
        if (!texto)
            return {};
        codigo = *texto;
        if (!Trim(codigo).empty())
            break;
    }
    const CodigoLeitor lido = VerificarCodigoLeitor(codigo);
    std::string registro = lido.registro;
    if (!lido.vERRO.empty()) {
        caixa.vERRO = lido.vERRO;
        return registro;
    }
    const std::string& preEtiqueta = lido.preEtiqueta;
    Q_Aux.close();
    // A pre-label that is not a number is looked up as 0.
    Q_Aux.param("id_pre_etiqueta").setAsFloat(TryStrToFloat(preEtiqueta).value_or(0));
    Q_Aux.open();
    if (Q_Aux.isEmpty()) {
        caixa.vERRO = production::kErro0004;
        return registro;
    }
    caixa.vLinhaProducao = static_cast<int32_t>(Q_Aux.fieldByName("id_linha_producao").asInteger());
    Q_LinhaProducao.close();
    Q_LinhaProducao.param("id_linha_producao").setAsInteger(caixa.vLinhaProducao);
    Q_LinhaProducao.open();
    if (Q_LinhaProducao.isEmpty()) {
        caixa.vERRO = production::kErro0014;
        return registro;
    }
    // timeout_pesagem becomes vLimite, which Pesar reads as milliseconds.
    thread_.vLimite = static_cast<int>(Q_LinhaProducao.fieldByName("timeout_pesagem").asInteger());
    caixa.vImprimiEtiquetaErro =
        static_cast<int32_t>(Q_LinhaProducao.fieldByName("imprime_etiqueta_erro").asInteger());

    // pesagemAtiva brackets the weighing. An empty weight sets kErro0002; a good one is appended
    // in grams, so 1.25 adds "1250g" to the 25-character record.
    perifericos_.pesagem.pesagemAtiva = true;
    thread_.Sincronizar();
    const std::string peso = Pesar();
    perifericos_.pesagem.pesagemAtiva = false;
    if (peso.empty()) {
        caixa.vERRO = production::kErro0002;
        return registro;
    }
    const auto quilos = TryStrToFloat(peso);
    if (!quilos) {
        caixa.vERRO = production::MensagemNaoNumero(peso);
        return registro;
    }
    return registro + EmGramas(*quilos) + "g";
}

std::string LinkEsteira::Pesar() {
    using Relogio = std::chrono::steady_clock;
    // The window runs from now for vLimite milliseconds; 0 or less reads nothing and returns an
    // empty weight.
    const Relogio::time_point limite = Relogio::now() + std::chrono::milliseconds(thread_.vLimite);
    // balancaComunicacao equal to "I" takes the network channel and its frame builder. Any other
    // value takes the serial port, whose text is only trimmed.
    const bool rede = perifericos_.pesagem.parametroPeriferico.balancaComunicacao == "I";
    const Canal canal = rede ? Canal::ssClientBalanca : Canal::ComPortBalanca;
    CanaisEstacao& canais = thread_.Canais();
    weighing::LeitorPesoGenerico& leitor = perifericos_.pesagem;
    std::string peso;
    bool ouvida = false;
    // Every frame that arrives within the window is read; the last reading counts.
    while (Relogio::now() < limite) {
        const std::optional<std::string> texto = canais.AguardarTextoAte(canal, limite);
        if (!texto)
            break;
        ouvida = true;
        // Each frame is read once: the slot is emptied for the next one.
        canais.Limpar(canal);
        std::string quadro;
        if (rede) {
            leitor.objBalanca.SetUltimaLeituraBalanca(Now());
            leitor.objBalanca.geraStringLeitura(Utf8ToLatin1(*texto), quadro);
        } else
            quadro = Trim(Utf8ToLatin1(*texto));
        // Each non-blank frame overwrites peso, so the reading of the last one counts even when it
        // is empty.
        if (!quadro.empty())
            peso = leitor.LeituraGenerica(quadro);
    }
    perifericos_.BalancaOuvida(ouvida);
    return peso;
}

}  // namespace pa::station
