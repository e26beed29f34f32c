// The peripherals of a serial station (barcode reader, scale on a serial port or over TCP, the
// workstation's scale list and the scale's frame parser) and their set-up when a reading thread
// is created, on the user-interface thread.
#pragma once

#include <QObject>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "platform/packet_splitter.h"
#include "platform/serial_port.h"
#include "platform/tcp_client.h"
#include "weighing/leitura_generica.h"

namespace pa::station {

class SaudeLinha;
class TF_ProducaoAutomatizada;

// The start is refused after the operator has been told why; nothing more is shown.
struct InicioAbortado : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Who the peripherals belong to: the workstation and the company of the chosen line.
struct EstacaoPerifericos {
    std::string nomeTerminal;
    int32_t codigoEmpresa = 0;
    bool habilitadoUe = false;  // the company's habilitado_ue parameter is 1
};

class PerifericosEstacao {
  public:
    PerifericosEstacao();
    ~PerifericosEstacao();
    PerifericosEstacao(const PerifericosEstacao&) = delete;
    PerifericosEstacao& operator=(const PerifericosEstacao&) = delete;

    // The serial station's set-up; throws InicioAbortado (after its warning) when the workstation
    // has no default scale item or no serial port; database errors propagate.
    void VerificarPerifericos(TF_ProducaoAutomatizada& janela, const EstacaoPerifericos& estacao);
    void CriaListaBalanca();
    void SetarConfiguracaoLeitor();
    void SetarConfiguracaoBalancaGenerica();
    void SetarConfiguracaoBalanca();
    // The port object at `indice` of FListaDeBalanca; throws std::out_of_range outside it.
    QObject* ObterBalancaLista(int indice) const;

    // From any thread: clears both buffers of the reader's and the scale's open ports.
    void LimparBuffers();
    // From any thread: closes the ports and the scale's client.
    void Fechar();
    // From the reading thread: the scale sent something in a weighing window, or nothing.
    void BalancaOuvida(bool ouvida);

    bool vHabilitado_UE = false;
    bool parametrizado = false;
    // The weighing state: parametroPeriferico, objBalanca, pesagemAtiva and the generic reader.
    weighing::LeitorPesoGenerico pesagem;
    std::unique_ptr<platform::SerialPort> ComPortLeitor;
    std::unique_ptr<platform::PacketSplitter> DataPacketLeitor;
    platform::SerialPort* ComPortBalanca = nullptr;  // the scale's entry of FListaDeBalanca
    std::unique_ptr<platform::PacketSplitter> DataPacketBalanca;
    std::unique_ptr<platform::TcpClient> ssClientBalanca;
    std::vector<std::unique_ptr<QObject>> FListaDeBalanca;
    bool listaCriada = false;
    db::Query Q_Balanca, Q_ListaBalanca;

  private:
    EstacaoPerifericos estacao_;
    SaudeLinha* saude_ = nullptr;  // the window's, once set up
    std::string ondeBalanca_;      // the scale's port or address, as the health names it
    QObject contexto_;             // queued calls from the reading thread run on its thread
};

}  // namespace pa::station
