// The line's health: the state of each device the line has (controller, printer, database,
// serial reader and scale), its last box and the boxes waiting, fed by the places that know
// (the link, the label run, the cycle's database outage). Each change of a device is one log
// line: a warning when a device goes, an error when the line cannot work, info when it comes
// back; the same state told again logs nothing. Widget-free: the window's panel shows it.
// Thread-safe: the link feeds it on the user-interface thread, the cycle on the reading thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "common/mutex.h"

namespace pa::station {

// Green, amber, red; Desconhecido (grey): nothing told yet.
enum class NivelSaude { Desconhecido, Bom, Atencao, Falha };

enum class ItemSaude { Controlador, Impressora, Banco, Leitor, Balanca };
inline constexpr int kItensSaude = 5;

struct EstadoItemSaude {
    bool presente = false;  // the line has this device
    NivelSaude nivel = NivelSaude::Desconhecido;
    std::string texto;    // short, for the panel: "conectado de 10.0.0.5 desde 08:14:02"
    QDateTime desde;      // of the current state
    bool impede = false;  // the line cannot record boxes while it lasts
    std::string chave;    // the state's name ("escutando", "falha: motivo"...): a change of it
                          // is a change of state; the text may change without one
};

class SaudeLinha : public QObject {
    Q_OBJECT
  public:
    using Relogio = std::function<QDateTime()>;
    // `relogio`: the time of each change (tests give theirs); the computer's clock by default.
    explicit SaudeLinha(Relogio relogio = {}, QObject* parent = nullptr);

    // A new run of the line: its vendor, and which devices it has. Resets every item.
    void Linha(const std::string& fornecedor, bool controlador, bool leitorEBalanca);
    // The line is stopped: its devices are not watched (the controller is "none", no impediment).
    void Parada();

    // The controller link.
    void ControladorEscutando(const std::string& onde);  // "0.0.0.0:2000"
    void ControladorNaoEscuta(const std::string& onde, const std::string& motivo);
    void ControladorConectado(const std::string& endereco);
    void ControladorDesconectado(const std::string& endereco);

    // The label run's outcome.
    void EtiquetaImpressa();
    void EtiquetaFalhou(const std::string& motivo);

    // The cycle's database outage: each failed attempt, then the way back.
    void BancoIndisponivel(const std::string& erro);
    void BancoRestabelecido();

    // The serial devices: open, missing (with the system's reason) or silent.
    void DispositivoAberto(ItemSaude item, const std::string& dispositivo);
    void DispositivoAusente(ItemSaude item, const std::string& dispositivo,
                            const std::string& motivo);
    void DispositivoSilencioso(ItemSaude item, const std::string& dispositivo);

    void CaixaRecebida();
    void CaixasAguardando(size_t quantas);

    EstadoItemSaude Item(ItemSaude item) const;
    std::string Fornecedor() const;
    std::optional<QDateTime> UltimaCaixa() const;
    size_t Aguardando() const;
    int TentativasBanco() const;
    // Why the line cannot record boxes, or nothing: a device that stops it, or no controller
    // connected for longer than `ausenciaMaxima` while the link runs.
    std::optional<std::string> Impedimento(std::chrono::seconds ausenciaMaxima) const;

  signals:
    // Something changed; queued to the receiver's thread.
    void Alterada();

  private:
    struct Estado {
        EstadoItemSaude itens[kItensSaude];
        std::string fornecedor;
        std::optional<QDateTime> ultimaCaixa;
        size_t aguardando = 0;
        int tentativasBanco = 0;
        int conexoes = 0;
        bool ligada = false;  // the line runs
    };
    // Puts `item` in the state `chave` with its text; false (nothing to log) when it was in it.
    bool Mudar(ItemSaude item, NivelSaude nivel, const std::string& chave, std::string texto,
               bool impede) PA_REQUIRES(mutex_);
    QString Hora(const QDateTime& t) const;
    void Avisar() PA_EXCLUDES(mutex_);

    Relogio relogio_;
    mutable Mutex mutex_;
    Estado estado_ PA_GUARDED_BY(mutex_);
};

// The item's name as the panel and the log say it: "Controlador", "Impressora"...
const char* NomeItemSaude(ItemSaude item);

}  // namespace pa::station
