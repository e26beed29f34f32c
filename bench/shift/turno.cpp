// A whole shift, compressed: the real station_host processes (one per line) run unattended
// against Torfresma controllers on a fresh demo ERP, with the station restarted every
// --restart-every boxes, the controller reconnecting now and then, the label printer away for a
// stretch, good and failing boxes mixed, and faults injected (a record in two TCP segments, a
// malformed record, an idle second connection, immediate stops of a durable database server while
// boxes flow, or a write lock). Per window of boxes it prints the throughput, the reply latency
// and the station's memory; at the end it checks the ERP's invariants. The exit code is 0 only
// when they hold.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/shift/banco_turno.h"
#include "bench/shift/estacao_turno.h"
#include "bench/shift/invariantes.h"
#include "tools/sim/free_port.h"
#include "tools/sim/printer_simulator.h"
#include "tools/sim/reading_record.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each loop pass sends this many boxes to every station; --restart-every and --window may not be
// smaller.
constexpr int kRodada = 100;  // boxes sent to every station between two events
// The SQLite write lock is held for this many ms, then released by a single-shot timer.
constexpr int kTravaSqliteMs = 3000;
// The stops are spaced a quarter of a round apart, by the first station's exchanges.
constexpr int kQuedas = 3;  // immediate stops of the PostgreSQL server in one round

struct Opcoes {
    // The 0 default is resolved by LerOpcoes, after --postgres is known.
    int caixas = 0;  // per station; 0: 50000 on SQLite, 20000 on PostgreSQL
    bool postgres = false;
    int estacoes = 1;
    bool mesmaLinha = false;  // every station given every record of line 1's boxes
    int reinicio = 2000;
    int janela = 5000;
    bool segmentos = true, malformado = true, ociosa = true, banco = true, impressora = true,
         reconexao = true;
    bool umItem = false;  // every box a good box of the line's one order item
    QString pasta;
};

// Returns nullopt after printing the reason, which makes main return 2. --help prints and exits
// with 0 right here.
std::optional<Opcoes> LerOpcoes(const QStringList& argumentos) {
    QCommandLineParser p;
    p.setApplicationDescription(
        "A compressed shift through the whole station (README.md, \"A whole shift\").");
    p.addHelpOption();
    p.addOptions({
        {"boxes", "Boxes per station (default 50000 on SQLite, 20000 on PostgreSQL).", "N"},
        {"postgres", "The ERP on PostgreSQL (a cluster of the shift's own) instead of SQLite."},
        {"stations", "Stations, one process and one line each (more than 1 needs --postgres).", "K",
         "1"},
        {"same-boxes",
         "Every station, each on a line of its own, sent every record of line 1's boxes at "
         "once (a box at two stations): each box is recorded once."},
        {"restart-every", "Boxes between two restarts of the stations.", "N", "2000"},
        {"window", "Boxes per line of the report.", "N", "5000"},
        {"no-split", "No record sent in two TCP segments."},
        {"no-malformed", "No malformed record."},
        {"no-idle-connection", "No idle second connection to the station."},
        {"no-db-fault", "No immediate stops of the server (PostgreSQL) or write lock (SQLite)."},
        {"no-printer-fault", "The label printer is never away."},
        {"no-reconnect", "The controller never drops its connection."},
        {"one-item",
         "A one-item day: every box a good box of the line's one order item (no "
         "unknown, used, weightless, malformed or split record)."},
        {"keep", "Keeps the run's folder (ERP, logs, labels) in this folder.", "FOLDER"},
    });
    if (!p.parse(argumentos)) {
        std::fprintf(stderr, "shift: %s\n", qPrintable(p.errorText()));
        return std::nullopt;
    }
    if (p.isSet("help")) {
        std::fputs(qPrintable(p.helpText().replace("<executable_name>", "shift")), stdout);
        std::exit(0);
    }
    Opcoes o;
    o.postgres = p.isSet("postgres");
    // An option left unset keeps its default and passes. A value such as "abc", or one below
    // minimo, prints a message and fails.
    const auto numero = [&](const char* nome, int& destino, int minimo) {
        if (!p.isSet(nome))
            return true;
        bool ok = false;
        destino = p.value(nome).toInt(&ok);
        if (ok && destino >= minimo)
            return true;
        std::fprintf(stderr, "shift: --%s expects a whole number >= %d, not '%s'\n", nome, minimo,
                     qPrintable(p.value(nome)));
        return false;
    };
    // The || stops at the first bad option, so only that one is reported.
    if (!numero("boxes", o.caixas, 1) || !numero("stations", o.estacoes, 1) ||
        !numero("restart-every", o.reinicio, kRodada) || !numero("window", o.janela, kRodada))
        return std::nullopt;
    if (o.caixas == 0)
        o.caixas = o.postgres ? 20000 : 50000;
    if (o.estacoes > 1 && !o.postgres) {
        std::fprintf(stderr, "shift: several stations share one PostgreSQL: add --postgres\n");
        return std::nullopt;
    }
    o.mesmaLinha = p.isSet("same-boxes");
    if (o.mesmaLinha && o.estacoes < 2) {
        std::fprintf(stderr, "shift: --same-boxes needs --stations 2 or more\n");
        return std::nullopt;
    }
    o.umItem = p.isSet("one-item");
    // A one-item day turns off split and malformed records whatever the other flags say.
    o.segmentos = !p.isSet("no-split") && !o.umItem;
    o.malformado = !p.isSet("no-malformed") && !o.umItem;
    o.ociosa = !p.isSet("no-idle-connection");
    o.banco = !p.isSet("no-db-fault");
    o.impressora = !p.isSet("no-printer-fault");
    o.reconexao = !p.isSet("no-reconnect");
    o.pasta = p.value("keep");
    return o;
}

