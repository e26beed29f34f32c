// The simulator programs as a user runs them: options, boxes from a file or from an ERP, and their
// output, against minimal peers on loopback and a pseudo-terminal pair.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTest>

#include "support/fresh_erp.h"
#include "tests/common/temp_dir.h"
#include "tests/platform/pty_pair.h"
#include "tests/sim/estacao_de_teste.h"

namespace pa::sim {
namespace {

// Runs a program while the test thread keeps serving its events (the peer lives there).
struct Programa {
    QProcess processo;
    // The process starts at once, and the arguments go to it unquoted, as separate items.
    explicit Programa(const char* caminho, const QStringList& argumentos) {
        processo.start(caminho, argumentos);
    }
    bool terminar() {
        // Polling through qWaitFor lets the test thread's events run while the program works. It
        // returns false if the program is still running after 60 s.
        return QTest::qWaitFor([&] { return processo.state() == QProcess::NotRunning; }, 60000);
    }
    // This gives only what standard output holds so far, so call it after terminar for the whole
    // output.
    std::string saida() { return processo.readAllStandardOutput().toStdString(); }
};

TEST(ProgramasSimuladores, TorfresmaWithRecordsFromAFile) {
    test::EstacaoDeTeste estacao;
    // The second line goes unanswered. With the 300 ms reply timeout the program moves on and ends
    // with exit code 1.
    estacao.responder = [](const std::string& r) -> std::optional<std::string> {
        if (r == "sem resposta")
            return std::nullopt;
        return test::kOk;
    };
    test::TempDir dir;
    // Each line of the file, whatever its ending, is sent as one record as it stands.
    const auto arquivo =
        dir.write("caixas.txt", "0001234560001234501R1R04%18000g\r\nsem resposta\n");
    Programa p(PA_SIM_TORFRESMA, {"--port", QString::number(estacao.porta()), "--reply-timeout-ms",
                                  "300", "--file", QString::fromStdString(arquivo.string())});
    ASSERT_TRUE(p.terminar());
    const std::string saida = p.saida();
    EXPECT_EQ(p.processo.exitCode(), 1) << saida;  // one box went unanswered
    EXPECT_EQ(estacao.recebidos,
              (std::vector<std::string>{"0001234560001234501R1R04%18000g", "sem resposta"}));
    // Each box prints its record, the reply and its latency in parentheses.
    EXPECT_NE(saida.find("0001234560001234501R1R04%18000g -> 200: Transação OK ("),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("sem resposta -> (no reply)"), std::string::npos) << saida;
    // The summary counts the boxes sent and the replies received before it gives latency
    // percentiles.
    EXPECT_NE(saida.find("boxes 2, replies 1, latency p50 "), std::string::npos) << saida;
}

using ProgramasComErp = test::ErpTest;

TEST_P(ProgramasComErp, TorfresmaWithTheLinesPreLabels) {
    test::EstacaoDeTeste estacao;
    const QString banco = QString::fromStdString(erp_->location());
    // erp_->location() is handed to whichever option matches the backend under test.
    const QString opcao = GetParam() == db::BackendKind::Sqlite ? "--sqlite" : "--postgres";
    Programa p(PA_SIM_TORFRESMA, {"--port", QString::number(estacao.porta()), opcao, banco,
                                  "--line", "2", "--tare-g", "500"});
    ASSERT_TRUE(p.terminar());
    const std::string saida = p.saida();
    EXPECT_EQ(p.processo.exitCode(), 0) << saida << p.processo.readAllStandardError().toStdString();
    EXPECT_EQ(estacao.recebidos, (std::vector<std::string>{"0003002000002234501R1R01%15500g",
                                                           "0003002000002234502R1R01%15500g"}));
    EXPECT_NE(saida.find("boxes 2, replies 2"), std::string::npos) << saida;
}

PA_BOTH_BACKENDS(ProgramasComErp);

TEST(ProgramasSimuladores, AplipackSendsItsMessagesAndEnds) {
    test::EnsureQtApp();
    // With port 0 the program prints "listening on port N" first. The test reads N after that
    // 18-character prefix.
    Programa p(PA_SIM_APLIPACK, {"--port", "0", "--interval-ms", "30", "--message",
                                 "xx1234567x123456R02x12.34", "--message", "Ação"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.processo.canReadLine(); }, 10000));
    const std::string linha = p.processo.readLine().toStdString();
    ASSERT_EQ(linha.rfind("listening on port ", 0), 0u) << linha;
    QTcpSocket estacao;
    estacao.connectToHost(QHostAddress::LocalHost,
                          static_cast<quint16>(std::stoi(linha.substr(18))));
    QByteArray lido;
    // The two messages come back to back, with no separator between them.
    const QByteArray esperado = QByteArray("xx1234567x123456R02x12.34") + "A\xE7\xE3o";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            lido += estacao.readAll();
            return lido.size() >= esperado.size();
        },
        10000));
    EXPECT_EQ(lido, esperado);  // typed as UTF-8, sent as Latin-1
    // With every message sent, the program exits by itself and reports the messages and
    // connections it had.
    ASSERT_TRUE(p.terminar());
    EXPECT_EQ(p.processo.exitCode(), 0);
    EXPECT_NE(p.saida().find("messages sent 2, connections 1"), std::string::npos);
}

TEST(ProgramasSimuladores, ReaderOnASerialDevice) {
    test::EnsureQtApp();
    test::PtyPair pty;
    QSerialPort estacao(QString::fromStdString(pty.b()));
    ASSERT_TRUE(estacao.open(QIODevice::ReadOnly));
    // The escapes typed on the command line become bytes: "\x02" is the start and "\r\n" the stop.
    // The 5-character "curto" is framed and sent like any code.
    Programa p(PA_SIM_READER,
               {"--serial", QString::fromStdString(pty.a()), "--start", "\\x02", "--stop", "\\r\\n",
                "--interval-ms", "20", "--code", "0001234560001234501R1R04%", "--code", "curto"});
    const QByteArray esperado =
        "\x02"
        "0001234560001234501R1R04%\r\n\x02"
        "curto\r\n";
    QByteArray lido;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            lido += estacao.readAll();
            return lido.size() >= esperado.size();
        },
        10000));
    EXPECT_EQ(lido, esperado);
    ASSERT_TRUE(p.terminar());
    EXPECT_EQ(p.processo.exitCode(), 0);
}

}  // namespace
}  // namespace pa::sim
