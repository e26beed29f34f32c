// A Torfresma line end to end: the controller simulator feeds boxes to the station's server and
// waits for each reply; the station records them and prints their labels.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QTextEdit>
#include <memory>

#include "common/settings.h"
#include "common/text_encoding.h"
#include "estacao_e2e.h"
#include "production/mensagens_erro.h"
#include "tests/platform/http_get.h"
#include "tests/production/disco_cheio.h"
#include "tests/production/outra_conexao.h"
#include "tools/sim/free_port.h"
#include "tools/sim/pre_label_boxes.h"
#include "tools/sim/torfresma_simulator.h"

namespace pa::test {
namespace {

using sim::BoxReading;
using sim::TorfresmaRecord;

class TorfresmaE2E : public EstacaoE2E {
  protected:
    static void Esperar(const sim::TorfresmaSimulator& s) {
        ASSERT_TRUE(Ate([&] { return s.idle(); }, 120000));
    }
};

TEST_P(TorfresmaE2E, ADozenBoxesLeaveTheirRecordsAndOneReplyPerBox) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::vector<BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 4u);
    BoxReading pecasDemais = caixas[2];
    pecasDemais.pieces = 9;
    const std::string valida1 = TorfresmaRecord(caixas[0]);
    // The reply to bytes that never end their record comes kEsperaRegistro after them.
    sim::TorfresmaSimulator controlador(Controlador(6000));
    controlador.send({
        valida1, TorfresmaRecord(caixas[1]),
        TorfresmaRecord(caixas[1]),  // the same message again: taken once
        TorfresmaRecord({caixas[0].productCode, 9999999, 4, 18000}),  // no such pre-label
        TorfresmaRecord({caixas[0].productCode, 0, 4, 18000}),        // no pre-label read
        TorfresmaRecord(pecasDemais),
        valida1,                                    // the first box once more
        "000001001000123",                          // no "g": refused once it has waited
        TorfresmaRecord(caixas[2]) + "0000000000",  // longer than a record
        valida1.substr(0, 9) + "00012\xc3\xa9"
                               "501R1R04%18000g",  // UTF-8, not Latin-1
        "\r\n",                                    // empty
    });
    controlador.dropConnection();
    controlador.send({TorfresmaRecord(caixas[2])});  // after a reconnection
    controlador.sendWithoutWaiting(TorfresmaRecord(caixas[3]));
    controlador.send({TorfresmaRecord(caixas[4])});  // while the box before is processed
    // No product code: the box's error, and the station records the next box.
    const std::string lixo = "\xff\xfe\x80" + valida1.substr(3);
    controlador.send({lixo, TorfresmaRecord(NovaCaixa(caixas[0]))});
    Esperar(controlador);
    // The box sent without waiting put every later reply one record late: the last one comes
    // after the controller's last window.
    const size_t caixasTomadas = 14;
    ASSERT_TRUE(
        Ate([&] { return sim::SplitReplies(controlador.received()).size() >= caixasTomadas; }));
    EXPECT_TRUE(janela_->Executando());

    // One row per box taken, in order; the repeated and the empty message are no box.
    const std::vector<std::string> registros = Registros();
    ASSERT_EQ(registros.size(), caixasTomadas);
    const std::map<size_t, std::string> codigos = {
        {0, "Gerado Lote Entrada"},
        {1, "Gerado Lote Entrada"},
        {2, production::kErro0004},
        {3, production::kErro0001},
        {4, production::kErro0012},
        {5, production::kErro0005},
        {6, std::string(production::kErro0019) + ": 000001001000123"},
        {8, production::kErro0004},
        {9, "Gerado Lote Entrada"},
        {12, production::MensagemNaoInteiro(Latin1ToUtf8(lixo.substr(0, 9)))},
        {13, "Gerado Lote Entrada"},
    };
    for (const auto& [i, esperado] : codigos)
        EXPECT_EQ(registros[i], esperado) << "box " << i;