// The boxes of a station, by their index in the shift.
enum class Tipo { Boa, Desconhecida, Duplicada, PesoZero, Malformada, Segmentada };

// The order of the tests settles overlaps. Box 1199 matches both the 400 and the 300 pattern and
// is Malformada; box 349 matches the 50 and the 70 pattern and is Desconhecida.
Tipo TipoDaCaixa(int i, const Opcoes& o) {
    if (o.umItem)
        return Tipo::Boa;
    // Malformada is tested first so it wins over every other type.
    if (o.malformado && i % 400 == 399)
        return Tipo::Malformada;
    if (o.segmentos && i % 300 == 299)
        return Tipo::Segmentada;
    if (i % 50 == 49)
        return Tipo::Desconhecida;
    if (i % 70 == 69)
        return Tipo::Duplicada;
    if (i % 90 == 89)
        return Tipo::PesoZero;
    return Tipo::Boa;
}

// Boa and Segmentada share the default record; a Segmentada box differs only in how Enviar sends
// it.
std::string Registro(int linha, int i, Tipo tipo) {
    const long long primeira = BancoTurno::PrimeiraPreEtiqueta(linha);
    switch (tipo) {
        case Tipo::Malformada:
            return "REGISTRO-INVALIDO-" + std::to_string(i);
        case Tipo::Desconhecida:
            return pa::sim::TorfresmaRecord({123456, primeira + 900000 + i, 4, 18930});
        case Tipo::Duplicada:
            // A Duplicada box reuses the pre-label of box i - 35: box 69 names box 34's.
            return pa::sim::TorfresmaRecord({123456, primeira + i - 35, 4, 18930});
        case Tipo::PesoZero:
            return pa::sim::TorfresmaRecord({123456, primeira + i, 4, 0});
        default:
            return pa::sim::TorfresmaRecord({123456, primeira + i, 4, 18930});
    }
}

// -1 marks a window with no latency to report.
double Ms(std::optional<std::chrono::nanoseconds> d) {
    return d ? std::chrono::duration<double, std::milli>(*d).count() : -1;
}

class Turno {
  public:
    Turno(const Opcoes& o, const QString& pasta) : o_(o), pasta_(pasta) {}

