/*
 * Runs one station_host process unattended, with an environment pointed at the run's folder, and
 * feeds it through a Torfresma controller simulator whose exchanges it records. The process's
 * merged output goes to the station's log and is scanned line by line for counters. The
 * controller's onExchange updates trocas_ and seguidasSemResposta_ under mutex_, and the accessors
 * that read them take the same mutex. Output lines and the process's end call mudou_ directly,
 * while each exchange queues mudou_ on the application's event loop. The process is started before
 * the controller is created, and the destructor removes the controller and the idle socket before
 * killing a process still running.
 */
#include "bench/shift/estacao_turno.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench/proc_stat.h"

namespace {

// Records in a row without a reply after which the station counts as not answering.
constexpr int kSemRespostaLimite = 3;

}  // namespace

EstacaoTurno::EstacaoTurno(Config config, std::function<void()> mudou)
    : config_(std::move(config)), mudou_(std::move(mudou)) {
    log_.setFileName(config_.pasta + QString("/estacao%1.log").arg(config_.numero));
    // Truncate gives each run an empty log; Unbuffered makes every write go to the file at once
    // rather than through QFile's buffer.
    log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", config_.pasta);
    env.insert("TMPDIR", config_.pasta);
    env.insert("PA_CONFIG", config_.pasta + "/station.ini");  // no settings of the machine's user
    env.insert("ClientName", "ESTACAO01");
    env.insert("PA_CONVEYOR_TORFRESMA_PORT", QString::number(config_.porta));
    processo_.setProcessEnvironment(env);
    processo_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&processo_, &QProcess::readyReadStandardOutput, [this] { LerSaida(); });
    // The remaining output is read before signalling the end, so the last lines are counted before
    // the caller sees Terminou().
    QObject::connect(&processo_, &QProcess::finished, [this] {
        LerSaida();
        mudou_();
    });
    processo_.start(STATION_HOST_PATH,
                    config_.argumentosBanco + QStringList{"--linha", QString::number(config_.linha),
                                                          "--iniciar", "--headless"});
    pa::sim::TorfresmaConfig c;
    c.port = config_.porta;
    c.quietMs = 5;
    c.countReplies = true;  // a failed label's late second reply stays with its box
    c.connectTimeoutMs = 10000;
    // A box's reply may wait for a printer that is away or a database server that restarts: on
    // a slow (sanitized) build that passes the default 5 s, and a reply counted as none would be
    // taken for the next box's.
    c.replyTimeoutMs = 30000;
    c.onExchange = [this](const pa::sim::TorfresmaExchange& e) {
        {
            std::lock_guard lock(mutex_);
            trocas_.push_back({e, std::chrono::steady_clock::now()});
            // The count of unanswered exchanges in a row: answered, unanswered, unanswered gives
            // 2, and the next answered one resets it to 0. Three in a row make SemResposta() true.
            seguidasSemResposta_ = e.answered() ? 0 : seguidasSemResposta_ + 1;
        }
        // mudou_ is queued on qApp so that it runs from the event loop, after the lock above has
        // been released, rather than inside the controller's callback.
        QMetaObject::invokeMethod(
            qApp, [this] { mudou_(); }, Qt::QueuedConnection);
    };
    controlador_ = std::make_unique<pa::sim::TorfresmaSimulator>(c);
}

EstacaoTurno::~EstacaoTurno() {
    controlador_.reset();
    ociosa_.reset();
    if (processo_.state() != QProcess::NotRunning) {
        processo_.kill();
        processo_.waitForFinished(10000);
    }
}

void EstacaoTurno::LerSaida() {
    const QByteArray bytes = processo_.readAllStandardOutput();
    log_.write(bytes);
    resto_ += bytes;
    qsizetype fim;
    // Only complete lines are taken. With resto_ "abc\nde", "abc" is handled and "de" waits for
    // the next read.
    while ((fim = resto_.indexOf('\n')) >= 0) {
        const QByteArray linha = resto_.left(fim);
        resto_.remove(0, fim + 1);
        // Only an exact match counts. Each new start of reading adds one, which the restart check
        // compares before and after SIGHUP.
        if (linha == "status: Aguardando a pesagem...")
            ++iniciadas_;
        else if (linha.startsWith("diálogo: ")) {
            ++dialogos_;
            ultimoDialogo_ = linha;
        }
    }
    mudou_();
}

bool EstacaoTurno::RodadaFeita() const {
    return Feitas() >= enfileiradas_;
}

bool EstacaoTurno::SemResposta() const {
    std::lock_guard lock(mutex_);
    return seguidasSemResposta_ >= kSemRespostaLimite;
}

size_t EstacaoTurno::Feitas() const {
    std::lock_guard lock(mutex_);
    return trocas_.size();
}

std::vector<Troca> EstacaoTurno::Trocas(size_t de, size_t ate) const {
    std::lock_guard lock(mutex_);
    ate = std::min(ate, trocas_.size());
    // ate is clamped and an empty range gives an empty vector. With 8 exchanges, Trocas(5, 100)
    // returns exchanges 5 to 7, and Trocas(9, 100) returns none.
    return de < ate ? std::vector<Troca>(trocas_.begin() + static_cast<ptrdiff_t>(de),
                                         trocas_.begin() + static_cast<ptrdiff_t>(ate))
                    : std::vector<Troca>{};
}

std::vector<Troca> EstacaoTurno::TodasAsTrocas() const {
    std::lock_guard lock(mutex_);
    return trocas_;
}

std::optional<int> EstacaoTurno::CodigoSaida() const {
    // A process that is still running, or that ended by a crash, has no exit code to report.
    if (processo_.state() != QProcess::NotRunning || processo_.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return processo_.exitCode();
}

double EstacaoTurno::RssMb() const {
    // When the file cannot be read or has no VmRSS line, the loop finds nothing and the result is
    // 0.
    std::ifstream status("/proc/" + std::to_string(processo_.processId()) + "/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmRSS:", 0) == 0) {
            // The kB value follows the "VmRSS:" prefix. "VmRSS:   204800 kB" gives 204800 / 1024 =
            // 200.0 MB.
            std::istringstream valor(linha.substr(6));
            double kb = 0;
            valor >> kb;
            return kb / 1024.0;
        }
    return 0;
}

double EstacaoTurno::CpuSegundos() const {
    const auto stat = pa::bench::LerProcStat(static_cast<pid_t>(processo_.processId()));
    return stat ? stat->cpuSeconds : 0;
}

// The signal is sent with ::kill because QProcess offers only SIGTERM and SIGKILL.
void EstacaoTurno::Reiniciar() {
    ::kill(static_cast<pid_t>(processo_.processId()), SIGHUP);
}

void EstacaoTurno::Encerrar() {
    // Nothing is signalled once the process has ended.
    if (processo_.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(processo_.processId()), SIGTERM);
}

void EstacaoTurno::ManterConexaoOciosa() {
    // The socket is created once; every byte it receives is appended to recebidoOciosa_.
    if (!ociosa_) {
        ociosa_ = std::make_unique<QTcpSocket>();
        QObject::connect(ociosa_.get(), &QTcpSocket::readyRead,
                         [this] { recebidoOciosa_ += ociosa_->readAll(); });
    }
    // A connect is started only from the unconnected state, so a socket that is connecting or
    // connected is left alone on later calls.
    if (ociosa_->state() == QAbstractSocket::UnconnectedState)
        ociosa_->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(config_.porta));
}
