/*
 * Sets up a serial station's barcode reader and scale on the user-interface thread and reports
 * their health to the window's SaudeLinha. VerificarPerifericos drives the whole set-up in order.
 * It creates the reader's port and frame splitter and loads the default scale item through
 * Q_Balanca, showing a warning and throwing InicioAbortado when none exists. It then creates the
 * scale's splitter and TCP client, loads the item's parameters, builds the list of scale ports,
 * configures the reader and then the scale (a serial port from the list, or the TCP client), and
 * reports where each device is. LimparBuffers and Fechar queue their work onto contexto_'s thread,
 * and the destructor delivers any still-pending queued call before detaching the splitters from
 * their ports.
 */
#include "station/perifericos_estacao.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

#include "common/text_encoding.h"
#include "dialogs/handler_guard.h"
#include "platform/operator_messages.h"
#include "platform/serial_port_map.h"
#include "platform/station_log.h"
#include "platform/ui_thread_call.h"
#include "station/producao_automatizada.h"
#include "station/saude_linha.h"
#include "weighing/deteccao_porta.h"
#include "weighing/portas.h"

namespace pa::station {
namespace {

// The health of a serial device once its port was set up: open, or missing with the system's
// reason when the device cannot be reached.
// `nome`: the port's name in the parameters (a port that did not open may not have taken it).
// Returns where the device is, as the health names it.
std::string InformarPorta(SaudeLinha& saude, ItemSaude item, const platform::SerialPort& porta,
                          const std::string& nome) {
    // The port's name is looked up as a device path; a name with no mapping is used as the path
    // itself.
    const std::string dispositivo = platform::SerialDevicePath(nome).value_or(nome);
    // A name that maps to a different path reads as the name followed by the path in parentheses,
    // so the health shows both; an unmapped name appears once.
    const std::string onde = dispositivo == nome ? dispositivo : nome + " (" + dispositivo + ")";
    // For a port that did not open, access() on the device tells the two causes apart: a failing
    // check gives the system's reason from errno, and a readable, writable device that still did
    // not open is reported as busy or not configured.
    if (porta.isOpen())
        saude.DispositivoAberto(item, onde);
    else if (::access(dispositivo.c_str(), R_OK | W_OK) != 0)
        saude.DispositivoAusente(item, onde, std::strerror(errno));
    else
        saude.DispositivoAusente(item, onde, "em uso por outro programa ou não configurada");
    return onde;
}

// The workstation's default scale item and its position among the distinct addresses of the
// workstation's items (by port; items without a port, by IP and IP port, after them).
constexpr const char* kBalanca = R"(SELECT B.DESCRICAO_BALANCA,
       B.ID_BALANCA,
       PB.ID_PARAMETRO_BALANCA_ITEM,
       PB.PORTA,
       PB.ID_PARAMETRO_BALANCA,
       (SELECT COUNT(DISTINCT CASE WHEN X.PORTA IS NULL
                                   THEN X.IP || CASE WHEN X.IP_PORTA IS NULL THEN ''
                                                     ELSE ':' || X.IP_PORTA END
                                   ELSE X.PORTA END)
          FROM ORNIX_PCP.PARAMETRO_BALANCA_ITEM X
          JOIN ORNIX_PCP.PARAMETRO_BALANCA XP ON XP.ID_PARAMETRO_BALANCA = X.ID_PARAMETRO_BALANCA
         WHERE XP.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND XP.ESTACAO = :NOME_ESTACAO
           AND (X.PORTA < PB.PORTA
                OR (X.PORTA IS NOT NULL AND PB.PORTA IS NULL)
                OR (X.PORTA IS NULL AND PB.PORTA IS NULL
                    AND X.IP || CASE WHEN X.IP_PORTA IS NULL THEN '' ELSE ':' || X.IP_PORTA END
                        < PB.IP || CASE WHEN PB.IP_PORTA IS NULL THEN ''
                                        ELSE ':' || PB.IP_PORTA END))) INDICE,
       PB.PADRAO,
       P.CODIGO_EMPRESA,
       B.NOME_MODELO_BALANCA
  FROM ORNIX_PCP.PARAMETRO_BALANCA_ITEM PB
  JOIN ORNIX_PCP.BALANCA B ON B.ID_BALANCA = PB.ID_BALANCA
  JOIN ORNIX_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND P.ESTACAO = :NOME_ESTACAO
   AND PB.PADRAO = 1
 ORDER BY PB.PADRAO DESC)";

// One row per serial port of the workstation's scale items, by port.
constexpr const char* kListaBalanca = R"(SELECT (SELECT COUNT(DISTINCT Y.PORTA)
          FROM ORNIX_PCP.PARAMETRO_BALANCA_ITEM Y
         WHERE Y.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
           AND Y.PORTA < PB.PORTA) INDICE,
       PB.PORTA,
       MIN(PB.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM
  FROM ORNIX_PCP.PARAMETRO_BALANCA P
  JOIN ORNIX_PCP.PARAMETRO_BALANCA_ITEM PB ON PB.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND P.ESTACAO = :NOME_ESTACAO
   AND PB.PORTA IS NOT NULL
 GROUP BY P.ID_PARAMETRO_BALANCA, PB.PORTA
 ORDER BY PB.PORTA)";

