// The station's log: a file rotated by size, or the journal's stream with each line's priority;
// always in front of the handler that was there before.
#include "platform/station_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/settings.h"

namespace pa::platform {
namespace {

std::string Ler(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log's settings for one test, in a file of its own.
class LogTest : public testing::Test {
  protected:
    void SetUp() override {
        config_ = pasta_.filePath("station.ini").toStdString();
        std::ofstream(config_) << "[log]\nfile=" << arquivo().string() << "\nmax_kb=1\nfiles=2\n";
        ::setenv("PA_CONFIG", config_.c_str(), 1);
        ::unsetenv("JOURNAL_STREAM");
        ReloadSettings();
    }
    void TearDown() override {
        ::unsetenv("PA_CONFIG");
        ::unsetenv("JOURNAL_STREAM");
        ReloadSettings();
    }
    std::filesystem::path arquivo() const {
        return pasta_.filePath("log/station.log").toStdString();
    }

    QTemporaryDir pasta_;
    std::string config_;
};

std::vector<std::string> anteriores;
void Anterior(QtMsgType, const QMessageLogContext&, const QString& texto) {
    anteriores.push_back(texto.toStdString());
}

TEST_F(LogTest, AFileRotatesBySizeAndKeepsTheNewestFiles) {
    anteriores.clear();
    const QtMessageHandler original = qInstallMessageHandler(Anterior);
    {
        StationLog log;
        EXPECT_EQ(log.file(), arquivo());
        for (int i = 0; i < 100; ++i)
            qCInfo(lcCycle) << "caixa" << i << "Gerado Lote Entrada em 12 ms";
        qCWarning(lcDevices) << "porta serial COM3 fechada";
    }
    qCInfo(lcCycle) << "depois do log";  // the log is gone: only the handler before it
    qInstallMessageHandler(original);

    const std::string atual = Ler(arquivo());
    EXPECT_NE(atual.find(" aviso pa.devices: porta serial COM3 fechada\n"), std::string::npos)
        << atual;
    EXPECT_LE(atual.size(), 1024u);
    auto numerado = [&](int i) {
        auto p = arquivo();
        p += "." + std::to_string(i);
        return p;
    };
    EXPECT_NE(Ler(numerado(1)).find(" info pa.cycle: caixa "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(numerado(2)));
    EXPECT_FALSE(std::filesystem::exists(numerado(3)));  // files=2
    EXPECT_EQ(Ler(arquivo()).find("depois do log"), std::string::npos);
    // Every message also reached the handler installed before.
    ASSERT_EQ(anteriores.size(), 102u);
    EXPECT_EQ(anteriores.back(), "depois do log");
}

// An entry is one line naming the workstation and the line; Qt's offscreen notice is no entry, for
// the log nor for the handler before it.
TEST_F(LogTest, EachEntryIsOneLineThatNamesTheStationAndTheLine) {
    anteriores.clear();
    const QtMessageHandler original = qInstallMessageHandler(Anterior);
    {
        StationLog log;
        qCWarning(lcDb).noquote() << "banco de dados indisponível: server closed the connection "
                                     "unexpectedly\n\tThis probably means the server terminated "
                                     "abnormally\n";
        SetLogContext("estação ESTACAO01, linha 1");
        qCInfo(lcCycle) << "início (F10) na estação ESTACAO01";
        qWarning("This plugin does not support propagateSizeHints()");
        SetLogContext({});
    }
    qInstallMessageHandler(original);

    std::istringstream linhas(Ler(arquivo()));
    std::vector<std::string> lidas;
    for (std::string l; std::getline(linhas, l);)
        lidas.push_back(l.substr(l.find(' ') + 1));  // without the time stamp
    EXPECT_EQ(lidas, (std::vector<std::string>{
                         "aviso pa.db: banco de dados indisponível: server closed the connection "
                         "unexpectedly / This probably means the server terminated abnormally",
                         "info pa.cycle: [estação ESTACAO01, linha 1] início (F10) na estação "
                         "ESTACAO01"}));
    EXPECT_EQ(anteriores.size(), 2u);
}

// A settings file that others could change is refused, and the log says which and why.
TEST_F(LogTest, ARefusedSettingsFileIsNamedInTheLog) {
    ::chmod(config_.c_str(), 0666);
    ::setenv("PA_LOG_FILE", arquivo().c_str(), 1);
    ReloadSettings();
    {
        StationLog log;
        EXPECT_EQ(log.file(), arquivo());
    }
    ::unsetenv("PA_LOG_FILE");
    const std::string texto = Ler(arquivo());
    EXPECT_NE(texto.find(" aviso pa.settings: " + config_ +
                         " recusado, nenhuma configuração dele "
                         "vale: " +
                         config_ + " pode ser alterado por outros usuários"),
              std::string::npos)
        << texto;
}

TEST_F(LogTest, UnderSystemdEachLineGoesToTheJournalWithItsPriority) {
    ::setenv("JOURNAL_STREAM", "8:12345", 1);
    const std::string capturado = pasta_.filePath("stderr").toStdString();
    std::fflush(stderr);
    const int copia = ::dup(2);
    std::FILE* destino = std::fopen(capturado.c_str(), "w");
    ::dup2(::fileno(destino), 2);
    {
        StationLog log;
        EXPECT_TRUE(log.file().empty());
        qCInfo(lcCycle) << "caixa 1234501 Gerado Lote Entrada em 12 ms";
        qCWarning(lcDb) << "banco de dados indisponível";
    }
    std::fflush(stderr);
    ::dup2(copia, 2);
    ::close(copia);
    std::fclose(destino);
    EXPECT_EQ(Ler(capturado),
              "<6>pa.cycle: caixa 1234501 Gerado Lote Entrada em 12 ms\n"
              "<4>pa.db: banco de dados indisponível\n");
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
}

}  // namespace
}  // namespace pa::platform
