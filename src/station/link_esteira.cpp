#include "station/link_esteira.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <chrono>
#include <stdexcept>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "common/text_encoding.h"
#include "platform/operator_messages.h"
#include "platform/tcp_client.h"
#include "production/dados_caixa.h"
#include "production/mensagens_erro.h"
#include "station/canais_estacao.h"
#include "station/consultas_estacao.h"
#include "station/perifericos_estacao.h"
#include "station/producao_automatizada.h"
#include "station/thread_leitura.h"

namespace pa::station {
namespace {

constexpr const char* kFalhaAbertura = "Não foi possível abrir a porta de comunicação \"";

int Porta(std::string_view chave) {
    const std::string texto = Setting(chave, "2000");
    const auto porta = TryStrToInt(texto);
    if (!porta || *porta < 0 || *porta > 65535)
        throw std::invalid_argument("invalid port in setting " + std::string(chave) + ": " + texto);
    return static_cast<int>(*porta);
}

// Characters `de` to `ate` (1-based, inclusive) of a Latin-1 text; fewer when it is shorter.
std::string Trecho(const std::string& latin1, size_t de, size_t ate) {
    if (latin1.size() < de)
        return {};
    return latin1.substr(de - 1, ate - de + 1);
}

double NumeroComPonto(const std::string& texto) {
    FormatSettings ponto;
    ponto.decimalSeparator = '.';
    ponto.thousandSeparator = '\0';
    const auto v = TryStrToFloat(texto, ponto);
    if (!v)
        throw std::invalid_argument("'" + Latin1ToUtf8(texto) +
                                    "' is not a valid floating point value");
    return *v;
}

// A record ends with the "g" of its weight: records a controller sent back to back arrive in one
// read and are taken apart there. What follows the last "g" stays with the record before it (a
// record longer than the layout is one message).
std::vector<QByteArray> Registros(const QByteArray& recebido) {
    std::vector<QByteArray> registros;
    qsizetype inicio = 0;
    for (qsizetype fim; (fim = recebido.indexOf('g', inicio)) >= 0; inicio = fim + 1)
        registros.push_back(recebido.mid(inicio, fim + 1 - inicio));
    if (inicio < recebido.size()) {
        if (registros.empty())
            registros.push_back(recebido.mid(inicio));
        else
            registros.back() += recebido.mid(inicio);
    }
    return registros;
}

std::string EmGramas(double quilos) {
    return FloatToStr(quilos * 1000);
}

}  // namespace

ConfiguracaoEsteira ConfiguracaoEsteira::DasConfiguracoes() {
    ConfiguracaoEsteira c;
    c.hostAplipack = Setting("conveyor/aplipack_host", c.hostAplipack);
    c.portaAplipack = Porta("conveyor/aplipack_port");
    c.portaTorfresma = Porta("conveyor/torfresma_port");
    return c;
}

std::string CompletarZeros(const std::string& texto, size_t largura) {
    return texto.size() >= largura ? texto : std::string(largura - texto.size(), '0') + texto;
}

std::string ConverterMensagemAplipack(const std::string& mensagem, std::string& vERRO) {
    const std::string m = Utf8ToLatin1(mensagem);
    const std::string preEtiqueta = Trecho(m, 3, 9);
    const std::string textoPeso = Trecho(m, 21, 25);
    const std::string peso = EmGramas(NumeroComPonto(textoPeso));
    if (preEtiqueta.empty() || preEtiqueta == "000000")
        vERRO = production::kErro0001;
    if (textoPeso.empty() || textoPeso == "00000" || textoPeso == "000000")
        vERRO = production::kErro0002;
    if (!vERRO.empty())
        return mensagem;
    const std::string textoProduto = Trecho(m, 11, 16);
    const auto produto = TryStrToInt(textoProduto);
    if (!produto)
        throw std::invalid_argument("'" + Latin1ToUtf8(textoProduto) +
                                    "' is not a valid integer value");
    return Latin1ToUtf8(CompletarZeros(std::to_string(*produto), 9) +
                        CompletarZeros(preEtiqueta, 10) + "R1" + Trecho(m, 17, 19) + "%") +
           peso + "g";
}

SocketControlador::SocketControlador(TF_ProducaoAutomatizada& janela) : janela_(&janela) {}

SocketControlador::~SocketControlador() = default;

void SocketControlador::Advertir(const std::string& detalhe) {
    platform::operatorMessages().show(platform::MessageKind::Warning, platform::kCaptionAdvertencia,
                                      kFalhaAbertura + detalhe);
}

void SocketControlador::PrepararAplipack(const ConfiguracaoEsteira& config) {
    cliente_ = std::make_unique<platform::TcpClient>();
    TF_ProducaoAutomatizada* janela = janela_.data();
    platform::TcpClient* cliente = cliente_.get();
    connect(cliente, &platform::TcpClient::dataReceived, janela,
            [janela, cliente](const std::string& dados) {
                janela->ssClientAutomatizacaoRead(cliente, QByteArray::fromStdString(dados));
            });
    connect(cliente, &platform::TcpClient::errorOccurred, janela, [janela, cliente] {
        int codigo = 1;
        janela->ssClientAutomatizacaoError(cliente, codigo);
    });
    janela->ssClientAutomatizacao = cliente;
    janela->mmMonitorar->clear();
    janela->Monitoragem("Inicio Periferico ");
    // The client is new: it has no connection to drop before connecting.
    janela->Monitoragem("Client False");
    try {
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
    servidor_ = std::make_unique<QTcpServer>();
    connect(servidor_.get(), &QTcpServer::newConnection, this, &SocketControlador::AceitarConexoes);
    if (!servidor_->listen(QHostAddress::Any, static_cast<quint16>(config.portaTorfresma)))
        Advertir(servidor_->errorString().toStdString());
    if (!servidor_->isListening())
        Advertir({});
}

void SocketControlador::AceitarConexoes() {
    TF_ProducaoAutomatizada* janela = janela_.data();
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
        conexoes_.emplace_back(s);
        if (janela) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                for (QByteArray& registro : Registros(s->readAll()))
                    pendentes_.emplace_back(s, std::move(registro));
                Entregar();
            });
            connect(s, &QTcpSocket::errorOccurred, janela,
                    [janela, s](QAbstractSocket::SocketError e) {
                        int codigo = static_cast<int>(e);
                        janela->ssServerAutomatizacaoClientError(s, codigo);
                    });
        }
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            std::erase_if(conexoes_,
                          [s](const QPointer<QTcpSocket>& c) { return c.isNull() || c == s; });
            s->deleteLater();
        });
    }
}

