// Puts the peripheral settings to work on the station's communication components: configures,
// opens, checks and closes the scale's and the barcode reader's serial ports and TCP clients.
#pragma once

#include <QObject>
#include <string>
#include <string_view>

#include "platform/packet_splitter.h"
#include "platform/serial_port.h"
#include "platform/tcp_client.h"
#include "weighing/parametrizacao_periferico.h"

namespace pa::weighing {

// The local settings file of workstations without database parameters, in the work folder.
inline constexpr const char* kArquivoPortas = "PORT.INI";

// Configures and opens the scale link of `componente` (a SerialPort or a TcpClient). True when a
// serial port was opened; always false for a TCP client, whose connection
// VerificarConexaoSocket checks. Problems are shown to the operator and give false.
bool ConfigurarPortaBalanca(QObject* componente, TParametrizacaoPeriferico parametro);

// Configures and opens the barcode reader's serial port and binds `pacote` to it. True when
// opened.
bool ConfigurarPortaLeitor(QObject* componente, platform::PacketSplitter& pacote,
                           TParametrizacaoPeriferico parametro);

// Closes an open serial port (storing its settings in PORT.INI first), or an active TCP client or
// listening TCP server. Anything else is left alone.
void FecharPorta(QObject* componente);

// Stores the port's settings in pasta + arquivo (the work folder when `pasta` is blank). Failures
// are ignored.
void GravarConfiguracaoPorta(platform::SerialPort& porta, std::string_view pasta,
                             std::string_view arquivo);

// Whether the serial port `nome` exists and can be opened now (nobody else holds it).
bool PortaSerialExiste(std::string_view nome);

// Gives the TCP client a moment to connect; when it did not, warns the operator with its
// address. True when connected.
bool VerificarConexaoSocket(platform::TcpClient& cliente);

// Opens `porta` under the name `nome` and returns the first text it receives within about
// 124 ms, or "" (also when the port cannot be opened). The port stays under the new name, open
// when opening succeeded.
std::string TestarPortaSerial(platform::SerialPort& porta, const std::string& nome);

}  // namespace pa::weighing
