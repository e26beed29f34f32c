// Adding a station's login and workstation to an existing ERP, on SQLite or PostgreSQL. The
// statements are written once, with $n parameters, which both backends take.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <fmt/core.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "erp/erp.h"

namespace erp {

namespace {

// One ERP connection, as the provisioning steps use it: statements with text parameters, the
// first column of the first row.
class Banco {
  public:
    // Exec runs a statement and drops any rows; Scalar gives the first column of a result as text,
    // or nullopt. Parameters are always text, bound to $1, $2, … in list order, so the SQL casts
    // them where it needs another type.
    virtual ~Banco() = default;
    virtual void Exec(const std::string& sql, const std::vector<std::string>& params = {}) = 0;
    virtual std::optional<std::string> Scalar(const std::string& sql,
                                              const std::vector<std::string>& params = {}) = 0;
    // Lets ProvisionStation run the server-role steps only on PostgreSQL.
    virtual bool Postgres() const = 0;
    // Returns a name that can be spliced into SQL text where a parameter is not accepted, such as
    // GRANT; on SQLite the name comes back unchanged.
    virtual std::string QuoteIdentifier(const std::string& name) = 0;
};

class BancoSqlite : public Banco {
  public:
    explicit BancoSqlite(const std::filesystem::path& folder) : db_(OpenSqlite(folder)) {}
    // Run finalizes every statement it prepares before it returns, so no statement is left open
    // when this closes the connection.
    ~BancoSqlite() override { sqlite3_close(db_); }

    void Exec(const std::string& sql, const std::vector<std::string>& params) override {
        Run(sql, params, nullptr);
    }
    std::optional<std::string> Scalar(const std::string& sql,
                                      const std::vector<std::string>& params) override {
        std::optional<std::string> value;
        Run(sql, params, &value);
        return value;
    }
    bool Postgres() const override { return false; }
    std::string QuoteIdentifier(const std::string& name) override { return name; }

  private:
    // Compiles only the first statement of `sql`. Each parameter is bound by its name "$n"; one
    // the text never uses (index 0) is skipped, so a caller may pass more values than a statement
    // reads. All rows are stepped through, and `value` takes the first non-NULL first column met.
    void Run(const std::string& sql, const std::vector<std::string>& params,
             std::optional<std::string>* value) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // Owning the handle here finalizes it on every exit, including the throws below.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        for (size_t i = 0; i < params.size(); ++i) {
            const int at = sqlite3_bind_parameter_index(raw, ("$" + std::to_string(i + 1)).c_str());
            if (at > 0)
                sqlite3_bind_text(raw, at, params[i].c_str(), -1, SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            if (value && !*value && sqlite3_column_type(raw, 0) != SQLITE_NULL)
                *value = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        // Any end other than SQLITE_DONE, such as a constraint error, throws with the connection's
        // message.
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_;
};

class BancoPostgres : public Banco {
  public:
    // PQconnectdb returns a connection object even when it fails; conn_ already owns it, so
    // PQfinish runs when the check below throws.
    explicit BancoPostgres(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw std::runtime_error(std::string("não foi possível conectar ao banco do ERP: ") +
                                     PQerrorMessage(conn_.get()));
    }

    void Exec(const std::string& sql, const std::vector<std::string>& params) override {
        Run(sql, params);
    }
    std::optional<std::string> Scalar(const std::string& sql,
                                      const std::vector<std::string>& params) override {
        const Result r = Run(sql, params);
        // No row, or NULL in the first column, gives nullopt; ProvisionStation relies on this for
        // its existence test on pg_roles.
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return std::nullopt;
        return PQgetvalue(r.get(), 0, 0);
    }
    bool Postgres() const override { return true; }
    std::string QuoteIdentifier(const std::string& name) override {
        // PQescapeIdentifier returns a double-quoted, escaped name in memory that PQfreemem must
        // release, or null on error.
        std::unique_ptr<char, void (*)(void*)> quoted(
            PQescapeIdentifier(conn_.get(), name.c_str(), name.size()), PQfreemem);
        if (!quoted)
            throw std::runtime_error(PQerrorMessage(conn_.get()));
        return quoted.get();
    }

  private:
    struct Finisher {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    struct Clearer {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, Clearer>;

    // Null types, lengths and formats send every value as text and let the server infer the types,
    // and result format 0 returns text. The pointers in `values` point into `params`, which
    // outlives the call. A status other than COMMAND_OK (no rows) or TUPLES_OK (rows) throws, and
    // the Result then clears the PGresult.
    Result Run(const std::string& sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const auto& p : params)
            values.push_back(p.c_str());
        Result r(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r.get()));
        return r;
    }

