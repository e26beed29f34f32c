// The line's controller record queue, across the socket's thread and the reading thread: what is
// taken, in which order, and when the taking waits.
#include "station/fila_registros.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace pa::station {
namespace {

using namespace std::chrono_literals;

// A guard against a wait that never wakes, not a measure of speed.
constexpr auto kTravado = 30s;

// The texts taken, each turn ending before the next record is taken.
std::vector<std::string> TomarTodos(FilaRegistros& fila, uint64_t conexao) {
    std::atomic<bool> parada{false};
    std::vector<std::string> textos;
    fila.Acrescentar({conexao, "fim"});
    for (;;) {
        std::optional<RegistroTomado> tomado = fila.Tomar(parada);
        if (!tomado || tomado->texto == "fim")
            return textos;
        textos.push_back(tomado->texto);
        fila.Concluir({});  // its turn ends
    }
}

TEST(FilaRegistros, TheRecordTakenLastIsTakenOnceAndBlanksAreNoRecord) {
    const struct {
        const char* caso;
        std::vector<QByteArray> recebidos;
        std::vector<std::string> tomados;
    } casos[] = {
        {"in order", {"A", "B", "C"}, {"A", "B", "C"}},
        {"the same twice in a row", {"A", "A", "B"}, {"A", "B"}},
        {"the same after another", {"A", "B", "A"}, {"A", "B", "A"}},
        {"blanks around it", {"A", " A\r\n", "B"}, {"A", "B"}},
        {"blanks alone", {"\r\n", "A", "  "}, {"A"}},
        {"Latin-1 and a NUL", {QByteArray("P\xe7\0a", 4)}, {"P\xc3\xa7?a"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto fila = std::make_shared<FilaRegistros>();
        const uint64_t conexao = fila->NovaConexao();
        for (const QByteArray& r : c.recebidos)
            fila->Acrescentar({conexao, r});
        EXPECT_EQ(TomarTodos(*fila, conexao), c.tomados);
    }
}

TEST(FilaRegistros, ATakenRecordCarriesItsConnectionTheRefusalAndTheRecordTakenBefore) {
    const auto fila = std::make_shared<FilaRegistros>();
    const uint64_t a = fila->NovaConexao(), b = fila->NovaConexao();
    EXPECT_NE(a, b);
    fila->Acrescentar({a, "0001", false});
    fila->Acrescentar({b, "00012", true});
    std::atomic<bool> parada{false};
    const std::optional<RegistroTomado> primeiro = fila->Tomar(parada);
    ASSERT_TRUE(primeiro);
    EXPECT_EQ(primeiro->registro.conexao, a);
    EXPECT_FALSE(primeiro->registro.recusado);
    EXPECT_EQ(primeiro->controleValor, "");
    const std::optional<RegistroTomado> segundo = fila->Tomar(parada);
    ASSERT_TRUE(segundo);
    EXPECT_EQ(segundo->registro.conexao, b);
    EXPECT_TRUE(segundo->registro.recusado);
    EXPECT_EQ(segundo->controleValor, "0001");
}

TEST(FilaRegistros, NothingIsTakenWhileAReplyIsBeingWritten) {
    const auto fila = std::make_shared<FilaRegistros>();
    const uint64_t conexao = fila->NovaConexao();
    std::atomic<bool> parada{false};
    for (const bool escrita : {true, false}) {
        SCOPED_TRACE(escrita ? "written" : "dropped with its socket");
        std::shared_ptr<FilaRegistros::Resposta> resposta = fila->Responder(conexao);
        fila->Acrescentar({conexao, escrita ? "B" : "C"});
        auto tomado = std::async(std::launch::async, [&] { return fila->Tomar(parada); });
        EXPECT_EQ(tomado.wait_for(50ms), std::future_status::timeout);
        if (escrita)
            resposta->Escrita(true);
        resposta.reset();
        ASSERT_EQ(tomado.wait_for(kTravado), std::future_status::ready);
        EXPECT_EQ(tomado.get()->texto, escrita ? "B" : "C");
    }
}

TEST(FilaRegistros, TheRecordTakenLastComesAgainForItsRepliesOnlyWhenItsControllerLackedThem) {
    const std::vector<std::string> respostas = {"200: Transação OK", "400: ERROR_9992: x"};
    const struct {
        const char* caso;
        bool concluido;                      // the first record's turn ended
        std::vector<std::string> guardadas;  // with these replies
        bool perdida;                        // one of them could not be written
        bool outraConexao;                   // the record comes again on another connection
        std::vector<std::string> esperadas;  // what the second look at it gives
        bool tomadoDeNovo;                   // a new box: no replies, taken as a record
    } casos[] = {
        {"on another connection", true, respostas, false, true, respostas, false},
        {"after its reply was lost", true, respostas, true, false, respostas, false},
        {"on its own connection, answered", true, respostas, false, false, {}, false},
        {"without replies (Aplipack)", true, {}, false, true, {}, false},
        {"whose turn never ended", false, {}, false, true, {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto fila = std::make_shared<FilaRegistros>();
        std::atomic<bool> parada{false};
        const uint64_t a = fila->NovaConexao(), b = fila->NovaConexao();
        fila->Acrescentar({a, "A"});
        ASSERT_TRUE(fila->Tomar(parada));
        fila->Responder(a)->Escrita(!c.perdida);
        if (c.concluido)
            fila->Concluir(c.guardadas);
        const uint64_t segunda = c.outraConexao ? b : a;
        fila->Acrescentar({segunda, "A"});
        fila->Acrescentar({segunda, "A"});  // and once more right after
        fila->Acrescentar({segunda, "fim"});
        const std::optional<RegistroTomado> tomado = fila->Tomar(parada);
        ASSERT_TRUE(tomado);
        if (c.esperadas.empty() && !c.tomadoDeNovo) {
            EXPECT_EQ(tomado->texto, "fim");  // taken once: the others are no record
            continue;
        }
        EXPECT_EQ(tomado->texto, "A");
        EXPECT_EQ(tomado->respostas, c.esperadas);
        EXPECT_EQ(tomado->registro.conexao, segunda);
        if (c.tomadoDeNovo)
            fila->Concluir(respostas);
        // The connection has had its replies: the same record once more is no record.
        EXPECT_EQ(fila->Tomar(parada)->texto, "fim");
    }
}

TEST(FilaRegistros, ConnectionsAreServedInTurnEachWithABoundedWait) {
    const auto fila = std::make_shared<FilaRegistros>();
    std::atomic<bool> parada{false};
    const uint64_t a = fila->NovaConexao(), b = fila->NovaConexao(), c = fila->NovaConexao();
    for (size_t i = 0; i < FilaRegistros::kRegistrosPorConexao; ++i) {
        EXPECT_TRUE(fila->TemEspaco(a));
        fila->Acrescentar({a, QByteArray("A") + QByteArray::number(qulonglong(i))});
    }
    EXPECT_FALSE(fila->TemEspaco(a));
    EXPECT_TRUE(fila->TemEspaco(b));
    EXPECT_EQ(fila->Tomar(parada)->texto, "A0");
    EXPECT_TRUE(fila->TemEspaco(a));
    // A flood on one connection delays another's next record by one record at most.
    fila->Acrescentar({c, "C0"});
    fila->Acrescentar({b, "B0"});
    fila->Acrescentar({b, "B1"});
    std::vector<std::string> ordem;
    for (int i = 0; i < 6; ++i) {
        ordem.push_back(fila->Tomar(parada)->texto);
        fila->Concluir({});
    }
    EXPECT_EQ(ordem, (std::vector<std::string>{"B0", "C0", "A1", "B1", "A2", "A3"}));
}

TEST(FilaRegistros, AStopEndsTheWait) {
    const auto fila = std::make_shared<FilaRegistros>();
    std::atomic<bool> parada{false};
    auto tomado = std::async(std::launch::async, [&] { return fila->Tomar(parada); });
    parada = true;
    fila->Acordar();
    ASSERT_EQ(tomado.wait_for(kTravado), std::future_status::ready);
    EXPECT_FALSE(tomado.get().has_value());
}

}  // namespace
}  // namespace pa::station
