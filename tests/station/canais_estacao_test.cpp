// The received-text slots and their waits, across two threads.
#include "station/canais_estacao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace pa::station {
namespace {

using namespace std::chrono_literals;

// A guard against a wait that never wakes, not a measure of speed.
constexpr auto kTravado = 30s;

TEST(CanaisEstacao, OpenEndedWaitReturnsTheNextNewTextAndWakesOnStop) {
    CanaisEstacao c;
    std::atomic<bool> parada{false};
    c.Gravar(Canal::ssClientBalanca, "velho");

    // A text equal to the one already taken does not end the wait; a new one does.
    auto leitura = std::async(std::launch::async, [&] {
        return c.AguardarTexto(Canal::ssClientBalanca, parada, "velho");
    });
    c.Gravar(Canal::ComPortLeitor, "outro canal");
    c.Gravar(Canal::ssClientBalanca, "velho");
    c.Gravar(Canal::ssClientBalanca, "novo");
    ASSERT_EQ(leitura.wait_for(kTravado), std::future_status::ready);
    EXPECT_EQ(leitura.get(), "novo");

    auto parado = std::async(std::launch::async,
                             [&] { return c.AguardarTexto(Canal::ComPortBalanca, parada); });
    parada = true;
    c.Acordar();
    ASSERT_EQ(parado.wait_for(kTravado), std::future_status::ready);
    EXPECT_EQ(parado.get(), std::nullopt);
}

// The pause before another attempt to reach the database: a written text does not end it, a
// stop request does at once.
TEST(CanaisEstacao, PauseRunsItsCourseUnlessAStopCutsItShort) {
    CanaisEstacao c;
    std::atomic<bool> parada{false};
    EXPECT_TRUE(c.AguardarParada(parada, 20ms));

    auto pausa = std::async(std::launch::async, [&] { return c.AguardarParada(parada, 1h); });
    c.Gravar(Canal::ssClientBalanca, "uma caixa");
    EXPECT_EQ(pausa.wait_for(50ms), std::future_status::timeout);
    parada = true;
    c.Acordar();
    ASSERT_EQ(pausa.wait_for(kTravado), std::future_status::ready);
    EXPECT_FALSE(pausa.get());
}

TEST(CanaisEstacao, BoundedWaitEndsAtItsLimitOrWithTheText) {
    CanaisEstacao c;
    EXPECT_EQ(c.AguardarTextoAte(Canal::ComPortBalanca, std::chrono::steady_clock::now() + 20ms),
              std::nullopt);
    c.Gravar(Canal::ComPortBalanca, "  12345g");
    EXPECT_EQ(c.AguardarTextoAte(Canal::ComPortBalanca, std::chrono::steady_clock::now() + 20ms),
              "  12345g");
    c.Limpar(Canal::ComPortBalanca);
    EXPECT_EQ(c.Ler(Canal::ComPortBalanca), "");
}

TEST(CanaisEstacao, FlagsAreKeptApart) {
    CanaisEstacao c;
    c.SetErroThread(true);
    EXPECT_TRUE(c.ErroThread());
    EXPECT_FALSE(c.ReiniciaThread());
    c.SetReiniciaThread(true);
    c.SetErroThread(false);
    EXPECT_FALSE(c.ErroThread());
    EXPECT_TRUE(c.ReiniciaThread());
}

}  // namespace
}  // namespace pa::station
