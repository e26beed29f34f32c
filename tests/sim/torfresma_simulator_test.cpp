// The Torfresma controller against a minimal station: a loopback server on the test's thread that
// answers each record as the test decides.
#include "tools/sim/torfresma_simulator.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <atomic>

#include "common/text_encoding.h"
#include "tests/platform/qt_app.h"
#include "tests/sim/estacao_de_teste.h"

namespace pa::sim {
namespace {

using test::EstacaoDeTeste;
using test::kOk;

// A Latin-1 refusal the station gives for a box that does not exist.
const std::string kErro4 =
    Utf8ToLatin1("400: ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");

class Torfresma : public ::testing::Test {
  protected:
    // The controller of each test talks to this fixture's station. It waits up to 5 s for each
    // reply unless the test changes that.
    void SetUp() override {
        test::EnsureQtApp();
        config_.port = estacao_.porta();
        config_.replyTimeoutMs = 5000;
    }
    // Runs the test thread's events (the station's) until the controller has done everything.
    static void Esperar(const TorfresmaSimulator& sim) {
        // sim.idle() is polled for up to 20 s while the station's socket events run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.idle(); }, 20000));
    }

    EstacaoDeTeste estacao_;
    TorfresmaConfig config_;
};

TEST_F(Torfresma, EachRecordWaitsForItsReplyInOrder) {
    // Only the record with pre-label 0009999999 is refused. Its error must land on the second
    // exchange and not move to a neighbour.
    estacao_.responder = [](const std::string& r) {
        return r.find("0009999999") != std::string::npos ? kErro4 : kOk;
    };
    // The count is kept in an atomic, and onExchange fires once per record, three in all.
    std::atomic<int> avisos = 0;
    config_.onExchange = [&](const TorfresmaExchange&) { ++avisos; };
    const std::vector<std::string> registros = {"0001234560001234501R1R04%18000g",
                                                "0001234560009999999R1R04%18000g",
                                                "0001234560001234502R1R04%18100g"};
    TorfresmaSimulator sim(config_);
    sim.send(registros);
    Esperar(sim);

    EXPECT_EQ(estacao_.recebidos, registros);
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 3u);
    const std::string esperadas[] = {kOk, kErro4, kOk};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(trocas[i].record, registros[i]);
        EXPECT_TRUE(trocas[i].sent);
        ASSERT_TRUE(trocas[i].answered()) << i;
        // latency holds a value only for an answered exchange, and it must be above zero.
        EXPECT_GT(trocas[i].latency->count(), 0);
        EXPECT_EQ(trocas[i].reply, esperadas[i]);
        EXPECT_FALSE(trocas[i].connectionLost);
    }
    // replyText turns the Latin-1 reply back into UTF-8 text.
    EXPECT_EQ(trocas[0].replyText(), "200: Transação OK");
    // received is every reply byte, in arrival order.
    EXPECT_EQ(sim.received(), kOk + kErro4 + kOk);
    EXPECT_EQ(sim.connections(), 1);
    EXPECT_EQ(avisos, 3);
}

TEST_F(Torfresma, ARecordInTwoSegmentsArrivesInTwoReadsAndWaitsForOneReply) {
    // Each read is answered: the first part alone must get none, or the station would answer
    // half a record.
    estacao_.responder = [](const std::string& r) -> std::optional<std::string> {
        // The first segment is 7 bytes, below 10, so it gets no answer. Only the read that
        // completes the record is answered.
        return r.size() < 10 ? std::nullopt : std::optional<std::string>(kOk);
    };
    TorfresmaSimulator sim(config_);
    // The 31-byte record goes out as 7 bytes, "0001234", and then the other 24. It still makes one
    // exchange with one reply.
    sim.sendSplit("0001234560001234501R1R04%18000g", 7);
    sim.send({"0001234560001234502R1R04%18000g"});
    Esperar(sim);
    const std::vector<std::string> esperados = {"0001234", "560001234501R1R04%18000g",
                                                "0001234560001234502R1R04%18000g"};
    EXPECT_EQ(estacao_.recebidos, esperados);
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 2u);
    EXPECT_EQ(trocas[0].record, "0001234560001234501R1R04%18000g");
    EXPECT_EQ(trocas[0].reply, kOk);
    EXPECT_EQ(trocas[1].reply, kOk);
}

