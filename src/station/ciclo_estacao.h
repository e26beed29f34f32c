// The reading loop of a running station: the conveyor link and the peripherals prepared at the
// thread's creation, then the production cycle, box after box, until the station stops.
#pragma once

#include <QMetaObject>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "labels/etapa_etiqueta_caixa.h"
#include "production/ambiente_ciclo.h"
#include "station/ciclo_leitura.h"
#include "station/link_esteira.h"
#include "station/link_opc.h"
#include "station/perifericos_estacao.h"

namespace pa::station {

class SaudeLinha;
class TF_ProducaoAutomatizada;

class CicloEstacao : public CicloLeitura, public production::TAmbienteCiclo {
  public:
    CicloEstacao(TF_ProducaoAutomatizada& janela, ConfiguracaoEsteira config);
    ~CicloEstacao() override;

    // CicloLeitura.
    void Preparar(TThreadLeitura& thread) override;
    void Executar(TThreadLeitura& thread) override;
    void Desconectar(TThreadLeitura& thread) override;
    void Acordar() override;

    // TAmbienteCiclo, on the reading thread.
    std::string LeituraEsteira(production::TDadosCaixa& caixa) override;
    bool Terminado() const override;
    void LimparRetornosPerifericos() override;
    void Monitoragem(const std::string& mensagem) override;
    void Sincronizar() override;
    void Aguardando() override;
    void ExecutaBotaoAtualizar() override;
    void ResponderControlador(const std::string& texto) override;
    void BancoIndisponivel(const std::string& erro, bool semEspaco) override;
    void BancoRestabelecido() override;
    bool AguardarNovaTentativa(std::chrono::milliseconds espera) override;
    void SinalizarFalhaCiclo() override;
    void CaixaConcluida(const production::TDadosCaixa& caixa, const std::string& resultado,
                        std::chrono::steady_clock::duration duracao) override;

    // The controller's server port once prepared (0 otherwise).
    int PortaControlador() const { return socket_ ? socket_->PortaServidor() : 0; }
    PerifericosEstacao& Perifericos() { return perifericos_; }

  private:
    // The metrics endpoint of metrics/listen, opened once per process, and this line's info.
    void AbrirMetricas();

    TF_ProducaoAutomatizada& janela_;
    SaudeLinha& saude_;  // the window's, fed from the reading thread too
    const ConfiguracaoEsteira config_;
    TThreadLeitura* thread_ = nullptr;
    std::unique_ptr<SocketControlador> socket_;
    std::shared_ptr<FilaRegistros> fila_;  // the line's controller records
    PerifericosEstacao perifericos_;
    std::unique_ptr<LinkEsteira> link_;
    std::unique_ptr<LinkOPC> opc_;  // an Asuan line's
    // Read from the window at the preparation: what the cycle needs of it.
    production::TSelecaoEstacao selecao_;
    labels::TEstacaoEtiqueta estacaoEtiqueta_;
    // "Reiniciar Processo Automaticamente", followed from the user-interface thread.
    std::shared_ptr<std::atomic<bool>> reiniciar_ = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::Connection seguirReinicio_;
};

}  // namespace pa::station
