#include "bench/shift/banco_turno.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <stdexcept>

#include "db/connection.h"
#include "db/query.h"
#include "db/session.h"
#include "erp/erp.h"

namespace {

const QString kPgCluster = PA_SOURCE_DIR "/scripts/pg-cluster";

void Executar(const std::string& sql) {
    pa::db::Query(pa::db::kDataBase, sql).execSQL();
}

// Runs the cluster script with its stderr passed through and waits up to 120 s. A timeout, crash
// or nonzero exit throws; otherwise the script's trimmed stdout is returned, and for "start" that
// is the server's conninfo.
QString Cluster(const QStringList& argumentos) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(kPgCluster, argumentos);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("scripts/pg-cluster " + argumentos.join(' ').toStdString() +
                                 " failed");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Turns a failed statement into std::runtime_error carrying SQLite's message, or "?" when none is
// given, and frees the message first.
void SqliteExec(sqlite3* db, const char* sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "?";
        sqlite3_free(erro);
        throw std::runtime_error(texto);
    }
}

}  // namespace

// On SQLite, cluster_ stays empty, which is how postgres() tells the backends apart.
BancoTurno::BancoTurno(bool postgres, const QString& pasta) : pasta_(pasta) {
    if (!postgres) {
        erp::CreateSqlite((pasta_ + "/erp").toStdString(), true);
        Conectar();
        return;
    }
    // The server runs as its own user, who must reach the cluster's folder inside the run's.
    QFile::setPermissions(pasta_, QFile::permissions(pasta_) | QFile::ExeGroup | QFile::ExeOther |
                                      QFile::ReadGroup | QFile::ReadOther);
    cluster_ = pasta_ + "/pg";
    // Configured as a plant's server: what it confirmed survives its crash.
    const QString servidor = Cluster({"start", cluster_, "--durable"});
    {
        // The connection is closed before any throw, whether or not the database was created.
        PGconn* c = PQconnectdb(servidor.toStdString().c_str());
        PGresult* r = PQexec(c, "CREATE DATABASE turno");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        PQfinish(c);
        if (!ok)
            throw std::runtime_error("CREATE DATABASE turno failed on " + servidor.toStdString());
    }
    // Relies on the start output naming dbname=postgres; for example, "port=5433 dbname=postgres"
    // becomes "port=5433 dbname=turno". If that text is absent, the string is left unchanged.
    conninfo_ = QString(servidor).replace("dbname=postgres", "dbname=turno").toStdString();
    erp::CreatePostgres(conninfo_, true);
    Conectar();
}

// The lock is released and Data_Base detached before the cluster is stopped; the stop command's
// result is ignored.
BancoTurno::~BancoTurno() {
    SoltarTrava();
    pa::db::Session::instance().detach(pa::db::kDataBase);
    if (!cluster_.isEmpty())
        QProcess::execute(kPgCluster, {"stop", cluster_});
}

QStringList BancoTurno::ArgumentosHost() const {
    return postgres() ? QStringList{"--postgres", QString::fromStdString(conninfo_)}
                      : QStringList{"--sqlite", pasta_ + "/erp"};
}

// Detaching first lets this run again, for example after FalhaBanco has restarted the server and
// dropped every connection.
void BancoTurno::Conectar() {
    auto& sessao = pa::db::Session::instance();
    sessao.detach(pa::db::kDataBase);
    sessao.attach(pa::db::kDataBase,
                  postgres() ? pa::db::OpenPostgres(conninfo_)
                             : pa::db::OwnSqlite(erp::OpenSqlite((pasta_ + "/erp").toStdString())));
}