void SocketControlador::Entregar() {
    TF_ProducaoAutomatizada* janela = janela_.data();
    if (!janela)
        return;
    CanaisEstacao& canais = janela->Canais();
    while (!pendentes_.empty()) {
        const std::string controle = canais.Ler(Canal::ControleValor);
        const std::string atual = Trim(canais.Ler(Canal::ssServerAutomatizacao));
        if (!atual.empty() && atual != controle)
            return;  // the reading thread has not taken it yet
        auto [conexao, bytes] = std::move(pendentes_.front());
        pendentes_.pop_front();
        janela->ssServerAutomatizacaoClientRead(conexao.data(), bytes);
    }
}

void SocketControlador::MensagemTomada() {
    QMetaObject::invokeMethod(this, &SocketControlador::Entregar, Qt::QueuedConnection);
}

void SocketControlador::Responder(const std::string& texto) {
    const QByteArray bytes = QByteArray::fromStdString(Utf8ToLatin1(texto));
    QMetaObject::invokeMethod(
        this,
        [this, bytes] {
            for (const QPointer<QTcpSocket>& c : conexoes_)
                if (c && c->state() == QAbstractSocket::ConnectedState) {
                    c->write(bytes);
                    c->flush();  // out now: the controller waits for it
                    return;
                }
        },
        Qt::QueuedConnection);
}

void SocketControlador::Fechar() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (cliente_)
                cliente_->close();
            if (servidor_)
                servidor_->close();
            // A reply still in the socket's buffer goes out before the connection closes.
            for (const QPointer<QTcpSocket>& c : conexoes_)
                if (c)
                    c->disconnectFromHost();
        },
        Qt::QueuedConnection);
}

int SocketControlador::PortaServidor() const {
    return servidor_ && servidor_->isListening() ? servidor_->serverPort() : 0;
}

LinkEsteira::LinkEsteira(TThreadLeitura& thread, PerifericosEstacao& perifericos,
                         SocketControlador* socket)
    : thread_(thread),
      perifericos_(perifericos),
      socket_(socket),
      Q_Aux(db::kDataBase,
            "select id_pre_etiqueta, id_linha_producao, amostra, data_coleta_amostra"
            "  from ornix_pcp.pre_Etiqueta"
            " where id_pre_etiqueta = :id_pre_etiqueta"),
      Q_LinhaProducao(db::kDataBase, thread.Consultas()->Q_LinhaProducao.sql()) {}

