/*
 * Installs a process-wide Qt message handler that writes each message as one line, then passes it
 * on to the handler installed before it. Under journald the line goes to stderr with a syslog
 * priority prefix; otherwise it is appended to a size-rotated file. The constructor picks the
 * destination from JOURNAL_STREAM and the log settings, then publishes its Impl in `ativo` under
 * `trava`. Manipulador reaches the Impl only through that pointer, and the destructor restores the
 * earlier handler and clears the pointer under the same lock. SetLogContext sets the bracketed
 * prefix that later lines carry.
 */
#include "platform/station_log.h"

#include <QDateTime>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/mutex.h"
#include "common/number_text.h"
#include "common/settings.h"

namespace pa::platform {

Q_LOGGING_CATEGORY(lcLink, "pa.link")
Q_LOGGING_CATEGORY(lcCycle, "pa.cycle")
Q_LOGGING_CATEGORY(lcLabels, "pa.labels")
Q_LOGGING_CATEGORY(lcDb, "pa.db")
Q_LOGGING_CATEGORY(lcDevices, "pa.devices")
Q_LOGGING_CATEGORY(lcDialogs, "pa.dialogs")
Q_LOGGING_CATEGORY(lcSettings, "pa.settings")

namespace {

// Syslog priorities, as journald reads them at the start of a line.
int Prioridade(QtMsgType tipo) {
    switch (tipo) {
        case QtDebugMsg:
            return 7;
        case QtInfoMsg:
            return 6;
        case QtWarningMsg:
            return 4;
        case QtCriticalMsg:
            return 3;
        case QtFatalMsg:
            return 2;
    }
    // Reached only for a message type the switch does not name; it is logged at info priority.
    return 6;
}

const char* Nivel(QtMsgType tipo) {
    switch (tipo) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "aviso";
        case QtCriticalMsg:
            return "erro";
        case QtFatalMsg:
            return "fatal";
    }
    return "info";
}

std::filesystem::path ArquivoPadrao() {
    const char* estado = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path pasta = estado && *estado ? std::filesystem::path(estado)
                                  : home && *home   ? std::filesystem::path(home) / ".local/state"
                                                    : std::filesystem::temp_directory_path();
    // With XDG_STATE_HOME unset and HOME=/home/op this gives
    // /home/op/.local/state/producao_automatizada/station.log; with neither set, the file goes
    // under the system temp directory.
    return pasta / "producao_automatizada" / "station.log";
}

long long Numero(const char* chave, long long padrao) {
    const auto n = TryStrToInt(Setting(chave, ""));
    // An unreadable, zero or negative setting falls back to the default, so neither the size limit
    // nor the file count can end up at zero or below.
    return n && *n > 0 ? *n : padrao;
}

// Held while a message is written and while the log is installed or removed, so a message on
// another thread never meets a log being taken down.
pa::Mutex trava;
// The text put in brackets before every line; empty means no prefix.
std::string contexto PA_GUARDED_BY(trava);

// One line: the lines of a message joined, each without its indentation.
QString UmaLinha(const QString& texto) {
    if (!texto.contains('\n'))
        return texto;
    // Blank lines are dropped and each kept line is trimmed: "a\n  b\n\n" becomes "a / b".
    QStringList partes;
    for (const QString& parte : texto.split('\n'))
        if (const QString limpa = parte.trimmed(); !limpa.isEmpty())
            partes << limpa;
    return partes.join(" / ");
}

// Qt's notices that say nothing about the station.
bool Ruido(const QString& texto) {
    return texto.contains("propagateSizeHints");
}

}  // namespace

struct StationLog::Impl {
    bool journal = false;
    std::filesystem::path arquivo;
    long long limite = 0;  // bytes
    int arquivos = 0;
    std::ofstream saida;
    QtMessageHandler anterior = nullptr;

