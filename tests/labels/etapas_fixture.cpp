/*
 * Gives the label step tests their shared helpers. Executar and Valor each build a query on the
 * library's database, bind the named parameters through Vincular, then execute it or open it.
 * CaixaDemo fills a label with fixed demo values. EtapasTest attaches a second session on the same
 * ERP and closes its SQLite handle at teardown.
 */
#include "tests/labels/etapas_fixture.h"

#include <sqlite3.h>

#include "common/datetime.h"
#include "db/query.h"
#include "erp/erp.h"

namespace pa::labels::test {

namespace {

// Number values are bound as floats, integers included; date-time values keep their kind; any
// other value goes in as text.
void Vincular(db::Query& q, Parametros p) {
    for (const auto& [nome, valor] : p) {
        if (valor.isNumber())
            q.param(nome).setAsFloat(valor.asDouble());
        else if (valor.kind() == Value::Kind::DateTime)
            q.param(nome).setAsDateTime(valor.asDateTime());
        else
            q.param(nome).setValue(db::ParamType::Text, valor);
    }
}

}  // namespace

void Executar(const std::string& sql, Parametros p) {
    db::Query q(db::kDataBase, sql);
    Vincular(q, p);
    q.execSQL();
}

Value Valor(const std::string& sql, Parametros p) {
    db::Query q(db::kDataBase, sql);
    Vincular(q, p);
    q.open();
    return q.isEmpty() ? Value::null() : q.field(0).value();
}

TEtiqueta CaixaDemo(const std::string& caixa) {
    TEtiqueta e;
    e.qtdEtiquetas = 1;
    e.geraLoteEntrada = true;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = "P";
    e.numeroCaixa = caixa;
    e.idLinhaProducao = 1;
    e.codigoEmpresa = Value(1);
    e.sequencialProduto = 1001;
    e.codigoProduto = "123456";
    e.unidadeMedidaProduto = "U";
    e.origemProcessoLinha = "D";
    e.qtdPC = 4;
    e.pesoLiquido = 18;
    e.pesoBruto = 19;
    e.tara = 1;
    e.taraCaixa = 0.8L;
    e.taraEmbalagem = 0.2L;
    e.dataProducao = Date();
    e.dataImpressa = Date();
    // The validity date is sixty days after today's date.
    e.dataValidade = Date() + 60;
    e.tipoMovimento = 10;
    e.especieMovimento = "EP";
    e.numeroLote = 1;
    e.idParametroLote = 1;
    e.idTabelaPcp = Value(101);
    e.idItemTabelaPcp = Value(1011);
    e.idIdioma = Value(1);
    e.nomeTerminal = "ESTACAO01";
    e.codigoSif = "1234";
    e.PreEtiquetaID = 1234501;
    e.PreEtiquetaQtdePecas = 4;
    e.PreEtiquetasLeitura = "1234501";
    return e;
}

void EtapasTest::SegundaSessao(const std::string& nome) {
    // On SQLite the raw handle is kept in segunda_ so that TearDown can close it; on Postgres
    // nothing is kept here.
    if (GetParam() == db::BackendKind::Sqlite) {
        segunda_ = erp::OpenSqlite(erp_->location());
        db::Session::instance().attach(nome, db::AdoptSqlite(segunda_));
    } else {
        db::Session::instance().attach(nome, db::OpenPostgres(erp_->location()));
    }
}

void EtapasTest::TearDown() {
    ErpTest::TearDown();
    // The handle is closed only after the base teardown has run.
    if (segunda_)
        sqlite3_close(segunda_);
}

}  // namespace pa::labels::test