    std::unique_ptr<PGconn, Finisher> conn_;
};

// Copies the workstation `modelo`'s peripheral row and its scales to `estacao`, with new keys.
void CopiarPerifericos(Banco& b, const std::string& modelo, const std::string& estacao) {
    // Two empty temporary tables with the same columns as the ERP tables (WHERE 1 = 0 copies no
    // row); {0} puts the table name into both places.
    for (const char* tabela : {"parametro_balanca", "parametro_balanca_item"})
        b.Exec(
            fmt::format("CREATE TEMP TABLE pa_novo_{0} AS SELECT * FROM ornix_pcp.{0} "
                        "WHERE 1 = 0",
                        tabela));
    b.Exec(
        "INSERT INTO pa_novo_parametro_balanca SELECT * FROM ornix_pcp.parametro_balanca "
        "WHERE estacao = $1",
        {modelo});
    // The items are chosen by joining on the template rows copied just before, so this must follow
    // that insert.
    b.Exec(
        "INSERT INTO pa_novo_parametro_balanca_item SELECT i.* "
        "FROM ornix_pcp.parametro_balanca_item i JOIN pa_novo_parametro_balanca p "
        "ON p.id_parametro_balanca = i.id_parametro_balanca");
    // New keys above the highest of each table, the item rows following their workstation row.
    b.Exec(
        "UPDATE pa_novo_parametro_balanca_item SET id_parametro_balanca = CAST($1 AS INTEGER), "
        "id_parametro_balanca_item = id_parametro_balanca_item + CAST($2 AS INTEGER)",
        {*b.Scalar("SELECT coalesce(max(id_parametro_balanca), 0) + 1 FROM "
                   "ornix_pcp.parametro_balanca"),
         *b.Scalar("SELECT coalesce(max(id_parametro_balanca_item), 0) FROM "
                   "ornix_pcp.parametro_balanca_item")});
    // Both updates read the maxima before anything is inserted into ornix_pcp, so the item rows
    // and this row get the same new id. Example: highest id 7 and highest item id 40 make the new
    // row 8, and items 12 and 13 become 52 and 53.
    b.Exec(
        "UPDATE pa_novo_parametro_balanca SET estacao = $1, id_parametro_balanca = "
        "(SELECT coalesce(max(id_parametro_balanca), 0) + 1 FROM ornix_pcp.parametro_balanca)",
        {estacao});
    // Temporary tables last for the whole session; dropping them lets a later call in the same
    // session create them again.
    for (const char* tabela : {"parametro_balanca", "parametro_balanca_item"}) {
        b.Exec(fmt::format("INSERT INTO ornix_pcp.{0} SELECT * FROM pa_novo_{0}", tabela));
        b.Exec(fmt::format("DROP TABLE pa_novo_{0}", tabela));
    }
}

}  // namespace

// Every ERP change runs inside one transaction, and a failure in any step rolls all of them back.
// The returned lines report, for each thing, whether it was added or was already there.
std::vector<std::string> ProvisionStation(const ProvisionRequest& pedido) {
    if (pedido.estacao.empty() || pedido.usuario.empty() || pedido.linhas.empty())
        throw std::runtime_error("informe a estação, o usuário e ao menos uma linha");
    std::unique_ptr<Banco> banco;
    // An empty SQLite folder selects PostgreSQL through pedido.conninfo.
    if (pedido.sqliteFolder.empty())
        banco = std::make_unique<BancoPostgres>(pedido.conninfo);
    else
        banco = std::make_unique<BancoSqlite>(pedido.sqliteFolder);
    Banco& b = *banco;
    // The ERP names its users and workstations in upper case (USER, the terminal's name).
    const std::string usuario = pa::UpperCase(pedido.usuario);
    const std::string estacao = pa::UpperCase(pedido.estacao);
    std::vector<std::string> feito;
    // Appends a line such as "linha 3 do usuário JOAO: incluído" or "…: já existia".
    const auto relatar = [&](bool incluido, std::string texto) {
        feito.push_back(texto + (incluido ? ": incluído" : ": já existia"));
    };

    std::set<std::string> empresas;  // reported once each
    // BEGIN is sent as a plain statement, which both backends accept; the catch below issues
    // ROLLBACK and rethrows.
    b.Exec("BEGIN");
    try {
        for (const int linha : pedido.linhas) {
            const std::string id = std::to_string(linha);
            // A line that does not exist throws, which also undoes the inserts already made for
            // earlier lines.
            const auto empresa = b.Scalar(
                "SELECT codigo_empresa FROM ornix_pcp.linha_producao WHERE id_linha_producao = "
                "CAST($1 AS INTEGER)",
                {id});
            if (!empresa)
                throw std::runtime_error(fmt::format("a linha {} não existe no ERP", linha));
            // count(*) always yields one row, so dereferencing Scalar's result holds; $1 is the
            // user and $2 the key.
            const auto contar = [&](const char* sql, const std::string& chave) {
                return std::stoi(*b.Scalar(sql, {usuario, chave})) > 0;
            };
            const bool temEmpresa = contar(
                "SELECT count(*) FROM ornix.usuario_empresa WHERE usuario = $1 AND "
                "codigo_empresa = CAST($2 AS INTEGER)",
                *empresa);
            if (!temEmpresa)
                b.Exec(
                    "INSERT INTO ornix.usuario_empresa (usuario, codigo_empresa) "
                    "VALUES ($1, CAST($2 AS INTEGER))",
                    {usuario, *empresa});
            // insert(...).second is true only the first time a company is seen, so lines that
            // share a company report it once.
            if (empresas.insert(*empresa).second)
                relatar(!temEmpresa, fmt::format("empresa {} do usuário {}", *empresa, usuario));
            const bool temLinha = contar(
                "SELECT count(*) FROM ornix_pcp.usuario_linha_producao WHERE usuario = $1 AND "
                "id_linha_producao = CAST($2 AS INTEGER)",
                id);
            // Values bind by number, not by column order: the list is {usuario, id} because
            // usuario is $1 even though it is the second column.
            if (!temLinha)
                b.Exec(
                    "INSERT INTO ornix_pcp.usuario_linha_producao (id_linha_producao, "
                    "usuario) VALUES (CAST($2 AS INTEGER), $1)",
                    {usuario, id});
            relatar(!temLinha, fmt::format("linha {} do usuário {}", linha, usuario));
        }

        // Peripherals are looked up under the upper-case station name, the same name
        // CopiarPerifericos writes.
        const bool temPerifericos =
            std::stoi(*b.Scalar("SELECT count(*) FROM ornix_pcp.parametro_balanca "
                                "WHERE estacao = $1",
                                {estacao})) > 0;
        if (!temPerifericos) {
            std::string modelo = pa::UpperCase(pedido.modelo);
            if (modelo.empty()) {
                // Without a template named, the ERP's one workstation is the template.
                if (std::stoi(*b.Scalar("SELECT count(DISTINCT estacao) FROM "
                                        "ornix_pcp.parametro_balanca")) != 1)
                    throw std::runtime_error(fmt::format(
                        "a estação {} não tem periféricos no ERP: informe --modelo ESTACAO, a "
                        "estação cujos periféricos ela copia",
                        estacao));
                // With exactly one distinct station, max(estacao) is that station.
                modelo = *b.Scalar("SELECT max(estacao) FROM ornix_pcp.parametro_balanca");
            } else if (std::stoi(*b.Scalar("SELECT count(*) FROM ornix_pcp.parametro_balanca "
                                           "WHERE estacao = $1",
                                           {modelo})) == 0) {
                throw std::runtime_error(
                    fmt::format("a estação modelo {} não tem periféricos no ERP", modelo));
            }
            CopiarPerifericos(b, modelo, estacao);
            // The copied rows keep the template's port settings, hence the note to review them.
            feito.push_back(fmt::format(
                "periféricos da estação {}: copiados da estação {} (revise a porta da impressora "
                "e as portas seriais em ornix_pcp.parametro_balanca)",
                estacao, modelo));
        } else {
            relatar(false, fmt::format("periféricos da estação {}", estacao));
        }

        // The server role is checked under the login exactly as given, not the upper-case ERP user
        // name.
        if (b.Postgres()) {
            if (!b.Scalar("SELECT 1 FROM pg_roles WHERE rolname = $1", {pedido.usuario}))
                throw std::runtime_error(fmt::format(
                    "o papel {0} não existe no servidor: crie-o antes (CREATE ROLE {0} LOGIN)",
                    b.QuoteIdentifier(pedido.usuario)));
            // pg_has_role returns a boolean, which comes back in text form as "t" or "f".
            const bool membro =
                *b.Scalar(
                    "SELECT pg_has_role(CAST($1 AS name), CAST('ornix_user' AS name), 'MEMBER')",
                    {pedido.usuario}) == "t";
            if (!membro)
                b.Exec("GRANT ornix_user TO " + b.QuoteIdentifier(pedido.usuario));
            relatar(!membro, fmt::format("papel ornix_user do login {}", pedido.usuario));
        }
        b.Exec("COMMIT");
    } catch (...) {
        // Any failure, including one from COMMIT, is rolled back and then rethrown to the caller.
        b.Exec("ROLLBACK");
        throw;
    }
    return feito;
}

}  // namespace erp