    // The steps in order: database, marco, printer, stations, then rounds of kRodada boxes until
    // every box is sent or a failure occurs, and finally Encerrar's checks.
    int Executar() {
        std::printf("shift: %d boxes per station, %d station(s), %s, restart every %d boxes%s\n",
                    o_.caixas, o_.estacoes, o_.postgres ? "PostgreSQL" : "SQLite", o_.reinicio,
                    o_.umItem ? ", a one-item day" : "");
        std::fflush(stdout);
        banco_ = std::make_unique<BancoTurno>(o_.postgres, pasta_);
        portaImpressora_ = pa::sim::FreeLoopbackPort();
        banco_->Preparar(o_.estacoes, o_.caixas, portaImpressora_);
        // The marco is read after Preparar, so only rows written from here on count as the
        // shift's.
        marco_ = LerMarco();
        LigarImpressora();
        for (int k = 1; k <= o_.estacoes; ++k)
            estacoes_.push_back(std::make_unique<EstacaoTurno>(
                EstacaoTurno::Config{k, BancoTurno::Linha(k), pa::sim::FreeLoopbackPort(),
                                     banco_->ArgumentosHost(), pasta_},
                [this] { Mudou(); }));
        inicio_ = Clock::now();
        janelaInicio_.assign(estacoes_.size(), inicio_);
        janelaDe_.assign(estacoes_.size(), 0);
        commitsAntes_ = banco_->Commits();
        // The last round may be shorter: with 12345 boxes it covers boxes 12300 to 12344.
        for (int b = 0; b < o_.caixas && falhas_.empty(); b += kRodada) {
            Eventos(b);
            if (!falhas_.empty())
                break;
            const int fim = std::min(b + kRodada, o_.caixas);
            for (auto& e : estacoes_)
                Enviar(*e, b, fim);
            if (QuedasNaRodada(b))
                QuedasDoServidor(b);
            // With no time limit, this returns once every station has an exchange for each record
            // queued, or once a station ends or stops answering.
            Aguardar([this] { return Todas(&EstacaoTurno::RodadaFeita); }, 0);
            ConferirEstacoes();
            // A window is reported at its boundary, at the last box or on a failure. After the
            // loop, any station with exchanges past janelaDe_ gets one last report, which covers a
            // shift stopped by a failure in Eventos.
            if (fim % o_.janela == 0 || fim == o_.caixas || !falhas_.empty())
                RelatarJanela();
        }
        // A shift ended early still reports the boxes of its last window.
        if (std::any_of(estacoes_.begin(), estacoes_.end(),
                        [&](auto& e) { return e->Feitas() > janelaDe_[&e - &estacoes_[0]]; }))
            RelatarJanela();
        return Encerrar();
    }

  private:
    // aoMudar_ is set only while Aguardar runs its event loop; at other times changes are ignored.
    void Mudou() {
        if (aoMudar_)
            aoMudar_();
    }

    // Runs the event loop until `cond` holds, `limiteMs` (0: none) has passed, or (while the
    // shift runs) a station has ended or stopped answering; true when `cond` holds.
    bool Aguardar(const std::function<bool()>& cond, int limiteMs) {
        // During Encerrar, encerrando_ keeps a station that has ended from stopping the wait,
        // because ending is what it waits for.
        const auto parar = [&] {
            return cond() ||
                   (!encerrando_ && std::any_of(estacoes_.begin(), estacoes_.end(), [](auto& e) {
                       return e->Terminou() || e->SemResposta();
                   }));
        };
        // A condition already met runs no event loop at all.
        if (!parar()) {
            QEventLoop laco;
            QTimer limite;
            limite.setSingleShot(true);
            QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
            if (limiteMs > 0)
                limite.start(limiteMs);
            // The lambda refers to the local laco, so it is cleared as soon as the loop returns.
            aoMudar_ = [&] {
                if (parar())
                    laco.quit();
            };
            laco.exec();
            aoMudar_ = nullptr;
        }
        return cond();
    }

