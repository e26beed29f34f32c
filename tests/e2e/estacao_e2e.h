// The whole station on a fresh demo ERP: the window with the real reading loop, its devices on
// loopback sockets and pseudo-terminals, the operator's messages recorded, labels to a printer
// simulator and error labels to a private CUPS queue.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "dialogs/handler_guard.h"
#include "station/ciclo_estacao.h"
#include "station/producao_automatizada.h"
#include "station/thread_leitura.h"
#include "support/fresh_erp.h"
#include "tests/labels/cups/cups_teste.h"
#include "tests/platform/pty_pair.h"
#include "tests/station/controles.h"
#include "tests/weighing/portas_fixture.h"
#include "tools/sim/free_port.h"
#include "tools/sim/printer_simulator.h"
#include "tools/sim/reading_record.h"
#include "tools/sim/torfresma_simulator.h"

namespace pa::test {

inline constexpr const char* kLinhaTorfresma = "Linha 1 - Desossa (Torfresma)";
inline constexpr const char* kLinhaSerial = "Linha 2 - Miúdos (balança serial)";
inline constexpr const char* kLinhaAsuan = "Linha 3 - Desossa (Asuan)";
inline constexpr const char* kAguardando = "ERP Disponível - Aguardando...";

// Processes events until `cond` holds; false only when it never does (a hang, not slowness).
inline bool Ate(const std::function<bool()>& cond, int ms = 60000) {
    return QTest::qWaitFor(cond, ms);
}

class EstacaoE2E : public ErpTest {
  protected:
    // The private CUPS lives for the whole program, outside the per-test temporary folders.
    static void SetUpTestSuite() { CupsTeste::instancia(); }

    void SetUp() override {
        ErpTest::SetUp();
        pa::dialogs::SetExceptionHandler(
            [this](QObject*, const std::exception& e) { erros_.push_back(e.what()); });
        impressora_ = std::make_unique<sim::PrinterSimulator>(etiquetas_.path().toStdString(), 0);
        Executar("UPDATE ornix_pcp.parametro_balanca SET porta_impressora_1 = '127.0.0.1:" +
                 std::to_string(impressora_->port()) + "'");
        config_.portaTorfresma = sim::FreeLoopbackPort();
        config_.portaAplipack = sim::FreeLoopbackPort();
    }
    void TearDown() override {
        Parar();
        janela_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pa::dialogs::SetExceptionHandler({});
        for (const std::string& e : erros_)
            ADD_FAILURE() << "unexpected error: " << e;
        impressora_.reset();
        ErpTest::TearDown();
    }

    // Shows the window on `linha` and starts the station; the start may be refused.
    void Iniciar(const char* linha) {
        janela_ = std::make_unique<station::TF_ProducaoAutomatizada>();
        janela_->nomeTerminal = [] { return std::string("ESTACAO01"); };
        janela_->intervaloReinicioMs = intervaloReinicioMs_;
        janela_->fabricaCiclo = [this] {
            auto ciclo = std::make_unique<station::CicloEstacao>(*janela_, config_);
            ciclo_ = ciclo.get();
            ++ciclosCriados_;
            return ciclo;
        };
        janela_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
        const int i = Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")
                          ->findText(QString::fromUtf8(linha));
        ASSERT_GE(i, 0) << linha;
        Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->setCurrentIndex(i);
        janela_->btnInicioClick();
    }
    void Parar() {
        if (janela_ && janela_->Executando())
            janela_->btnInicioClick();
    }
    QString Status() const { return Controle<QLineEdit>(janela_.get(), "edtprogresso")->text(); }
    // A Torfresma controller for the station's server, waiting `respostaMs` for each reply.
    sim::TorfresmaConfig Controlador(int respostaMs) const {
        sim::TorfresmaConfig c;
        c.port = config_.portaTorfresma;
        c.replyTimeoutMs = respostaMs;
        return c;
    }
    // Line 2 as a serial station: the reader on COM2 and the scale on COM3 are the first ends of
    // the pairs; the scale item speaks the simulator's fixed frames (STX, "E", a blank, the
    // weight, CR), weighed for `pesagemMs`.
    void LinhaSerial(const PtyPair& leitor, const PtyPair& balanca, int pesagemMs) {
        isolada_.mapear("COM2", leitor.a());
        isolada_.mapear("COM3", balanca.a());
        Executar(
            "UPDATE ornix_pcp.parametro_balanca_item SET inicio_string = 2, "
            "fim_string = 13, posicoes_estab = 1, caracter_estab = 'E', posicoes_peso = 3, "
            "tamanho_string = 9, numero_decimais = 3, utiliza_estabilizacao_balanca = 1");
        Executar("UPDATE ornix_pcp.linha_producao SET timeout_pesagem = " +
                 std::to_string(pesagemMs) + " WHERE id_linha_producao = 2");
    }
    // The reading thread is running its loop.
    bool Aguardando() const {
        return janela_->ThreadLeitura() && janela_->ThreadLeitura()->isRunning();
    }

