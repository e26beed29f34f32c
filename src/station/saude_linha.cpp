/*
 * Keeps one health record per line device under a mutex, fed by event methods from the link, the
 * label run, the database cycle and the serial ports. Each event method takes the lock and moves
 * its item through Mudar, keeping a log record only when the level or the state key changed. After
 * releasing the lock it writes that record and calls Avisar, which pushes one gauge per device to
 * the metrics and emits Alterada. Linha must start a run before items are present; absent items
 * read 0 on the gauges and are skipped by Impedimento.
 */
#include "station/saude_linha.h"

#include <QRegularExpression>

#include "platform/metrics.h"
#include "platform/station_log.h"

namespace pa::station {
namespace {

// Printer and database have their own log categories. The controller, reader and scale fall to the
// devices category, except controller link records, which Escrever sends to the link category.
const QLoggingCategory& Categoria(ItemSaude item) {
    switch (item) {
        case ItemSaude::Impressora:
            return platform::lcLabels();
        case ItemSaude::Banco:
            return platform::lcDb();
        default:
            return platform::lcDevices();
    }
}

// A connection text a driver may repeat in its message keeps no password.
std::string SemSegredo(const std::string& texto) {
    // Compiled once. The keyword matches in any case, spaces may surround the equals sign, and the
    // value is either a single-quoted run or the next non-space run. The match becomes the keyword
    // as written plus "=***". Example: "user=u Password = 'a b' host=x" becomes "user=u
    // Password=*** host=x".
    static const QRegularExpression senha(R"((password|senha)\s*=\s*('[^']*'|\S+))",
                                          QRegularExpression::CaseInsensitiveOption);
    return QString::fromStdString(texto).replace(senha, "\\1=***").toStdString();
}

// One log line, written once the model's lock is released.
struct Registro {
    QtMsgType tipo;
    ItemSaude item;
    std::string texto;
    bool doLink = false;  // the controller's server listening or not: the link's category
};

// An empty record logs nothing, so callers pass theirs whether or not the state changed. Critical
// and warning map to their levels; any other type, including QtInfoMsg, is logged as info.
void Escrever(const std::optional<Registro>& r) {
    if (!r)
        return;
    const QLoggingCategory& c = r->doLink ? platform::lcLink() : Categoria(r->item);
    const char* t = r->texto.c_str();
    switch (r->tipo) {
        case QtCriticalMsg:
            qCCritical(c).noquote() << t;
            break;
        case QtWarningMsg:
            qCWarning(c).noquote() << t;
            break;
        default:
            qCInfo(c).noquote() << t;
            break;
    }
}

}  // namespace

// Empty string for a value outside the enum.
const char* NomeItemSaude(ItemSaude item) {
    switch (item) {
        case ItemSaude::Controlador:
            return "Controlador";
        case ItemSaude::Impressora:
            return "Impressora";
        case ItemSaude::Banco:
            return "Banco de dados";
        case ItemSaude::Leitor:
            return "Leitor";
        case ItemSaude::Balanca:
            return "Balança";
    }
    return "";
}

// An empty clock falls back to the local current time, so relogio_ is always callable.
SaudeLinha::SaudeLinha(Relogio relogio, QObject* parent)
    : QObject(parent),
      relogio_(relogio ? std::move(relogio)
                       : Relogio([] { return QDateTime::currentDateTime(); })) {}

// Local time of the given moment to the second, used in panel texts and log lines.
QString SaudeLinha::Hora(const QDateTime& t) const {
    return t.toString("HH:mm:ss");
}

// What changed goes to the metrics (one gauge per device) and to whoever shows it.
void SaudeLinha::Avisar() {
    // The order matches ItemSaude, so index k names item k. An absent item reads 0; a present one
    // reads its level's enum value (Desconhecido 0, Bom 1, Atencao 2, Falha 3), so absent and
    // unknown both read 0. Alterada is emitted only after the lock is released, and callers must
    // not hold it.
    static constexpr const char* kDispositivos[kItensSaude] = {"controller", "printer", "database",
                                                               "reader", "scale"};
    {
        MutexLock l(mutex_);
        for (int k = 0; k < kItensSaude; ++k) {
            const EstadoItemSaude& i = estado_.itens[k];
            platform::StationMetrics::instance().Health(kDispositivos[k],
                                                        i.presente ? static_cast<int>(i.nivel) : 0);
        }
    }
    emit Alterada();
}

bool SaudeLinha::Mudar(ItemSaude item, NivelSaude nivel, const std::string& chave,
                       std::string texto, bool impede) {
    // The caller holds the lock. A change is a new level or key, and only a change restarts desde.
    // Text and impede are always replaced, so a repeat refreshes the text silently. A second
    // controller connection keeps Bom and "conectado", so desde stays and only the text changes.
    // presente is never touched here, so an absent item may change yet stays ignored by gauges and
    // Impedimento.
    EstadoItemSaude& i = estado_.itens[static_cast<int>(item)];
    const bool mudou = i.nivel != nivel || i.chave != chave;
    if (mudou)
        i.desde = relogio_();
    i.chave = chave;
    i.nivel = nivel;
    i.texto = std::move(texto);
    i.impede = impede;
    return mudou;
}

void SaudeLinha::Linha(const std::string& fornecedor, bool controlador, bool leitorEBalanca) {
    {
        MutexLock l(mutex_);
        // A fresh state keeps only ultimaCaixa. Waiting boxes, database attempts and connections
        // restart at 0, and devices not named stay absent.
        Estado novo;
        novo.fornecedor = fornecedor;
        novo.ligada = true;
        novo.ultimaCaixa = estado_.ultimaCaixa;
        const QDateTime agora = relogio_();
        auto presente = [&](ItemSaude item, NivelSaude nivel, std::string texto) {
            EstadoItemSaude& i = novo.itens[static_cast<int>(item)];
            // Field order of EstadoItemSaude: presente, nivel, texto, desde, impede, chave. Every
            // present item gets the same start time and the key "início", so the first real event
            // of any kind counts as a change and is logged.
            i = {true, nivel, std::move(texto), agora, false, "início"};
        };
        if (controlador)
            presente(ItemSaude::Controlador, NivelSaude::Atencao, "aguardando o controlador");
        presente(ItemSaude::Impressora, NivelSaude::Desconhecido, "nenhuma etiqueta ainda");
        presente(ItemSaude::Banco, NivelSaude::Bom, "disponível");
        if (leitorEBalanca) {
            presente(ItemSaude::Leitor, NivelSaude::Desconhecido, "porta não aberta");
            presente(ItemSaude::Balanca, NivelSaude::Desconhecido, "porta não aberta");
        }
        estado_ = std::move(novo);
    }
    Avisar();
}

void SaudeLinha::Parada() {
    {
        MutexLock l(mutex_);
        // With ligada false, Impedimento reports nothing. Present items go to unknown with key
        // "parada"; absent items, the last box, the waiting count and the database attempts are
        // kept.
        estado_.ligada = false;
        estado_.conexoes = 0;
        for (EstadoItemSaude& i : estado_.itens)
            if (i.presente)
                i = {true, NivelSaude::Desconhecido, "linha parada", relogio_(), false, "parada"};
    }
    Avisar();
}

void SaudeLinha::ControladorEscutando(const std::string& onde) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // Listening starts with no connections, so ControladorDesconectado ignores a later
        // disconnect from an earlier connection.
        estado_.conexoes = 0;
        // Logged only on a state change, to the link category. Listening does not stop the line by
        // itself, but Impedimento measures the controller's absence from this state's desde.
        if (Mudar(ItemSaude::Controlador, NivelSaude::Atencao, "escutando",
                  "escutando em " + onde + ", nenhum controlador conectado", false))
            r = Registro{QtInfoMsg, ItemSaude::Controlador,
                         "servidor do controlador escutando em " + onde, true};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::ControladorNaoEscuta(const std::string& onde, const std::string& motivo) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        estado_.conexoes = 0;
        // impede is true, so Impedimento reports this while it lasts. The reason is part of the
        // key, so a new reason logs again.
        if (Mudar(ItemSaude::Controlador, NivelSaude::Falha, "não escuta: " + motivo,
                  "não escuta em " + onde + ": " + motivo, true))
            r = Registro{QtCriticalMsg, ItemSaude::Controlador,
                         "o servidor do controlador não pode escutar em " + onde + ": " + motivo,
                         true};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::ControladorConectado(const std::string& endereco) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        ++estado_.conexoes;
        const std::string desde = Hora(relogio_()).toStdString();
        // Level and key change only on the first connection; later ones rewrite the text. Example:
        // going from 0 to 1 gives "conectado de A desde 08:14:02", and going to 2 gives "2
        // controladores conectados".
        Mudar(ItemSaude::Controlador, NivelSaude::Bom, "conectado",
              estado_.conexoes == 1
                  ? "conectado de " + endereco + " desde " + desde
                  : std::to_string(estado_.conexoes) + " controladores conectados",
              false);
        // Each connection is an event of its own.
        r = Registro{QtInfoMsg, ItemSaude::Controlador,
                     "controlador conectado: " + endereco +
                         " (conexões: " + std::to_string(estado_.conexoes) + ")"};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::ControladorDesconectado(const std::string& endereco) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // Returning inside the locked scope also skips Avisar.
        if (estado_.conexoes == 0)
            return;  // a connection of a run that has ended
        --estado_.conexoes;
        // When the last connection goes, the level becomes Atencao with a fresh desde, from which
        // Impedimento measures the absence. Otherwise level and key stay, and only the count in
        // the text changes.
        if (estado_.conexoes == 0) {
            Mudar(ItemSaude::Controlador, NivelSaude::Atencao, "nenhum",
                  "nenhum controlador conectado desde " + Hora(relogio_()).toStdString(), false);
            r = Registro{
                QtWarningMsg, ItemSaude::Controlador,
                "controlador desconectado: " + endereco + "; nenhum controlador conectado"};
        } else {
            Mudar(ItemSaude::Controlador, NivelSaude::Bom, "conectado",
                  std::to_string(estado_.conexoes) + " controladores conectados", false);
            r = Registro{QtInfoMsg, ItemSaude::Controlador,
                         "controlador desconectado: " + endereco +
                             " (conexões: " + std::to_string(estado_.conexoes) + ")"};
        }
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::EtiquetaImpressa() {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // The level before the change decides the log: only a return from Falha is logged, so the
        // first label after Linha logs nothing.
        const NivelSaude antes = estado_.itens[static_cast<int>(ItemSaude::Impressora)].nivel;
        Mudar(ItemSaude::Impressora, NivelSaude::Bom, "imprime",
              "última etiqueta às " + Hora(relogio_()).toStdString(), false);
        if (antes == NivelSaude::Falha)
            r = Registro{QtInfoMsg, ItemSaude::Impressora, "impressora voltou a imprimir"};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::EtiquetaFalhou(const std::string& motivo) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        const EstadoItemSaude& i = estado_.itens[static_cast<int>(ItemSaude::Impressora)];
        // Read before Mudar. While the printer is already failing, the text keeps the time the
        // failure began, even when a new reason makes Mudar restart desde.
        const QDateTime desde = i.nivel == NivelSaude::Falha ? i.desde : relogio_();
        if (Mudar(ItemSaude::Impressora, NivelSaude::Falha, "falha: " + motivo,
                  "falhando desde " + Hora(desde).toStdString() + ": " + motivo, false))
            r = Registro{QtWarningMsg, ItemSaude::Impressora, "impressora falhando: " + motivo};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::BancoIndisponivel(const std::string& erro) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // Counted on every call, including repeats that log nothing, and the text shows the
        // running count. The key is always "fora", so only the first failure of an outage is
        // logged, with any password stripped from the error.
        ++estado_.tentativasBanco;
        const EstadoItemSaude& i = estado_.itens[static_cast<int>(ItemSaude::Banco)];
        const QDateTime desde = i.nivel == NivelSaude::Falha ? i.desde : relogio_();
        if (Mudar(ItemSaude::Banco, NivelSaude::Falha, "fora",
                  "reconectando desde " + Hora(desde).toStdString() + ", tentativa " +
                      std::to_string(estado_.tentativasBanco),
                  true))
            r = Registro{QtCriticalMsg, ItemSaude::Banco,
                         "banco de dados indisponível: " + SemSegredo(erro)};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::BancoRestabelecido() {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // Example: three failed attempts and then this call log "após 3 tentativa(s)". The counter
        // is reset even when the database was already available, and then nothing is logged.
        const int tentativas = estado_.tentativasBanco;
        estado_.tentativasBanco = 0;
        if (Mudar(ItemSaude::Banco, NivelSaude::Bom, "disponível", "disponível", false))
            r = Registro{QtInfoMsg, ItemSaude::Banco,
                         "conexão com o banco de dados restabelecida após " +
                             std::to_string(tentativas) + " tentativa(s)"};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::DispositivoAberto(ItemSaude item, const std::string& dispositivo) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // The log says "porta aberta" for the first opening after Linha and "de volta" after a
        // failure or a silence.
        const NivelSaude antes = estado_.itens[static_cast<int>(item)].nivel;
        if (Mudar(item, NivelSaude::Bom, "aberto", "porta aberta: " + dispositivo, false))
            r = Registro{QtInfoMsg, item,
                         std::string(NomeItemSaude(item)) + " (" + dispositivo + "): " +
                             (antes == NivelSaude::Desconhecido ? "porta aberta" : "de volta")};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::DispositivoAusente(ItemSaude item, const std::string& dispositivo,
                                    const std::string& motivo) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // Without its reader a serial station reads no box; without its scale it still does.
        const bool impede = item == ItemSaude::Leitor;
        // The reason is part of the key, so a different reason logs again. The reader's absence is
        // critical and the scale's is a warning.
        if (Mudar(item, NivelSaude::Falha, "ausente: " + motivo,
                  "porta ausente: " + dispositivo + ": " + motivo, impede))
            r = Registro{impede ? QtCriticalMsg : QtWarningMsg, item,
                         std::string(NomeItemSaude(item)) + " (" + dispositivo +
                             "): porta ausente: " + motivo};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::DispositivoSilencioso(ItemSaude item, const std::string& dispositivo) {
    std::optional<Registro> r;
    {
        MutexLock l(mutex_);
        // The key stays "silencioso" on repeats, so one stretch of silence logs once.
        if (Mudar(item, NivelSaude::Atencao, "silencioso",
                  "sem dados desde " + Hora(relogio_()).toStdString() + ": " + dispositivo, false))
            r = Registro{QtWarningMsg, item,
                         std::string(NomeItemSaude(item)) + " (" + dispositivo + "): sem dados"};
    }
    Escrever(r);
    Avisar();
}

void SaudeLinha::CaixaRecebida() {
    {
        MutexLock l(mutex_);
        // Every box notifies, even when the time is the same.
        estado_.ultimaCaixa = relogio_();
    }
    Avisar();
}

void SaudeLinha::CaixasAguardando(size_t quantas) {
    {
        MutexLock l(mutex_);
        // An unchanged count returns inside the lock and skips Avisar, so a steady queue sends no
        // signal.
        if (estado_.aguardando == quantas)
            return;
        estado_.aguardando = quantas;
    }
    Avisar();
}

// item must be a valid enum value, since the index is not checked.
EstadoItemSaude SaudeLinha::Item(ItemSaude item) const {
    MutexLock l(mutex_);
    return estado_.itens[static_cast<int>(item)];
}

std::string SaudeLinha::Fornecedor() const {
    MutexLock l(mutex_);
    return estado_.fornecedor;
}

std::optional<QDateTime> SaudeLinha::UltimaCaixa() const {
    MutexLock l(mutex_);
    return estado_.ultimaCaixa;
}

size_t SaudeLinha::Aguardando() const {
    MutexLock l(mutex_);
    return estado_.aguardando;
}

int SaudeLinha::TentativasBanco() const {
    MutexLock l(mutex_);
    return estado_.tentativasBanco;
}

std::optional<std::string> SaudeLinha::Impedimento(std::chrono::seconds ausenciaMaxima) const {
    MutexLock l(mutex_);
    if (!estado_.ligada)
        return std::nullopt;
    // The first present impeding item in enum order wins. A controller that cannot listen is
    // reported before a database outage, which comes before a missing reader.
    for (int n = 0; n < kItensSaude; ++n) {
        const EstadoItemSaude& i = estado_.itens[n];
        if (i.presente && i.impede)
            return std::string(NomeItemSaude(static_cast<ItemSaude>(n))) + ": " + i.texto;
    }
    const EstadoItemSaude& c = estado_.itens[static_cast<int>(ItemSaude::Controlador)];
    // Both "escutando" and "nenhum" are Atencao with no connections. The elapsed seconds must
    // exceed the limit strictly: with desde 08:00:00, a 60 s limit and now 08:01:01, 61 > 60, so
    // it reports. At 08:01:00 it does not.
    if (c.presente && estado_.conexoes == 0 && c.nivel == NivelSaude::Atencao &&
        c.desde.secsTo(relogio_()) > ausenciaMaxima.count())
        return "Nenhum controlador conectado desde " + Hora(c.desde).toStdString();
    return std::nullopt;
}

}  // namespace pa::station