    // pred is a const member function of EstacaoTurno, called on each station through ->*.
    bool Todas(bool (EstacaoTurno::*pred)() const) const {
        return std::all_of(estacoes_.begin(), estacoes_.end(),
                           [pred](auto& e) { return ((*e).*pred)(); });
    }

    // Each failure is printed at once and kept for the final summary and the exit code.
    void Falha(std::string texto) {
        std::printf("FAILED: %s\n", texto.c_str());
        std::fflush(stdout);
        falhas_.push_back(std::move(texto));
    }

    // A station that ended or stopped answering ends the shift.
    void ConferirEstacoes() {
        for (auto& e : estacoes_) {
            const int n = e->config().numero;
            std::string motivo;
            // A station that has ended is reported before one that stopped answering; a missing
            // exit code shows as "crash".
            if (e->Terminou())
                motivo = "ended by itself (exit " +
                         (e->CodigoSaida() ? std::to_string(*e->CodigoSaida()) : "crash") + ")";
            else if (e->SemResposta())
                motivo = "stopped answering";
            else
                continue;
            // Every station that has ended or stopped answering adds its own failure, and the loop
            // in Executar stops after this round.
            std::string texto = fmt("station %d %s after %zu records (see estacao%d.log)", n,
                                    motivo.c_str(), e->Feitas(), n);
            if (!e->UltimoDialogo().isEmpty())
                texto += "; its last " + e->UltimoDialogo().toStdString();
            Falha(std::move(texto));
        }
    }

    template <class... A>
    static std::string fmt(const char* formato, A... a) {
        // Texts longer than 511 characters are cut by snprintf.
        char texto[512];
        std::snprintf(texto, sizeof texto, formato, a...);
        return texto;
    }

    // A printer that cannot be created becomes a failure instead of an exception, so the shift
    // stops at the next check.
    void LigarImpressora() {
        try {
            impressora_ = std::make_unique<pa::sim::PrinterSimulator>(
                (pasta_ + "/etiquetas").toStdString(), static_cast<uint16_t>(portaImpressora_));
        } catch (const std::exception& e) {
            Falha(std::string("the label printer could not come back: ") + e.what());
        }
    }

    // The first box of the round at this fraction of the shift.
    int Em(double fracao) const { return static_cast<int>(o_.caixas * fracao) / kRodada * kRodada; }

    // The restart comes first, and a failed restart skips the other events. With --restart-every
    // 250, b is a multiple of 100, so restarts fall at boxes 500, 1000 and so on.
    void Eventos(int b) {
        if (b > 0 && b % o_.reinicio == 0)
            Reiniciar(b);
        if (!falhas_.empty())
            return;
        // The controllers drop their connections at boxes 500, 1500, 2500 and so on.
        if (o_.reconexao && b % 1000 == 500)
            for (auto& e : estacoes_)
                e->controlador().dropConnection();
        // From 20% of the shift on, every round reopens the idle connection if the station has
        // dropped it.
        if (o_.ociosa && b >= Em(0.2))
            for (auto& e : estacoes_)
                e->ManterConexaoOciosa();
        // b > 0 leaves out shifts where Em(0.3) is 0. With 300 boxes, 300 × 0.3 = 90 rounds down
        // to 0, and the printer never goes away.
        if (o_.impressora && b == Em(0.3) && b > 0) {
            std::printf("box %d: the label printer goes away for %d boxes\n", b, 2 * kRodada);
            impressora_.reset();
        }
        // The printer comes back only if it went away, two rounds after it left.
        if (o_.impressora && b == Em(0.3) + 2 * kRodada && !impressora_)
            LigarImpressora();
        // SQLite only; on PostgreSQL the same round has the server stops instead.
        if (o_.banco && b == Em(0.6) && b > 0 && !o_.postgres) {
            std::printf("box %d: a write lock held for %d ms\n", b, kTravaSqliteMs);
            banco_->FalhaBanco();
            // The release is queued, so it runs only while some event loop is turning, such as the
            // one in Aguardar.
            QTimer::singleShot(kTravaSqliteMs, [this] { banco_->SoltarTrava(); });
        }
        std::fflush(stdout);
    }

