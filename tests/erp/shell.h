// A database's own shell (sqlite3, psql) run as plant IT runs it: `input` on its standard input;
// whether it ended well, its output and its errors.
#pragma once

#include <QProcess>
#include <QStringList>

#include <string>

namespace pa::test {

struct ShellResult {
    bool ok = false;
    std::string out;
    std::string err;
};

inline ShellResult RunShell(const QString& program, const QStringList& args,
                            const std::string& input) {
    QProcess shell;
#ifdef PA_ASAN_RUNTIME
    // The sanitized build's extension loads into the plain sqlite3 shell with the sanitizer's run
    // time; the other shells load nothing of ours.
    if (program == "sqlite3") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", PA_ASAN_RUNTIME);
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        shell.setProcessEnvironment(env);
    }
#endif
    shell.start(program, args);
    shell.write(input.c_str());
    shell.closeWriteChannel();
    ShellResult r;
    r.ok = shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit &&
           shell.exitCode() == 0;
    r.out = shell.readAllStandardOutput().toStdString();
    r.err = shell.readAllStandardError().toStdString();
    return r;
}

}  // namespace pa::test
