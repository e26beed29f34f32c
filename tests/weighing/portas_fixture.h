// An isolated workstation for the port routines: its own work folder and port map, and the
// operator's messages recorded instead of shown.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/settings.h"
#include "tests/platform/qt_app.h"
#include "tests/platform/recorded_messages.h"

namespace pa::weighing::test {

class EstacaoIsolada {
  public:
    EstacaoIsolada() {
        pa::test::EnsureQtApp();
        ::setenv("TMPDIR", pasta().c_str(), 1);
        ::setenv("PA_CONFIG", (pasta() + "/station.ini").c_str(), 1);
        ReloadSettings();
    }
    ~EstacaoIsolada() {
        for (const auto& nome : mapeadas_)
            ::unsetenv(("PA_PORTS_" + nome).c_str());
        ::unsetenv("PA_CONFIG");
        ::unsetenv("TMPDIR");
        ReloadSettings();
    }
    EstacaoIsolada(const EstacaoIsolada&) = delete;
    EstacaoIsolada& operator=(const EstacaoIsolada&) = delete;

    std::string pasta() const { return tmp_.path().toStdString(); }  // also the temporary folder
    // Makes the stored name `com` ("COM5") lead to `dispositivo`.
    void mapear(const std::string& com, const std::string& dispositivo) {
        ::setenv(("PA_PORTS_" + com).c_str(), dispositivo.c_str(), 1);
        mapeadas_.push_back(com);
        ReloadSettings();
    }
    std::string inexistente() const { return pasta() + "/sem-dispositivo"; }
    // A loopback TCP port nobody listens on that still fits the 16-bit port of the parameters.
    static int portaTcpLivre() {
        for (int porta = 20000 + ::getpid() % 10000; porta < 32768; ++porta) {
            QTcpServer teste;
            if (teste.listen(QHostAddress::LocalHost, static_cast<quint16>(porta)))
                return porta;
        }
        ADD_FAILURE() << "no free TCP port below 32768";
        return 0;
    }

    pa::test::RecordedMessages mensagens;

  private:
    QTemporaryDir tmp_;
    std::vector<std::string> mapeadas_;
};

}  // namespace pa::weighing::test