    void Abrir() {
        std::error_code ec;
        // Failure is ignored; if the directory cannot be made, the open fails and Escrever then
        // writes nothing to the file.
        std::filesystem::create_directories(arquivo.parent_path(), ec);
        saida.open(arquivo, std::ios::app | std::ios::binary);
    }
    // Shifts the old files up, starting from the oldest. With arquivos = 5 the moves are .4→.5,
    // .3→.4, .2→.3, .1→.2, then the live file→.1. Rename replaces the previous .5, so at most
    // arquivos old files remain. Errors are ignored.
    void Girar() {
        saida.close();
        std::error_code ec;
        for (int i = arquivos - 1; i >= 1; --i)
            std::filesystem::rename(Numerado(i), Numerado(i + 1), ec);
        std::filesystem::rename(arquivo, Numerado(1), ec);
        Abrir();
    }
    std::filesystem::path Numerado(int i) const {
        auto p = arquivo;
        p += "." + std::to_string(i);
        return p;
    }
    void Escrever(QtMsgType tipo, const char* categoria, const QString& texto,
                  const std::string& contexto) {
        const QByteArray linha =
            (contexto.empty() ? QString() : "[" + QString::fromStdString(contexto) + "] ")
                .toUtf8() +
            UmaLinha(texto).toUtf8();
        if (journal) {
            std::fprintf(stderr, "<%d>%s: %s\n", Prioridade(tipo), categoria, linha.constData());
            std::fflush(stderr);
            // Journal mode never touches the file or rotates.
            return;
        }
        if (!saida.is_open())
            return;
        saida << QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() << ' '
              << Nivel(tipo) << ' ' << categoria << ": " << linha.constData() << '\n';
        saida.flush();
        // Checked after each line, so the file is rotated once a line brings it to limite or
        // beyond.
        if (saida.tellp() >= limite)
            Girar();
    }
};

namespace {

// Read and changed only under `trava`; null when no StationLog is installed.
StationLog::Impl* ativo PA_GUARDED_BY(trava) = nullptr;  // the one installed

void Manipulador(QtMsgType tipo, const QMessageLogContext& origem, const QString& texto) {
    // Filtered before taking the lock, so noise never reaches any handler, the earlier one
    // included.
    if (Ruido(texto))
        return;
    QtMessageHandler anterior = nullptr;
    {
        pa::MutexLock lock(trava);
        if (!ativo)
            return;
        // A message without a category is written as "default".
        ativo->Escrever(tipo, origem.category ? origem.category : "default", texto, contexto);
        // Under systemd the journal already is the process's stderr, where Qt's own handler
        // writes.
        if (!ativo->journal)
            anterior = ativo->anterior;
    }
    // Outside the lock: the handler before may itself log.
    if (anterior)
        anterior(tipo, origem, texto);
}

}  // namespace

StationLog::StationLog() : impl_(std::make_unique<Impl>()) {
    const char* journal = std::getenv("JOURNAL_STREAM");
    impl_->journal = journal && *journal;
    if (!impl_->journal) {
        impl_->arquivo = Setting("log/file", "");
        if (impl_->arquivo.empty())
            impl_->arquivo = ArquivoPadrao();
        // The setting is in kilobytes: the default 5120 gives 5242880 bytes.
        impl_->limite = Numero("log/max_kb", 5120) * 1024;
        impl_->arquivos = static_cast<int>(Numero("log/files", 5));
        impl_->Abrir();
    }
    {
        pa::MutexLock lock(trava);
        ativo = impl_.get();
        // The pointer is set before the handler is installed, both under the lock, so the first
        // message already finds the Impl.
        impl_->anterior = qInstallMessageHandler(Manipulador);
    }
    // Logged after installation, so these warnings land in the station log.
    for (const std::string& aviso : SettingsWarnings())
        qCWarning(lcSettings).noquote() << QString::fromStdString(aviso);
}

StationLog::~StationLog() {
    pa::MutexLock lock(trava);
    // After this, a message still arriving at Manipulador finds `ativo` null and is dropped, so it
    // never reaches the Impl that is about to be destroyed.
    qInstallMessageHandler(impl_->anterior);
    ativo = nullptr;
}

void SetLogContext(const std::string& novo) {
    pa::MutexLock lock(trava);
    contexto = novo;
}

std::filesystem::path StationLog::file() const {
    // Empty in journal mode, where no file is opened.
    return impl_->journal ? std::filesystem::path() : impl_->arquivo;
}

}  // namespace pa::platform