TEST_F(Torfresma, CountingRepliesABoxsLateSecondNoticeIsNotTheNextBoxsReply) {
    // Box 1 is recorded, then its label fails after its window has ended; the station answers
    // box 2 only after that, as it handles one box at a time.
    const std::string kEtiqueta = Utf8ToLatin1("400: ERROR_9992: Erro na impressão da etiqueta");
    auto escrever = [this](int ms, std::string texto) {
        // Writes on the connection of the last read, from a timer on the station's thread, after
        // the reply already returned.
        QTimer::singleShot(ms, &estacao_, [s = estacao_.atual, texto] {
            s->write(texto.data(), static_cast<qint64>(texto.size()));
        });
    };
    // caixa1 gets OK at once and the label error 80 ms later. caixa2 is answered only at 160 ms.
    estacao_.responder = [&](const std::string& r) -> std::optional<std::string> {
        if (r == "caixa1") {
            escrever(80, kEtiqueta);
            return kOk;
        }
        if (r == "caixa2") {
            escrever(160, kOk);
            return std::nullopt;
        }
        return kOk;
    };
    // After 20 ms of silence a reply window ends, so box 1's window has closed before its error
    // comes at 80 ms.
    config_.quietMs = 20;
    for (bool contando : {false, true}) {
        config_.countReplies = contando;
        TorfresmaSimulator sim(config_);
        sim.send({"caixa1", "caixa2", "caixa3"});
        Esperar(sim);
        const auto trocas = sim.exchanges();
        ASSERT_EQ(trocas.size(), 3u);
        EXPECT_EQ(trocas[0].reply, kOk);
        if (contando) {
            // While counting replies, box 1's late 400 is not taken as box 2's answer. Box 2 keeps
            // waiting until the OK at 160 ms, so its reply holds both texts.
            EXPECT_EQ(trocas[1].reply, kEtiqueta + kOk);
            EXPECT_GE(*trocas[1].latency, std::chrono::milliseconds(160));
            EXPECT_EQ(trocas[2].reply, kOk);
        } else {
            EXPECT_EQ(trocas[1].reply, kEtiqueta);  // box 2's window holds box 1's late reply
        }
    }
}

TEST_F(Torfresma, ThePauseBetweenBoxesStartsAfterTheReply) {
    // A paced line: the next box comes only after the pause that follows the previous reply.
    std::vector<std::chrono::steady_clock::time_point> chegadas;
    estacao_.responder = [&](const std::string&) {
        chegadas.push_back(std::chrono::steady_clock::now());
        return kOk;
    };
    // The station answers at once, so the gap between arrivals is at least the 300 ms pause that
    // starts after each reply.
    config_.pauseMs = 300;
    TorfresmaSimulator sim(config_);
    sim.send({"primeira", "segunda"});
    Esperar(sim);
    ASSERT_EQ(chegadas.size(), 2u);
    EXPECT_GE(chegadas[1] - chegadas[0], std::chrono::milliseconds(config_.pauseMs));
    EXPECT_EQ(sim.exchanges().size(), 2u);
    EXPECT_EQ(sim.connections(), 1);
}

TEST_F(Torfresma, AReplyArrivingInPartsStaysWithItsBox) {
    // The second part comes well inside the quiet time: the same box's reply, split in two
    // writes, and a box recorded whose label then failed (200 then 400).
    const struct {
        std::string primeira, segunda;
        size_t respostas;
    } casos[] = {
        {"400: ERROR_0002: ", Utf8ToLatin1("Não leitura de peso na balança"), 1},
        {kOk, "400: ERROR_9992: Erro na impressão da etiqueta testeira", 2},
    };
    // 500 ms of quiet is far more than the 30 ms gap, so both writes fall in the same box's
    // window.
    config_.quietMs = 500;
    for (const auto& c : casos) {
        // recebidos is cleared because the one station serves every case. The responder keeps c by
        // reference, and c lives through the loop body.
        estacao_.recebidos.clear();
        estacao_.responder = [&](const std::string&) {
            QTimer::singleShot(30, [&, s = estacao_.atual] {
                s->write(c.segunda.data(), static_cast<qint64>(c.segunda.size()));
            });
            return c.primeira;
        };
        TorfresmaSimulator sim(config_);
        sim.send({"registro", "seguinte"});
        Esperar(sim);
        const auto trocas = sim.exchanges();
        ASSERT_EQ(trocas.size(), 2u);
        EXPECT_EQ(trocas[0].reply, c.primeira + c.segunda);
        // The first case is one error split across writes, which gives one reply. The second is a
        // 200 then a 400, which gives two.
        EXPECT_EQ(SplitReplies(trocas[0].reply).size(), c.respostas);
        EXPECT_EQ(trocas[1].reply, c.primeira + c.segunda);
    }
}