    // Same round as the SQLite lock, at 60% of the shift.
    bool QuedasNaRodada(int b) const { return o_.banco && o_.postgres && b > 0 && b == Em(0.6); }

    // The server stops at once (as in a crash or a power cut) and starts again, kQuedas times
    // while the round that begins at box `b` flows: every "200" a station gave before a stop must
    // still be on disk after it, which the invariants check.
    void QuedasDoServidor(int b) {
        // With b = 12000, the server stops when the first station's exchanges reach 12025, 12050
        // and 12075. Only station 1 is watched.
        for (int q = 1; q <= kQuedas && falhas_.empty(); ++q) {
            const size_t depois = static_cast<size_t>(b + q * kRodada / (kQuedas + 1));
            // A station that ended or stopped answering ends the stops; ConferirEstacoes then
            // reports it.
            if (!Aguardar([&] { return estacoes_[0]->Feitas() >= depois; }, 0))
                return;
            std::printf("box %zu: the database server stops at once and starts again\n", depois);
            std::fflush(stdout);
            banco_->FalhaBanco();
        }
    }

    // Each station's start count is kept before SIGHUP, and each must rise above it within 60 s.
    void Reiniciar(int b) {
        std::vector<int> antes;
        for (auto& e : estacoes_) {
            antes.push_back(e->Iniciadas());
            e->Reiniciar();
        }
        const bool ok = Aguardar(
            [&] {
                for (size_t k = 0; k < estacoes_.size(); ++k)
                    if (estacoes_[k]->Iniciadas() <= antes[k])
                        return false;
                return true;
            },
            60000);
        // A station that fails to start again within 60 s stops the shift before the next round.
        if (!ok)
            Falha(fmt("the restart at box %d did not start every station again", b));
    }

    // Records go in batches. A Segmentada record first flushes the pending batch so that the order
    // of records holds. Enfileirou counts every record so that RodadaFeita waits for them all.
    void Enviar(EstacaoTurno& e, int de, int ate) {
        std::vector<std::string> lote;
        const auto enviarLote = [&] {
            e.Enfileirou(lote.size());
            e.controlador().send(std::move(lote));
            lote.clear();
        };
        for (int i = de; i < ate; ++i) {
            // The type depends only on the box index, so every station gets the same mix at the
            // same boxes.
            const Tipo tipo = TipoDaCaixa(i, o_);
            // One station per line (the line's lock): stations given the same boxes run lines
            // of their own, and the boxes are line 1's.
            std::string r =
                Registro(o_.mesmaLinha ? BancoTurno::Linha(1) : e.config().linha, i, tipo);
            // The malformed text carries its index, so each is distinct in the set that the checks
            // exclude.
            if (tipo == Tipo::Malformada)
                malformados_.insert(r);
            if (tipo != Tipo::Segmentada) {
                lote.push_back(std::move(r));
                continue;
            }
            enviarLote();
            e.Enfileirou(1);
            e.controlador().sendSplit(std::move(r), 12);
        }
        enviarLote();
    }