    // Exactly one reply per box, matching its row, in order.
    std::vector<std::string> esperadas;
    for (size_t i = 0; i < registros.size(); ++i)
        esperadas.push_back(Utf8ToLatin1(registros[i] == "Gerado Lote Entrada"
                                             ? std::string("200: Transação OK")
                                             : "400: " + registros[i]));
    EXPECT_EQ(sim::SplitReplies(controlador.received()), esperadas);
    EXPECT_EQ(LotesEntrada(), static_cast<size_t>(std::count(registros.begin(), registros.end(),
                                                             "Gerado Lote Entrada")));
    EXPECT_EQ(controlador.connections(), 2);
    // Every recorded box printed its label.
    EXPECT_TRUE(impressora_->waitForLabels(LotesEntrada(), std::chrono::seconds(30)));
}

// The database goes away while a box is on the scale (PostgreSQL: another session ends the
// station's; SQLite: another program holds the write lock). The station shows the outage, keeps
// the box, and once the database is back answers it and the next box with "200".
TEST_P(TorfresmaE2E, TheDatabaseGoesAndComesBackAndEachBoxIsAnsweredOnce) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::vector<BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 3u);
    production::test::TOutraConexao outra(*erp_);
    sim::TorfresmaSimulator controlador(Controlador(120000));
    controlador.send({TorfresmaRecord(caixas[0])});
    Esperar(controlador);

    outra.Derrubar();
    controlador.send({TorfresmaRecord(caixas[1])});
    ASSERT_TRUE(Ate([&] {
        return Status() ==
               QString::fromUtf8("Banco de dados indisponível - tentando reconectar...");
    }));
    outra.Liberar();
    controlador.send({TorfresmaRecord(caixas[2])});
    Esperar(controlador);

    const std::string ok = Utf8ToLatin1("200: Transação OK");
    EXPECT_EQ(sim::SplitReplies(controlador.received()), (std::vector<std::string>{ok, ok, ok}));
    EXPECT_EQ(Registros(), std::vector<std::string>(3, "Gerado Lote Entrada"));
    EXPECT_EQ(LotesEntrada(), 3u);
    EXPECT_TRUE(janela_->Executando());
    EXPECT_TRUE(Ate([&] { return Status() == kAguardando; }));
    EXPECT_TRUE(Controle<QTextEdit>(janela_.get(), "mmMonitorar")
                    ->toPlainText()
                    .contains(QString::fromUtf8("Conexão com o banco de dados restabelecida")));
}

// metrics/listen given a port: a monitoring server's scrape on loopback, between the boxes and
// after them, counts what the database holds. The process's metrics outlive a station, so the
// test counts from its first scrape on.
TEST_P(TorfresmaE2E, TheMetricsEndpointCountsTheBoxesAsTheyFlow) {
    const int porta = sim::FreeLoopbackPort();
    qputenv("PA_METRICS_LISTEN", QByteArray::number(porta));
    ReloadSettings();
    Iniciar(kLinhaTorfresma);
    qunsetenv("PA_METRICS_LISTEN");
    ReloadSettings();
    ASSERT_TRUE(janela_->Executando());
    // The value of a sample line, 0 when the scrape has none yet.
    auto valor = [](const std::string& texto, const std::string& amostra) {
        const size_t em = texto.find("\n" + amostra + " ");
        return em == std::string::npos ? 0.0 : std::stod(texto.substr(em + amostra.size() + 2));
    };
    const std::string kGravadas = "pa_boxes_total{code=\"\",outcome=\"recorded\"}";
    const std::string kSemPreEtiqueta = "pa_boxes_total{code=\"ERROR_0004\",outcome=\"refused\"}";
    const std::string antes = HttpGet(porta);
    EXPECT_NE(antes.find("pa_station_info{line=\"1\",version=\""), std::string::npos) << antes;

    const std::vector<BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 2u);
    sim::TorfresmaSimulator controlador(Controlador(6000));
    controlador.send({TorfresmaRecord(caixas[0])});
    Esperar(controlador);
    const std::string durante = HttpGet(porta);
    EXPECT_EQ(valor(durante, kGravadas) - valor(antes, kGravadas), 1) << durante;
    controlador.send(
        {TorfresmaRecord({caixas[0].productCode, 9999999, 4, 18000}), TorfresmaRecord(caixas[1])});
    Esperar(controlador);
    ASSERT_EQ(LotesEntrada(), 2u);

    const std::string depois = HttpGet(porta);
    EXPECT_EQ(valor(depois, kGravadas) - valor(antes, kGravadas), 2) << depois;
    EXPECT_EQ(valor(depois, kSemPreEtiqueta) - valor(antes, kSemPreEtiqueta), 1) << depois;
    db::Query estoque(db::kDataBase, "select sum(peso) from ornix_pcp.lote_entrada");
    estoque.open();
    EXPECT_NEAR(valor(depois, "pa_kilograms_total") - valor(antes, "pa_kilograms_total"),
                estoque.field(0).asFloat(), 1e-6);
    EXPECT_EQ(valor(depois, "pa_reply_latency_seconds_count") -
                  valor(antes, "pa_reply_latency_seconds_count"),
              3);
    EXPECT_GE(valor(depois, "pa_controller_connections_total") -
                  valor(antes, "pa_controller_connections_total"),
              1);
    // One gauge per device of the line: the database working, a Torfresma line without a reader.
    EXPECT_EQ(valor(depois, "pa_health{device=\"database\"}"), 1) << depois;
    EXPECT_EQ(valor(depois, "pa_health{device=\"reader\"}"), 0) << depois;
    EXPECT_GE(valor(depois, "pa_health{device=\"controller\"}"), 1) << depois;
}