std::string LinkEsteira::LeituraEsteira(production::TDadosCaixa& caixa) {
    if (thread_.vEsteira == kAplipack || thread_.vEsteira == kTorfresma)
        return LeituraControlador(caixa);
    return LeituraSerial(caixa);
}

std::string LinkEsteira::LeituraControlador(production::TDadosCaixa& caixa) {
    const bool aplipack = thread_.vEsteira == kAplipack;
    const Canal canal = aplipack ? Canal::ssClientAutomatizacao : Canal::ssServerAutomatizacao;
    CanaisEstacao& canais = thread_.Canais();
    thread_.Monitoragem("Aplipack");
    std::string mensagem;
    // The slot is looked at each time it is written; a message counts once it differs from the
    // last one taken.
    std::string visto = canais.Ler(Canal::ControleValor);
    for (;;) {
        std::optional<std::string> texto =
            canais.AguardarTexto(canal, thread_.SinalParada(), visto);
        if (!texto)
            return {};
        const std::string controle = canais.Ler(Canal::ControleValor);
        if (aplipack) {
            thread_.Monitoragem("Valor: " + *texto);
            thread_.Monitoragem("vControleValor: " + controle);
        }
        visto = *texto;
        mensagem = aplipack ? *texto : Trim(*texto);
        if (!mensagem.empty() && mensagem != controle)
            break;
    }
    canais.Gravar(Canal::ControleValor, mensagem);
    if (socket_)
        socket_->MensagemTomada();
    thread_.RetornoServer();
    if (!aplipack)
        return mensagem;
    if (thread_.Terminated())
        return {};
    return ConverterMensagemAplipack(mensagem, caixa.vERRO);
}

std::string LinkEsteira::LeituraSerial(production::TDadosCaixa& caixa) {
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
    codigo = Trim(codigo);
    // The reader speaks 8-bit text: its length is counted in characters.
    if (Utf8ToLatin1(codigo).size() != 25) {
        caixa.vERRO = std::string(production::kErro0019) + ": " + codigo;
        return kRegistroInvalido;
    }
    std::string registro = codigo;
    const std::string preEtiqueta = Trecho(Utf8ToLatin1(registro), 10, 19);
    if (preEtiqueta.empty() || preEtiqueta == "0000000000") {
        caixa.vERRO = production::kErro0001;
        return registro;
    }
    Q_Aux.close();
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
    thread_.vLimite = static_cast<int>(Q_LinhaProducao.fieldByName("timeout_pesagem").asInteger());
    caixa.vImprimiEtiquetaErro =
        static_cast<int32_t>(Q_LinhaProducao.fieldByName("imprime_etiqueta_erro").asInteger());

    perifericos_.pesagem.pesagemAtiva = true;
    thread_.Sincronizar();
    const std::string peso = Pesar();
    perifericos_.pesagem.pesagemAtiva = false;
    if (peso.empty()) {
        caixa.vERRO = production::kErro0002;
        return registro;
    }
    const auto quilos = TryStrToFloat(peso);
    if (!quilos)
        throw std::invalid_argument("'" + peso + "' is not a valid floating point value");
    return registro + EmGramas(*quilos) + "g";
}

std::string LinkEsteira::Pesar() {
    using Relogio = std::chrono::steady_clock;
    const Relogio::time_point limite = Relogio::now() + std::chrono::milliseconds(thread_.vLimite);
    const bool rede = perifericos_.pesagem.parametroPeriferico.balancaComunicacao == "I";
    const Canal canal = rede ? Canal::ssClientBalanca : Canal::ComPortBalanca;
    CanaisEstacao& canais = thread_.Canais();
    weighing::LeitorPesoGenerico& leitor = perifericos_.pesagem;
    std::string peso;
    // Every frame that arrives within the window is read; the last reading counts.
    while (Relogio::now() < limite) {
        const std::optional<std::string> texto = canais.AguardarTextoAte(canal, limite);
        if (!texto)
            break;
        // Each frame is read once: the slot is emptied for the next one.
        canais.Limpar(canal);
        std::string quadro;
        if (rede) {
            leitor.objBalanca.setUltimaLeituraBalanca(Now());
            leitor.objBalanca.geraStringLeitura(Utf8ToLatin1(*texto), quadro);
        } else
            quadro = Trim(Utf8ToLatin1(*texto));
        if (!quadro.empty())
            peso = leitor.LeituraGenerica(quadro);
    }
    return peso;
}

}  // namespace pa::station