// The warning is shown first and the exception follows, so whoever catches InicioAbortado knows
// the operator has already been told and shows nothing more.
void Abortar(const char* texto) {
    platform::operatorMessages().show(platform::MessageKind::Warning, {}, texto);
    throw InicioAbortado(texto);
}

// The reader and the scale speak 8-bit text: each byte of a packet is one Latin-1 character, and
// a NUL, which no database text holds, is "?".
QString TextoDoDispositivo(const std::string& bytes) {
    return QString::fromStdString(DeviceTextToUtf8(bytes));
}

// Builds the exception the error dialog shows for a scale socket error, naming the client's host
// and port with the error text.
std::runtime_error ErroSocketBalanca(const platform::TcpClient& cliente, const std::string& erro) {
    return std::runtime_error("Erro de comunicação com a balança em " + cliente.host() + ":" +
                              std::to_string(cliente.port()) + ": " + erro);
}

// A code of 0 means no delimiter and gives an empty string instead of a one-byte NUL; any other
// code gives a one-character string, for example 13 gives the single byte 13.
std::string Caracter(int32_t codigo) {
    return codigo == 0 ? std::string() : std::string(1, static_cast<char>(codigo));
}

}  // namespace

// Each query is bound to its SQL once; its parameters are set anew before every open.
PerifericosEstacao::PerifericosEstacao()
    : Q_Balanca(db::kDataBase, kBalanca), Q_ListaBalanca(db::kDataBase, kListaBalanca) {}

PerifericosEstacao::~PerifericosEstacao() {
    // A closing the reading thread queued still runs: it keeps each serial port's settings.
    QCoreApplication::sendPostedEvents(&contexto_, QEvent::MetaCall);
    // The splitters stop reading before the ports they read go.
    if (DataPacketLeitor)
        DataPacketLeitor->setPort(nullptr);
    if (DataPacketBalanca)
        DataPacketBalanca->setPort(nullptr);
}