    // A box the station has not seen: a new pre-label like `modelo`'s.
    sim::BoxReading NovaCaixa(const sim::BoxReading& modelo) {
        sim::BoxReading caixa = modelo;
        caixa.preLabel = modelo.preLabel + 1000 + ++novasCaixas_;
        Executar(
            "INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
            "sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, quantidade, peso_liquido, "
            "amostra, data_criacao, usuario_criacao) "
            "SELECT " +
            std::to_string(caixa.preLabel) +
            ", id_linha_producao, sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, "
            "quantidade, peso_liquido, amostra, data_criacao, usuario_criacao "
            "FROM ornix_pcp.pre_etiqueta WHERE id_pre_etiqueta = " +
            std::to_string(modelo.preLabel));
        return caixa;
    }

    // Line 1's controller becomes an Aplipack one.
    static void LinhaAplipack() {
        Executar(
            "UPDATE ornix_pcp.linha_producao SET fornecedor_esteira_automat = 'Aplipack' "
            "WHERE id_linha_producao = 1");
    }

    static long long Executar(const std::string& sql) {
        db::Query q(db::kDataBase, sql);
        return q.execSQL();
    }
    static std::vector<std::string> Coluna(const std::string& sql) {
        db::Query q(db::kDataBase, sql);
        q.open();
        std::vector<std::string> valores;
        for (q.first(); !q.eof(); q.next())
            valores.push_back(q.field(0).isNull() ? std::string() : q.field(0).asString());
        return valores;
    }
    // The production records' messages, in order.
    static std::vector<std::string> Registros() {
        return Coluna(
            "select mensagem_erro from ornix_pcp.producao_automatica"
            " order by id_producao_automatica");
    }
    static size_t LotesEntrada() {
        return std::stoul(Coluna("select count(*) from ornix_pcp.lote_entrada").at(0));
    }
    // How many records carry each error code ("ERROR_0004"); the others count under "".
    static std::map<std::string, int> PorCodigo() {
        std::map<std::string, int> n;
        for (const std::string& m : Registros())
            ++n[m.rfind("ERROR_", 0) == 0 ? m.substr(0, 10) : std::string()];
        return n;
    }

    weighing::test::EstacaoIsolada isolada_;  // work folder, port map, recorded messages
    QTemporaryDir etiquetas_;
    std::unique_ptr<sim::PrinterSimulator> impressora_;
    station::ConfiguracaoEsteira config_;
    std::unique_ptr<station::TF_ProducaoAutomatizada> janela_;
    station::CicloEstacao* ciclo_ = nullptr;
    int ciclosCriados_ = 0;  // reading loops prepared, one per reading thread
    int intervaloReinicioMs_ = station::TF_ProducaoAutomatizada::kIntervaloReinicioMs;
    std::vector<std::string> erros_;
    int novasCaixas_ = 0;
};

}  // namespace pa::test
