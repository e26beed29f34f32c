/*
 * Applies a TParametrizacaoPeriferico to the station's communication components and opens, checks
 * and closes them. A workstation without parameters relies on PORT.INI in the work folder.
 * FecharPorta stores an open serial port's settings there before closing, and
 * ConfigurarPortaBalanca and ConfigurarPortaLeitor, which always close first, load them back when
 * the record is not parametrized. Parametrized records go through AplicarConfiguracao, which
 * overrides the port's settings only with values it accepts. Components are told apart by
 * qobject_cast, and an unknown one is reported to the operator.
 */
#include "weighing/portas.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <filesystem>
#include <span>

#include "common/text_encoding.h"
#include "platform/operator_messages.h"
#include "weighing/rotinas.h"

namespace pa::weighing {

using platform::SerialPort;
using platform::TcpClient;

namespace {

// The scale takes every standard rate, the barcode reader only these.
constexpr std::array kBaudsLeitor = {2400, 4800, 9600, 14400, 19200, 38400};

// Every warning here goes through the operator message service with the warning caption.
void Advertir(const std::string& texto) {
    platform::operatorMessages().show(platform::MessageKind::Warning, platform::kCaptionAdvertencia,
                                      texto);
}

void AvisarPortaIndisponivel(const std::string& porta) {
    Advertir("Porta de Comunicação parametrizada \"" + porta +
             "\" não existe ou está indisponível.");
}

void AvisarDispositivoDesconhecido() {
    Advertir("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
}

// The record's serial settings onto a port; values outside the table leave the port's own.
void AplicarConfiguracao(SerialPort& porta, std::span<const int> bauds,
                         const ConfiguracaoSerial& serial) {
    // A rate not in the table, including 0 from an unset column, leaves the port's current rate.
    for (int b : bauds)
        if (b == serial.BitsSegundos)
            porta.setBaudRate(serial.BitsSegundos);
    // Data bits outside 5..8 are ignored the same way.
    if (serial.BitsDados >= 5 && serial.BitsDados <= 8)
        porta.setDataBits(serial.BitsDados);
    // The comparisons are exact: only 1.0 and 1.5 map to one and to one and a half stop bits.
    // Every other value, 0 and 2 included, gives two.
    porta.setStopBits(serial.BitsParada == 1.0   ? platform::StopBits::One
                      : serial.BitsParada == 1.5 ? platform::StopBits::OneAndHalf
                                                 : platform::StopBits::Two);
    switch (serial.Paridade) {
        case TParidadePeriferico::ppNenhum:
            porta.setParity(platform::Parity::None);
            break;
        case TParidadePeriferico::ppPar:
            porta.setParity(platform::Parity::Even);
            break;
        case TParidadePeriferico::ppImpar:
            porta.setParity(platform::Parity::Odd);
            break;
        case TParidadePeriferico::ppMarca:
            porta.setParity(platform::Parity::Mark);
            break;
        // ppEspaco, and any other value, gives space parity.
        default:
            porta.setParity(platform::Parity::Space);
            break;
    }
    switch (serial.ControleFluxo) {
        case TControleFluxo::cfNenhum:
            porta.setFlowControl(platform::FlowControl::None);
            break;
        case TControleFluxo::cfHardware:
            porta.setFlowControl(platform::FlowControl::Hardware);
            break;
        case TControleFluxo::cfSoftware:
            porta.setFlowControl(platform::FlowControl::Software);
            break;
    }
}

std::filesystem::path ArquivoPortas(const std::string& pasta) {
    return std::filesystem::path(pasta) / kArquivoPortas;
}

}  // namespace

// The record comes by value. The work folder is resolved before anything else, and its
// std::runtime_error is not caught here. The port is then closed, which also stores its current
// settings.
bool ConfigurarPortaBalanca(QObject* componente, TParametrizacaoPeriferico parametro) {
    const std::string pasta = PastaTemporaria();
    FecharPorta(componente);
    if (auto* porta = qobject_cast<SerialPort*>(componente)) {
        if (!parametro.Parametrizado) {
            // Without database parameters the port takes its name and settings from PORT.INI.
            porta->loadSettings(ArquivoPortas(pasta));
        } else {
            porta->setPortName(parametro.PortaComunicacao);
            AplicarConfiguracao(*porta, platform::kStandardBaudRates, parametro.serialBalanca);
        }
        // With no configured name, as in a record the loader left unparametrized, the port stays
        // configured but closed.
        if (parametro.PortaComunicacao.empty())
            return false;
        try {
            // The check opens a separate port under the same name, so a port held by another
            // program is reported before this one tries to open it.
            if (!PortaSerialExiste(parametro.PortaComunicacao)) {
                AvisarPortaIndisponivel(parametro.PortaComunicacao);
                return false;
            }
            porta->open();
            // Drops any bytes received before the port was configured.
            porta->clearBuffers();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // The client is always reopened on the record's address. False is always returned;
    // VerificarConexaoSocket tells whether the connection came up.
    if (auto* cliente = qobject_cast<TcpClient*>(componente)) {
        try {
            cliente->close();
            cliente->setHost(parametro.balancaIP);
            cliente->setPort(parametro.balancaIpPorta);
            cliente->open();
        } catch (const std::exception& e) {
            Advertir("Não foi possível abrir a porta de comunicação \"" + parametro.balancaIP +
                     ":" + std::to_string(parametro.balancaIpPorta) + "\r" + e.what());
        }
        return false;
    }
    AvisarDispositivoDesconhecido();
    return false;
}

bool ConfigurarPortaLeitor(QObject* componente, platform::PacketSplitter& pacote,
                           TParametrizacaoPeriferico parametro) {
    const std::string pasta = PastaTemporaria();
    FecharPorta(componente);
    auto* porta = qobject_cast<SerialPort*>(componente);
    if (!porta) {
        AvisarDispositivoDesconhecido();
        return false;
    }
    if (!parametro.Parametrizado) {
        porta->loadSettings(ArquivoPortas(pasta));
        // The loaded name replaces the record's, so the existence check below tests the port named
        // in PORT.INI.
        parametro.PortaComunicacaoLeitor = porta->portName();
    }
    if (!PortaSerialExiste(parametro.PortaComunicacaoLeitor)) {
        AvisarPortaIndisponivel(parametro.PortaComunicacaoLeitor);
        return false;
    }
    // Settings are applied only after the check, and only reader rates listed in kBaudsLeitor are
    // accepted.
    if (parametro.Parametrizado) {
        porta->setPortName(parametro.PortaComunicacaoLeitor);
        AplicarConfiguracao(*porta, kBaudsLeitor, parametro.serialLeitor);
    }
    try {
        // The splitter is bound to the port and given its start and stop strings before the port
        // opens.
        pacote.setPort(porta);
        pacote.setStartString(parametro.StringInicioLeitor);
        pacote.setStopString(parametro.StringFimLeitor);
        porta->open();
        porta->clearBuffers();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void FecharPorta(QObject* componente) {
    if (auto* porta = qobject_cast<SerialPort*>(componente)) {
        // A closed port is left as it is, without storing its settings.
        if (!porta->isOpen())
            return;
        try {
            // Stored before closing so that the next unparametrized configuration loads these same
            // settings.
            GravarConfiguracaoPorta(*porta, PastaTemporaria(), kArquivoPortas);
        } catch (const std::exception&) {
            // The settings file is a convenience: closing goes on.
        }
        porta->clearBuffers();
        porta->close();
    } else if (auto* cliente = qobject_cast<TcpClient*>(componente)) {
        cliente->close();
    } else if (auto* servidor = qobject_cast<QTcpServer*>(componente)) {
        if (!servidor->isListening())
            return;
        // Stops listening first, then aborts the sockets that are children of the server.
        servidor->close();
        for (QTcpSocket* conexao : servidor->findChildren<QTcpSocket*>())
            conexao->abort();
    }
}

void GravarConfiguracaoPorta(SerialPort& porta, std::string_view pasta, std::string_view arquivo) {
    try {
        // A blank folder (spaces only) means the work folder. A PastaTemporaria failure is
        // swallowed by the same catch.
        const std::string destino = Trim(pasta).empty() ? PastaTemporaria() : std::string(pasta);
        porta.storeSettings(std::filesystem::path(destino) / arquivo);
    } catch (const std::exception&) {
        // Storing the settings never fails visibly.
    }
}

bool PortaSerialExiste(std::string_view nome) {
    // A throwaway port. Only a SerialPortError counts as absent, and other exceptions reach the
    // caller. On success it is closed so the name is free again.
    SerialPort teste;
    teste.setPortName(std::string(nome));
    try {
        teste.open();
    } catch (const platform::SerialPortError&) {
        return false;
    }
    teste.close();
    return true;
}

bool VerificarConexaoSocket(TcpClient& cliente) {
    // About as long as the station has always given a scale to answer.
    constexpr int kEsperaMs = 600;
    // One wait of 600 ms, with no retry.
    if (cliente.waitUntilConnected(kEsperaMs))
        return true;
    AvisarPortaIndisponivel(cliente.host() + ":" + std::to_string(cliente.port()));
    return false;
}

std::string TestarPortaSerial(SerialPort& porta, const std::string& nome) {
    // 31 waits of 4 ms give about 124 ms in all; a wait that sees no data just moves on to the
    // next.
    constexpr int kTentativas = 31;
    constexpr int kEsperaMs = 4;
    porta.close();
    porta.setPortName(nome);
    try {
        porta.open();
    } catch (const platform::SerialPortError&) {
        return {};
    }
    for (int i = 0; i < kTentativas; ++i) {
        if (!porta.waitForData(kEsperaMs))
            continue;
        // Reads up to 1024 bytes and returns the first non-empty read, leaving the port open.
        if (std::string texto = porta.read(1024); !texto.empty())
            return texto;
    }
    return {};
}

}  // namespace pa::weighing
