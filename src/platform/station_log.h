// The station's log: what happened to each box, device, dialog and restart, by category, for plant
// IT (the window's monitor shows the operator the same day's lines and is cleared at each start).
//
// Where it goes: to the journal when systemd runs the host (JOURNAL_STREAM is set: one line per
// message on stderr, with its syslog priority as journald reads it, "<6>pa.cycle: ..."); else to
// a file, log/file (default $XDG_STATE_HOME/producao_automatizada/station.log, i.e.
// ~/.local/state/...), rotated when it passes log/max_kb (default 5120) into station.log.1 ...
// station.log.N, N = log/files (default 5). Secrets are never logged: nothing here prints a
// setting's value or a connection string.
//
// Each entry is one line, a message of several lines (a database's) joined with " / ", and names
// the workstation and the line (SetLogContext). Qt's platform notice about propagateSizeHints,
// which the offscreen platform gives for every window, is left out.
#pragma once

#include <QLoggingCategory>
#include <filesystem>
#include <memory>
#include <string>

namespace pa::platform {

Q_DECLARE_LOGGING_CATEGORY(lcLink)      // pa.link: the conveyor controller and the OPC link
Q_DECLARE_LOGGING_CATEGORY(lcCycle)     // pa.cycle: each box's outcome and latency, restarts
Q_DECLARE_LOGGING_CATEGORY(lcLabels)    // pa.labels: label runs and their printers
Q_DECLARE_LOGGING_CATEGORY(lcDb)        // pa.db: the database going away and coming back
Q_DECLARE_LOGGING_CATEGORY(lcDevices)   // pa.devices: ports, sockets and scales
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)   // pa.dialogs: each message shown to the operator
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // pa.settings: files refused, keys not understood

// What every entry names from now on, in brackets before its text ("estação ESTACAO01, linha 1");
// empty: nothing.
void SetLogContext(const std::string& context);

// While it lives, every Qt message of the process goes to the station's log as well as to the
// handler installed before it (the host's own, or Qt's standard output). It begins with what the
// reading of the settings found wrong (SettingsWarnings): a refused file, an unknown key.
class StationLog {
  public:
    StationLog();
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // The file written to; empty when the log goes to the journal.
    std::filesystem::path file() const;

    struct Impl;  // where the messages go; defined with the message handler

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pa::platform