void PerifericosEstacao::VerificarPerifericos(TF_ProducaoAutomatizada& janela,
                                              const EstacaoPerifericos& estacao) {
    // The set-up must run on the user-interface thread; the check is an assertion, so it only
    // stops debug builds.
    Q_ASSERT(platform::OnUiThread());
    estacao_ = estacao;
    vHabilitado_UE = estacao.habilitadoUe;

    // Each call replaces the reader's port and splitter, destroying the previous ones through
    // their unique_ptr.
    ComPortLeitor = std::make_unique<platform::SerialPort>();
    DataPacketLeitor = std::make_unique<platform::PacketSplitter>();
    // The window is the connection's context, so packets stop being delivered once the window is
    // destroyed.
    QObject::connect(DataPacketLeitor.get(), &platform::PacketSplitter::packet, &janela,
                     [j = &janela](const std::string& texto) {
                         j->DataPacketLeitorPacket(TextoDoDispositivo(texto));
                     });

    // The query is closed before its parameters are rebound, so open runs again for this
    // workstation and company.
    Q_Balanca.close();
    Q_Balanca.param("NOME_ESTACAO").setAsString(estacao.nomeTerminal);
    Q_Balanca.param("CODIGO_EMPRESA").setAsInteger(estacao.codigoEmpresa);
    Q_Balanca.open();
    // Abortar throws, so nothing below runs when the workstation has no default scale item.
    if (Q_Balanca.isEmpty()) {
        // The operator's message stays the ERP's; plant IT's log says where to look.
        qCWarning(platform::lcDevices).noquote()
            << "nenhuma balança para a estação" << estacao.nomeTerminal.c_str() << "da empresa"
            << estacao.codigoEmpresa
            << "em ornix_pcp.parametro_balanca / ornix_pcp.parametro_balanca_item";
        Abortar("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
    }

    DataPacketBalanca = std::make_unique<platform::PacketSplitter>();
    QObject::connect(DataPacketBalanca.get(), &platform::PacketSplitter::packet, &janela,
                     [j = &janela](const std::string& texto) {
                         j->DataPacketBalancaPacket(TextoDoDispositivo(texto));
                     });
    // The TCP client is created even for a serial scale; in that case SetarConfiguracaoBalanca
    // closes it.
    ssClientBalanca = std::make_unique<platform::TcpClient>();
    // Only the read handler is taken over: errors of the scale's client are not swallowed as the
    // controllers' are, each reaches the error dialog.
    QObject::connect(ssClientBalanca.get(), &platform::TcpClient::dataReceived, &janela,
                     [j = &janela](const std::string& dados) {
                         j->ssClientBalancaRead(QByteArray::fromStdString(dados));
                     });
    QObject::connect(ssClientBalanca.get(), &platform::TcpClient::errorOccurred, &janela,
                     [j = &janela, c = ssClientBalanca.get()](const std::string& erro) {
                         dialogs::HandleException(j, ErroSocketBalanca(*c, erro));
                     });
    // The scale object starts from a fresh value on each set-up; SetarConfiguracaoBalancaGenerica
    // fills its options only for the generic routine.
    pesagem.objBalanca = weighing::TBalanca();

    parametrizado = true;
    // The default item's parameters drive the configuration below.
    pesagem.parametroPeriferico = weighing::CarregarParametrizacaoPeriferico(
        estacao.codigoEmpresa, estacao.nomeTerminal,
        static_cast<int32_t>(Q_Balanca.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asInteger()));
    // Any nonzero value of the flag refuses the start.
    if (pesagem.parametroPeriferico.TerminalSemPortaSerial != 0)
        Abortar("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.");

    // The list must exist before SetarConfiguracaoBalanca looks up the default item's port by its
    // INDICE.
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    SaudeLinha& saude = janela.Saude();
    // Until saude_ is set here, BalancaOuvida does nothing.
    saude_ = &saude;
    // The reader is named by the parameter's port when the item is parametrized, otherwise by the
    // port's own name.
    InformarPorta(saude, ItemSaude::Leitor, *ComPortLeitor,
                  pesagem.parametroPeriferico.Parametrizado
                      ? pesagem.parametroPeriferico.PortaComunicacaoLeitor
                      : ComPortLeitor->portName());
    // Only the generic routine "G" copies the frame layout into the scale's options before the
    // scale is configured.
    if (pesagem.parametroPeriferico.TipoRotinaBalanca == "G")
        SetarConfiguracaoBalancaGenerica();
    pesagem.pesagemAtiva = false;
    SetarConfiguracaoBalanca();
    // A serial scale is reported only when the list gave it a port, and a TCP scale by whether its
    // client is connected right now; any other communication value reports nothing for the scale.
    if (ComPortBalanca && pesagem.parametroPeriferico.balancaComunicacao == "S") {
        ondeBalanca_ =
            InformarPorta(saude, ItemSaude::Balanca, *ComPortBalanca, ComPortBalanca->portName());
    } else if (pesagem.parametroPeriferico.balancaComunicacao == "I") {
        ondeBalanca_ = ssClientBalanca->host() + ":" + std::to_string(ssClientBalanca->port());
        if (ssClientBalanca->isActive())
            saude.DispositivoAberto(ItemSaude::Balanca, ondeBalanca_);
        else
            saude.DispositivoAusente(ItemSaude::Balanca, ondeBalanca_, "sem conexão");
    }
}

// Calls made before VerificarPerifericos reached the health are dropped.
void PerifericosEstacao::BalancaOuvida(bool ouvida) {
    if (!saude_)
        return;
    if (ouvida)
        saude_->DispositivoAberto(ItemSaude::Balanca, ondeBalanca_);
    else
        saude_->DispositivoSilencioso(ItemSaude::Balanca, ondeBalanca_);
}

// The list is built once per object: a later call keeps the first list, even for another station.
void PerifericosEstacao::CriaListaBalanca() {
    if (listaCriada)
        return;
    listaCriada = true;
    Q_ListaBalanca.close();
    Q_ListaBalanca.param("CODIGO_EMPRESA").setAsInteger(estacao_.codigoEmpresa);
    Q_ListaBalanca.param("NOME_ESTACAO").setAsString(estacao_.nomeTerminal);
    Q_ListaBalanca.open();
    for (Q_ListaBalanca.first(); !Q_ListaBalanca.eof(); Q_ListaBalanca.next()) {
        const weighing::TParametrizacaoPeriferico item = weighing::CarregarParametrizacaoPeriferico(
            estacao_.codigoEmpresa, estacao_.nomeTerminal,
            static_cast<int32_t>(
                Q_ListaBalanca.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asInteger()));
        // Each row adds a serial port or a TCP client, chosen by its item's communication type; a
        // row of any other type adds nothing. ObterBalancaLista looks entries up by their
        // position.
        if (item.balancaComunicacao == "S")
            FListaDeBalanca.push_back(std::make_unique<platform::SerialPort>());
        else if (item.balancaComunicacao == "I")
            FListaDeBalanca.push_back(std::make_unique<platform::TcpClient>());
    }
}

void PerifericosEstacao::SetarConfiguracaoLeitor() {
    weighing::ConfigurarPortaLeitor(ComPortLeitor.get(), *DataPacketLeitor,
                                    pesagem.parametroPeriferico);
}

// Copies the generic frame layout from the default item's parameters into the scale's options,
// narrowing each number to 16 bits.
void PerifericosEstacao::SetarConfiguracaoBalancaGenerica() {
    const weighing::TParametrizacaoPeriferico& p = pesagem.parametroPeriferico;
    weighing::OpcoesBalanca& o = pesagem.objBalanca.Opcoes();
    o.PosicaoCaracterEstabilizacao = static_cast<int16_t>(p.PosicoesInicioEstab);
    o.CaracterPesoEstavel = p.CaracterEstab;
    o.PosicaoInicioPeso = static_cast<int16_t>(p.PosicoesInicioPeso);
    o.TamanhoPeso = static_cast<int16_t>(p.TamanhoString);
    o.CasasDecimaisPeso = static_cast<int16_t>(p.NumeroDecimais);
    o.UtilizaEstabilizacaoBalanca = static_cast<int16_t>(p.UtilizaEstabilizacaoBalanca);
    o.QuantidadeVerificacoesPeso = static_cast<int16_t>(p.QuantidadeVerificacaoPeso);
    // The protocol option is on only when the parameter equals 1.
    o.UtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
    o.TamanhoBuffer = static_cast<int16_t>(p.TamanhoBuffer);
    o.CaracterInicioString = p.CaracterInicio;
}

// Serial scale: closes the TCP client, takes the list entry at the default item's INDICE, points
// the splitter at it with its start and stop delimiters, configures the port, and runs detection.
// TCP scale: only while the client is not connected, closes the serial port and configures and
// checks the socket; a connected client is left as it is.
void PerifericosEstacao::SetarConfiguracaoBalanca() {
    weighing::TParametrizacaoPeriferico& p = pesagem.parametroPeriferico;
    if (p.balancaComunicacao == "S") {
        weighing::FecharPorta(ssClientBalanca.get());
        auto* porta = qobject_cast<platform::SerialPort*>(
            ObterBalancaLista(static_cast<int>(Q_Balanca.fieldByName("INDICE").asInteger())));
        // qobject_cast yields null when the entry at that position is a TCP client.
        if (!porta)
            throw std::out_of_range("the default scale item is not a serial port of the list");
        ComPortBalanca = porta;
        DataPacketBalanca->setPort(porta);
        DataPacketBalanca->setStartString(Caracter(p.CaracterInicio));
        DataPacketBalanca->setStopString(Caracter(p.CaracterFim));
        // The port is closed first, so its configuration starts from a closed port.
        if (porta->isOpen())
            porta->close();
        weighing::ConfigurarPortaBalanca(porta, p);
        p.id_parametro_balanca_item = Q_Balanca.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asFloat();
        weighing::DetectarPortaSerialBalanca(p, *porta);
    } else if (p.balancaComunicacao == "I" && !ssClientBalanca->isActive()) {
        if (ComPortBalanca)
            weighing::FecharPorta(ComPortBalanca);
        weighing::ConfigurarPortaBalanca(ssClientBalanca.get(), p);
        weighing::VerificarConexaoSocket(*ssClientBalanca);
    }
}

QObject* PerifericosEstacao::ObterBalancaLista(int indice) const {
    // With two entries, index 2 and any negative index throw.
    if (indice < 0 || static_cast<size_t>(indice) >= FListaDeBalanca.size())
        throw std::out_of_range("scale list index " + std::to_string(indice) + " out of bounds");
    return FListaDeBalanca[static_cast<size_t>(indice)].get();
}

void PerifericosEstacao::LimparBuffers() {
    // The work runs on contexto_'s thread through a queued call that captures this; the destructor
    // delivers such pending calls before the ports go.
    QMetaObject::invokeMethod(
        &contexto_,
        [this] {
            if (ComPortLeitor && ComPortLeitor->isOpen())
                ComPortLeitor->clearBuffers();
            if (ComPortBalanca && ComPortBalanca->isOpen())
                ComPortBalanca->clearBuffers();
        },
        Qt::QueuedConnection);
}

void PerifericosEstacao::Fechar() {
    QMetaObject::invokeMethod(
        &contexto_,
        [this] {
            // ComPortBalanca is a list entry, not owned here; null entries are skipped.
            for (QObject* o :
                 {static_cast<QObject*>(ComPortLeitor.get()), static_cast<QObject*>(ComPortBalanca),
                  static_cast<QObject*>(ssClientBalanca.get())})
                if (o)
                    weighing::FecharPorta(o);
        },
        Qt::QueuedConnection);
}

}  // namespace pa::station
