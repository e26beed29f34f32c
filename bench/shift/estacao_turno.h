// One station of a shift: the real station_host process started unattended on its line, the
// Torfresma controller that feeds it, and an idle second connection to its server.
#pragma once

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/torfresma_simulator.h"

// One exchange of the controller and when it ended.
struct Troca {
    pa::sim::TorfresmaExchange troca;
    std::chrono::steady_clock::time_point fim;
};

class EstacaoTurno {
  public:
    struct Config {
        int numero = 1;  // 1..K, for the report
        int linha = 1;
        int porta = 0;                // the station's controller port
        QStringList argumentosBanco;  // --sqlite PASTA or --postgres CONNINFO
        QString pasta;                // the run's folder: the station's log goes there
    };
    // Starts station_host; `mudou` runs on the caller's event loop whenever something happened
    // (an exchange ended, a line of output came, the process ended).
    EstacaoTurno(Config config, std::function<void()> mudou);
    ~EstacaoTurno();
    EstacaoTurno(const EstacaoTurno&) = delete;
    EstacaoTurno& operator=(const EstacaoTurno&) = delete;

    const Config& config() const { return config_; }
    pa::sim::TorfresmaSimulator& controlador() { return *controlador_; }
    void Enfileirou(size_t n) { enfileiradas_ += n; }
    bool RodadaFeita() const;  // every record queued so far has had its exchange
    // The controller has sent records in a row without any reply: the station does not answer.
    bool SemResposta() const;
    size_t Feitas() const;
    std::vector<Troca> Trocas(size_t de, size_t ate) const;  // exchanges [de, ate)
    std::vector<Troca> TodasAsTrocas() const;

    int Iniciadas() const { return iniciadas_; }  // "Aguardando a pesagem..." so far
    int Dialogos() const { return dialogos_; }
    const QByteArray& UltimoDialogo() const { return ultimoDialogo_; }
    bool Terminou() const { return processo_.state() == QProcess::NotRunning; }
    std::optional<int> CodigoSaida() const;  // nullopt while running or after a crash
    double RssMb() const;                    // the station process's resident memory
    double CpuSegundos() const;  // the station process's CPU time so far (user + system)

    void Reiniciar();  // SIGHUP: the station stops and starts its reading again
    void Encerrar();   // SIGTERM
    // The idle connection is open (opened again when the station has dropped it).
    void ManterConexaoOciosa();
    // Bytes the station sent to the idle connection, which never sent a record.
    const QByteArray& RecebidoNaOciosa() const { return recebidoOciosa_; }

  private:
    void LerSaida();

    Config config_;
    std::function<void()> mudou_;
    QProcess processo_;
    QFile log_;
    QByteArray resto_;  // a line not yet complete
    int iniciadas_ = 0, dialogos_ = 0;
    QByteArray ultimoDialogo_;
    std::unique_ptr<pa::sim::TorfresmaSimulator> controlador_;
    size_t enfileiradas_ = 0;
    mutable std::mutex mutex_;
    std::vector<Troca> trocas_;
    int seguidasSemResposta_ = 0;
    std::unique_ptr<QTcpSocket> ociosa_;
    QByteArray recebidoOciosa_;
};