TEST_F(Torfresma, AStationThatDoesNotReplyDoesNotHangTheController) {
    // Only 300 ms is spent on the unanswered record before the next one goes out.
    config_.replyTimeoutMs = 300;
    estacao_.responder = [](const std::string& r) -> std::optional<std::string> {
        if (r == "sem resposta")
            return std::nullopt;
        return kOk;
    };
    TorfresmaSimulator sim(config_);
    sim.send({"sem resposta", "com resposta"});
    Esperar(sim);
    EXPECT_EQ(estacao_.recebidos, (std::vector<std::string>{"sem resposta", "com resposta"}));
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 2u);
    EXPECT_TRUE(trocas[0].sent);
    EXPECT_FALSE(trocas[0].answered());
    // An unanswered exchange was sent, has answered() false and an empty reply.
    EXPECT_EQ(trocas[0].reply, "");
    EXPECT_TRUE(trocas[1].answered());
    EXPECT_EQ(trocas[1].reply, kOk);
}

TEST_F(Torfresma, AStationThatDropsTheConnectionIsReconnected) {
    const struct {
        const char* nome;
        bool responde;
    } casos[] = {{"responde e fecha", true}, {"fecha sem responder", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Counters are reset because the same station serves both cases.
        estacao_.conexoes = 0;
        estacao_.recebidos.clear();
        // The station closes after each read, so the second record needs a new connection. Both
        // sides count two, and every exchange is marked connectionLost, even one answered before
        // the close.
        estacao_.fecharAposLer = true;
        estacao_.responder = [&](const std::string&) -> std::optional<std::string> {
            if (!c.responde)
                return std::nullopt;
            return kOk;
        };
        TorfresmaSimulator sim(config_);
        sim.send({"primeira", "segunda"});
        Esperar(sim);
        EXPECT_EQ(estacao_.recebidos, (std::vector<std::string>{"primeira", "segunda"}));
        EXPECT_EQ(estacao_.conexoes, 2);
        EXPECT_EQ(sim.connections(), 2);
        const auto trocas = sim.exchanges();
        ASSERT_EQ(trocas.size(), 2u);
        for (const auto& t : trocas) {
            EXPECT_TRUE(t.sent);
            EXPECT_TRUE(t.connectionLost);
            EXPECT_EQ(t.answered(), c.responde);
            EXPECT_EQ(t.reply, c.responde ? kOk : "");
        }
    }
}

TEST_F(Torfresma, AControllerThatDisconnectsResumesAtTheNextBox) {
    TorfresmaSimulator sim(config_);
    sim.send({"antes"});
    // Dropping the connection closes the controller's side, and the next send opens a new one.
    // This close was not a loss, so the first exchange has no connectionLost.
    sim.dropConnection();
    sim.send({"depois"});
    Esperar(sim);
    EXPECT_EQ(estacao_.recebidos, (std::vector<std::string>{"antes", "depois"}));
    ASSERT_EQ(estacao_.encerradas.size(), 2u);
    // The station marks the first connection closed only once it sees the disconnect, so the test
    // waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return estacao_.encerradas[0]; }, 5000));
    EXPECT_FALSE(estacao_.encerradas[1]);
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 2u);
    EXPECT_TRUE(trocas[0].answered() && trocas[1].answered());
    EXPECT_FALSE(trocas[0].connectionLost);
}

TEST_F(Torfresma, AnAbsentStationThenAStationThatOpensLater) {
    const quint16 porta = estacao_.server.serverPort();
    // With the server closed, connects are refused. 300 ms of retrying every 50 ms ends with the
    // record unsent and no connection counted.
    estacao_.server.close();
    config_.connectTimeoutMs = 300;
    config_.retryMs = 50;
    {
        TorfresmaSimulator sim(config_);
        sim.send({"ninguem ouve"});
        Esperar(sim);
        const auto trocas = sim.exchanges();
        ASSERT_EQ(trocas.size(), 1u);
        EXPECT_FALSE(trocas[0].sent);
        EXPECT_FALSE(trocas[0].answered());
        EXPECT_EQ(sim.connections(), 0);
    }
    config_.connectTimeoutMs = 10000;
    TorfresmaSimulator sim(config_);
    sim.send({"a estacao abre depois"});
    // The port reopens 300 ms later, inside the 10 s connect timeout, so a retry gets through and
    // the record is sent.
    QTimer::singleShot(300, [&] { estacao_.server.listen(QHostAddress::LocalHost, porta); });
    Esperar(sim);
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 1u);
    EXPECT_TRUE(trocas[0].sent);
    EXPECT_TRUE(trocas[0].answered());
    EXPECT_EQ(estacao_.recebidos, (std::vector<std::string>{"a estacao abre depois"}));
}