PA_BOTH_BACKENDS(TorfresmaE2E);

// The server's disk fills while the station runs: the box that meets it is no failure of the
// station. Its controller hears "400: " with the reason at once, the status line says the disk
// is full, and once space returns the station goes on with the next box. (The embedded database
// on a disk that is really full: the cycle's own test.)
class TorfresmaServidorE2E : public TorfresmaE2E {};

TEST_P(TorfresmaServidorE2E, AFullDiskRefusesTheBoxWithTheReasonAndTheStationGoesOnWithSpace) {
    Iniciar(kLinhaTorfresma);
    ASSERT_TRUE(janela_->Executando());
    const std::vector<BoxReading> caixas = sim::BoxesFromPreLabels({.line = 1});
    ASSERT_GE(caixas.size(), 2u);
    // A session of the test's own: the station's is in use on its threads.
    std::unique_ptr<PGconn, decltype(&PQfinish)> erp(PQconnectdb(erp_->location().c_str()),
                                                     PQfinish);
    ASSERT_EQ(PQstatus(erp.get()), CONNECTION_OK) << PQerrorMessage(erp.get());
    production::test::ServidorSemEspaco(erp.get());
    sim::TorfresmaSimulator controlador(Controlador(120000));
    controlador.send({TorfresmaRecord(caixas[0])});
    Esperar(controlador);
    ASSERT_TRUE(Ate([&] {
        return Status() ==
               QString::fromUtf8("Banco de dados sem espaço em disco - aguardando espaço...");
    }));
    EXPECT_TRUE(janela_->Executando());
    production::test::ServidorComEspaco(erp.get());
    controlador.send({TorfresmaRecord(caixas[1])});
    Esperar(controlador);

    const std::string recusa =
        std::string(production::kErro9999) + ": " + production::test::kMotivoServidorSemEspaco;
    EXPECT_EQ(sim::SplitReplies(controlador.received()),
              (std::vector<std::string>{Utf8ToLatin1("400: " + recusa),
                                        Utf8ToLatin1("200: Transação OK")}));
    EXPECT_EQ(Registros(), (std::vector<std::string>{recusa, "Gerado Lote Entrada"}));
    EXPECT_EQ(LotesEntrada(), 1u);
    EXPECT_TRUE(janela_->Executando());
    EXPECT_TRUE(Ate([&] { return Status() == kAguardando; }));
}

INSTANTIATE_TEST_SUITE_P(Db, TorfresmaServidorE2E, ::testing::Values(db::BackendKind::Postgres),
                         BackendName);

}  // namespace
}  // namespace pa::test