    // Each window ends at the station's last exchange, or now if it had none; the next window
    // starts there.
    void RelatarJanela() {
        const auto agora = Clock::now();
        std::vector<pa::sim::TorfresmaExchange> todas;
        double segundosMax = 0;
        size_t total = 0;
        for (size_t k = 0; k < estacoes_.size(); ++k) {
            EstacaoTurno& e = *estacoes_[k];
            const size_t ate = e.Feitas();
            const auto trocas = e.Trocas(janelaDe_[k], ate);
            std::vector<pa::sim::TorfresmaExchange> janela;
            for (const auto& t : trocas)
                janela.push_back(t.troca);
            // A window with no exchanges leaves its start at the time of reporting.
            const auto ultimo = trocas.empty() ? agora : trocas.back().fim;
            const double s = std::chrono::duration<double>(ultimo - janelaInicio_[k]).count();
            const double p50 = Ms(pa::sim::LatencyPercentile(janela, 0.5));
            // CPU per box: the station's own cost, which a loaded machine does not inflate as it
            // does the wall-clock figures.
            cpuAntes_.resize(estacoes_.size(), 0);
            // 0.5 s of CPU over 5000 boxes gives 0.1 ms per box.
            const double cpu = e.CpuSegundos();
            const double cpuPorCaixa =
                janela.empty() ? 0.0 : (cpu - cpuAntes_[k]) * 1000.0 / janela.size();
            cpuAntes_[k] = cpu;
            std::printf(
                "station %d boxes %zu-%zu: %.1f boxes/s, reply p50 %.2f ms p99 %.2f ms, station "
                "CPU %.2f ms/box, RSS %.1f MB\n",
                e.config().numero, janelaDe_[k] + 1, ate, s > 0 ? janela.size() / s : 0.0, p50,
                Ms(pa::sim::LatencyPercentile(janela, 0.99)), cpuPorCaixa, e.RssMb());
            // Sized on the first report; the first window's p50 is kept as the base of the final
            // last/first ratio.
            primeiroP50_.resize(estacoes_.size(), -1);
            ultimoP50_.resize(estacoes_.size(), -1);
            if (primeiroP50_[k] < 0)
                primeiroP50_[k] = p50;
            ultimoP50_[k] = p50;
            janelaDe_[k] = ate;
            janelaInicio_[k] = ultimo;
            segundosMax = std::max(segundosMax, s);
            total += janela.size();
            todas.insert(todas.end(), janela.begin(), janela.end());
        }
        const double p50 = Ms(pa::sim::LatencyPercentile(todas, 0.5));
        if (primeiroP50Todas_ < 0)
            primeiroP50Todas_ = p50;
        ultimoP50Todas_ = p50;
        if (estacoes_.size() > 1) {
            std::string commits = "n/a";
            // The rate uses the longest station window. "n/a" appears when the counter has no
            // value, or when it went backwards.
            if (const auto c = banco_->Commits(); c && commitsAntes_ && *c >= *commitsAntes_)
                commits = fmt("%.1f", (*c - *commitsAntes_) / segundosMax);
            // Read again so the next window counts from here.
            commitsAntes_ = banco_->Commits();
            std::printf(
                "all stations, this window: %.1f boxes/s, reply p50 %.2f ms p99 %.2f ms, server "
                "%s commits/s\n",
                segundosMax > 0 ? total / segundosMax : 0.0, p50,
                Ms(pa::sim::LatencyPercentile(todas, 0.99)), commits.c_str());
        }
        std::fflush(stdout);
    }

