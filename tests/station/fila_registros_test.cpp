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

std::vector<std::string> TomarTodos(FilaRegistros& fila) {
    // Once the queue is empty, the stop request ends the last wait.
    std::atomic<bool> parada{false};
    std::vector<std::string> textos;
    fila.Acrescentar({fila.NovaConexao(), "fim"});
    for (;;) {
        std::optional<RegistroTomado> tomado = fila.Tomar(parada);
        if (!tomado || tomado->texto == "fim")
            return textos;
        textos.push_back(tomado->texto);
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
        EXPECT_EQ(TomarTodos(*fila), c.tomados);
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