// The limit matches the five-digit generator below, which yields n from 0 to 99999. It also
// matches PrimeiraPreEtiqueta's 1,000,000 spacing, so lines never share pre-label ids.
void BancoTurno::Preparar(int estacoes, int caixas, int portaImpressora) {
    if (caixas > 100000)
        throw std::runtime_error("at most 100000 boxes per station");
    // Set on item 1011 before the copies below, so every copied item inherits the quantity.
    Executar(
        "update ornix_pcp.item_tabela_pcp set quantidade_produzir = 100000000"
        " where id_item_tabela_pcp = 1011");  // copied with the order to the other lines
    // No where clause: every scale parameter row prints to the simulator's port.
    Executar("update ornix_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:" +
             std::to_string(portaImpressora) + "'");
    // Error labels would go to the machine's default print queue.
    Executar("update ornix_pcp.linha_producao set imprime_etiqueta_erro = 0");
    // The other lines are copies of the demo's line 1 with their own shift, order and item.
    for (int k = 2; k <= estacoes; ++k) {
        const std::string l = std::to_string(Linha(k)), op = std::to_string(Ordem(Linha(k))),
                          item = std::to_string(Item(Linha(k)));
        const std::pair<const char*, std::string> copias[] = {
            {"linha_producao", "id_linha_producao = 1|id_linha_producao = " + l +
                                   ", descricao = 'Linha " + l + " - Turno (Torfresma)'"},
            {"usuario_linha_producao", "id_linha_producao = 1|id_linha_producao = " + l},
            {"linha_producao_processo",
             "id_linha_producao = 1|id_linha_producao = " + l +
                 ", id_linha_producao_processo = id_linha_producao_processo + 1000 * " + l},
            {"turno_linha_producao", "id_linha_producao = 1|id_linha_producao = " + l +
                                         ", id_turno = id_turno + 1000 * " + l},
            {"tabela_pcp", "id_tabela_pcp = 101|id_tabela_pcp = " + op + ", id_linha_producao = " +
                               l + ", id_turno = id_turno + 1000 * " + l},
            {"item_tabela_pcp",
             "id_item_tabela_pcp = 1011|id_item_tabela_pcp = " + item + ", id_tabela_pcp = " + op},
            {"historico_horas_tabela_pcp",
             "id_tabela_pcp = 101|id_tabela_pcp = " + op +
                 ", id_historico_horas = id_historico_horas + 1000 * " + l},
        };
        // Tables are copied in the listed order.
        for (const auto& [tabela, onde] : copias) {
            const std::string t = tabela, filtro = onde.substr(0, onde.find('|')),
                              novos = onde.substr(onde.find('|') + 1);
            // Each row is copied through a temp table and rewritten there, then inserted back. The
            // table is dropped so the next table can reuse the name.
            Executar("create temp table copia as select * from ornix_pcp." + t + " where " +
                     filtro);
            Executar("update copia set " + novos);
            Executar("insert into ornix_pcp." + t + " select * from copia");
            Executar("drop table copia");
        }
    }
    // A day's pre-labels of each line, in one statement.
    for (int k = 1; k <= estacoes; ++k) {
        const int l = Linha(k);
        // Five copies of the ten digits cross-joined give n = 0..99999, and n < :caixas keeps the
        // first caixas; ids run from the line's first pre-label upward.
        pa::db::Query q(
            pa::db::kDataBase,
            "with d(x) as (select 0 union all select 1 union all select 2 union all select 3"
            " union all select 4 union all select 5 union all select 6 union all select 7"
            " union all select 8 union all select 9)"
            " insert into ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
            " sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, quantidade, amostra)"
            " select :primeira + n, :linha, 1001, :op, :item, 4, 'N' from"
            " (select a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x as n"
            " from d a, d b, d c, d e, d f) t where n < :caixas");
        q.param("primeira").setAsInteger(PrimeiraPreEtiqueta(l));
        q.param("linha").setAsInteger(l);
        q.param("op").setAsInteger(Ordem(l));
        q.param("item").setAsInteger(Item(l));
        q.param("caixas").setAsInteger(caixas);
        q.execSQL();
    }
}

void BancoTurno::FalhaBanco() {
    if (postgres()) {
        // An immediate restart drops the current connection, so Data_Base is attached anew.
        Cluster({"restart", cluster_, "--immediate"});
        Conectar();
        return;
    }
    // A separate connection holds the lock, so Data_Base stays usable for reads. BEGIN IMMEDIATE
    // takes the write lock at once, and the insert writes under it until SoltarTrava rolls it
    // back.
    trava_ = erp::OpenSqlite((pasta_ + "/erp").toStdString());
    SqliteExec(trava_, "BEGIN IMMEDIATE");
    SqliteExec(trava_,
               "INSERT INTO ornix_pcp.segunda_via (id_lote_entrada, estacao) VALUES (NULL, "
               "'trava do turno')");
}

// Does nothing without a held lock. The rollback discards the inserted row, and nulling trava_
// makes later calls and the destructor no-ops.
void BancoTurno::SoltarTrava() {
    if (!trava_)
        return;
    sqlite3_exec(trava_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(trava_);
    trava_ = nullptr;
}

// Reads the server's cumulative commit counter for turno; callers compare two readings.
std::optional<double> BancoTurno::Commits() {
    if (!postgres())
        return std::nullopt;
    pa::db::Query q(pa::db::kDataBase,
                    "select xact_commit from pg_stat_database where datname = 'turno'");
    q.open();
    return q.field(0).asFloat();
}