TEST_F(Torfresma, BytesThatAreNotTextPassAsTheyAre) {
    // The 9 bytes keep an embedded NUL and bytes that are not valid UTF-8.
    const std::string registro("\xC3\xA7\xFF\x00\x80 fim", 9);
    estacao_.responder = [](const std::string&) { return std::string("400: \xE7\x00", 7); };
    config_.replyTimeoutMs = 300;
    TorfresmaSimulator sim(config_);
    // The empty record writes nothing, but it still counts as sent. It goes unanswered after 300
    // ms.
    sim.send({registro, ""});
    Esperar(sim);
    ASSERT_EQ(estacao_.recebidos.size(), 1u);  // an empty record writes nothing
    EXPECT_EQ(estacao_.recebidos[0], registro);
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 2u);
    EXPECT_EQ(trocas[0].reply, std::string("400: \xE7\x00", 7));
    // As Latin-1, 0xE7 becomes the two UTF-8 bytes of "ç" and the NUL stays, so 7 bytes become 8.
    EXPECT_EQ(trocas[0].replyText(), std::string("400: ç\0", 8));
    EXPECT_TRUE(trocas[1].sent);
    EXPECT_FALSE(trocas[1].answered());
}

TEST_F(Torfresma, ARecordWithoutWaitDoesNotWaitForAReply) {
    // The station answers only once both records are in: a controller that waited for the first
    // reply would never send the second.
    std::string tudo;
    estacao_.responder = [&](const std::string& r) -> std::optional<std::string> {
        tudo += r;
        // The station collects what it reads and answers once both records are in, whether they
        // came in one read or two. It sends both replies together.
        if (tudo != "caixa 1caixa 2")
            return std::nullopt;
        return kOk + kErro4;
    };
    // A 60 s reply timeout means a controller that waited on the first record could not finish
    // within Esperar's 20 s.
    config_.replyTimeoutMs = 60000;
    TorfresmaSimulator sim(config_);
    sim.sendWithoutWaiting("caixa 1");
    sim.send({"caixa 2"});
    Esperar(sim);
    const auto trocas = sim.exchanges();
    ASSERT_EQ(trocas.size(), 2u);
    // Nothing is awaited for the first record, so both replies fall into the second exchange.
    EXPECT_FALSE(trocas[0].awaited);
    EXPECT_FALSE(trocas[0].answered());
    EXPECT_EQ(SplitReplies(trocas[1].reply), (std::vector<std::string>{kOk, kErro4}));
}

TEST(RespostasTorfresma, SplitAtTheStartOfEachOne) {
    const struct {
        std::string bytes;
        std::vector<std::string> respostas;
    } casos[] = {
        {"", {}},
        {kOk, {kOk}},
        {kOk + "400: ERROR_9992: x", {kOk, "400: ERROR_9992: x"}},
        {"lixo" + kOk, {"lixo", kOk}},
        {"400: a 200:b", {"400: a 200:b"}},
    };
    // A reply starts at a status code followed by ": ". "200:b" without the space is no start, and
    // bytes before the first start make their own piece.
    for (const auto& c : casos)
        EXPECT_EQ(SplitReplies(c.bytes), c.respostas) << c.bytes;
}

TEST(LatenciasTorfresma, PercentilesByPosition) {
    // Latencies 1 to 100 ms are stored in reverse order, so the percentile has to sort them.
    std::vector<TorfresmaExchange> trocas(101);
    for (int i = 0; i < 100; ++i)
        trocas[static_cast<size_t>(99 - i)].latency = std::chrono::milliseconds(i + 1);
    // trocas[100] had no reply: it does not count
    EXPECT_EQ(LatencyPercentile(trocas, 0.5), std::chrono::milliseconds(50));
    EXPECT_EQ(LatencyPercentile(trocas, 0.99), std::chrono::milliseconds(99));
    EXPECT_EQ(LatencyPercentile(trocas, 1.0), std::chrono::milliseconds(100));
    EXPECT_EQ(LatencyPercentile(trocas, 0.0), std::chrono::milliseconds(1));
    // With no exchange answered there is no latency, and the result is nullopt.
    EXPECT_EQ(LatencyPercentile(std::vector<TorfresmaExchange>(3), 0.5), std::nullopt);
}

}  // namespace
}  // namespace pa::sim