    int Encerrar() {
        // Set before waiting, so Aguardar no longer stops on a station that has ended.
        encerrando_ = true;
        for (auto& e : estacoes_)
            e->Encerrar();
        // A station still running after 60 s is reported below.
        Aguardar([this] { return Todas(&EstacaoTurno::Terminou); }, 60000);
        std::vector<RegistroRespondido> enviados;
        std::vector<std::vector<RegistroRespondido>> porEstacao;
        for (auto& e : estacoes_) {
            const int n = e->config().numero;
            // A nonzero or missing exit code counts only when nothing failed before, because an
            // earlier failure may already explain it.
            if (!e->Terminou())
                Falha(fmt("station %d did not end after SIGTERM", n));
            else if (e->CodigoSaida() != 0 && falhas_.empty())
                Falha(fmt("station %d ended with exit %s after SIGTERM", n,
                          e->CodigoSaida() ? std::to_string(*e->CodigoSaida()).c_str() : "crash"));
            const QByteArray ociosa = e->RecebidoNaOciosa();
            // The idle connection never sent a record, so any reply text on it is a failure.
            if (ociosa.contains("200: ") || ociosa.contains("400: "))
                Falha(fmt("station %d replied to its idle connection: '%s'", n,
                          QString::fromLatin1(ociosa.left(80)).toUtf8().constData()));
            std::vector<pa::sim::TorfresmaExchange> daEstacao;
            for (const Troca& t : e->TodasAsTrocas())
                daEstacao.push_back(t.troca);
            size_t perdidos = 0;
            std::vector<RegistroRespondido> respondidos =
                AtribuirRespostas(daEstacao, e->controlador().received());
            for (const auto& r : respondidos) {
                perdidos += r.perdido;
                // A malformed record not lost must have a reply that starts with "400: ".
                if (malformados_.count(r.registro) && !r.perdido &&
                    r.resposta.rfind("400: ", 0) != 0)
                    Falha(fmt("station %d answered the malformed record %s with '%s'", n,
                              r.registro.c_str(), QString::fromLatin1(r.resposta).toUtf8().data()));
                enviados.push_back(r);
            }
            porEstacao.push_back(std::move(respondidos));
            std::printf(
                "station %d: %zu records sent (%zu unanswered on a connection the "
                "station closed), %d dialogs answered\n",
                n, e->TodasAsTrocas().size(), perdidos, e->Dialogos());
        }
        // The invariant queries below run after this call.
        banco_->Conectar();
        for (std::string& f : ConferirInvariantes(enviados, malformados_, marco_))
            Falha(std::move(f));
        // Only with --same-boxes did every station get the same records.
        if (o_.mesmaLinha)
            for (std::string& f : ConferirMesmaLinha(porEstacao))
                Falha(std::move(f));
        // Per-station ratios are printed only when there are several stations; the overall ratio
        // is always printed.
        if (estacoes_.size() > 1)
            for (size_t k = 0; k < estacoes_.size(); ++k)
                std::printf("station %zu p50 last/first: %.2f\n", k + 1,
                            Razao(ultimoP50_[k], primeiroP50_[k]));
        std::printf("p50 last/first: %.2f\n", Razao(ultimoP50Todas_, primeiroP50Todas_));
        std::string resumo;
        for (const std::string& f : falhas_)
            resumo += (resumo.empty() ? "" : "; ") + f;
        // The summary joins every failure with "; ".
        std::printf("invariants: %s\n", falhas_.empty() ? "ok" : ("FAILED: " + resumo).c_str());
        std::fflush(stdout);
        // The stations go first, then the printer, then the database.
        estacoes_.clear();
        impressora_.reset();
        banco_.reset();
        return falhas_.empty() ? 0 : 1;
    }

    // 0 when either window had no latency, since Ms gives -1 then.
    static double Razao(double ultimo, double primeiro) {
        return primeiro > 0 && ultimo >= 0 ? ultimo / primeiro : 0;
    }

    // A reference to the options in main, which outlive the Turno.
    const Opcoes& o_;
    QString pasta_;
    std::unique_ptr<BancoTurno> banco_;
    int portaImpressora_ = 0;
    std::unique_ptr<pa::sim::PrinterSimulator> impressora_;
    std::vector<std::unique_ptr<EstacaoTurno>> estacoes_;
    std::function<void()> aoMudar_;
    MarcoAntes marco_;
    std::set<std::string> malformados_;
    std::vector<std::string> falhas_;
    Clock::time_point inicio_;
    std::vector<Clock::time_point> janelaInicio_;
    std::vector<size_t> janelaDe_;
    std::vector<double> cpuAntes_;  // each station's CPU seconds at the start of the window
    std::vector<double> primeiroP50_, ultimoP50_;
    double primeiroP50Todas_ = -1, ultimoP50Todas_ = -1;
    // Empty when the database reports no commit count.
    std::optional<double> commitsAntes_;
    bool encerrando_ = false;
};

}  // namespace

// Exits 2 on bad options, 1 on failed invariants or an exception, and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto o = LerOpcoes(app.arguments());
    if (!o)
        return 2;
    // The temporary folder is deleted when main returns; with --keep, that folder is used instead
    // and the temporary one stays unused.
    QTemporaryDir temporaria;
    QString pasta = o->pasta;
    if (pasta.isEmpty())
        pasta = temporaria.path();
    QDir().mkpath(pasta);
    try {
        return Turno(*o, pasta).Executar();
    } catch (const std::exception& e) {
        std::printf("invariants: FAILED: the shift could not run: %s\n", e.what());
        return 1;
    }
}
