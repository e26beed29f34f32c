// The host's database connection, which it keeps open until after LibExit.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "producao_automatizada.h"

class ConexaoHost {
  public:
    // Opens the SQLite ERP folder or the PostgreSQL connection. Throws std::runtime_error.
    static ConexaoHost Sqlite(const std::string& pasta);
    static ConexaoHost Postgres(const std::string& conninfo);
    ~ConexaoHost();
    ConexaoHost(ConexaoHost&& outra) noexcept;
    ConexaoHost& operator=(ConexaoHost&&) = delete;

    sqlite3* sqlite() const { return sqlite_; }
    PA_HandleBanco handle() const;
    // The "*BDE*" rows the library consumes in DBSync. Throws std::runtime_error.
    void gravarSessao(const std::vector<std::pair<std::string, std::string>>& params);
    // The description of line `id`, as the station's line list shows it; nullopt when there is
    // no such line. Throws std::runtime_error.
    std::optional<std::string> descricaoLinha(int id);
    // The database server and its version ("PostgreSQL 15.4", "SQLite 3.40.1").
    std::string versaoServidor() const;

  private:
    ConexaoHost() = default;
    // Runs `sql` with text parameters ($1, $2... on PostgreSQL, ?1, ?2... on SQLite); the first
    // column of the first row, nullopt without rows. Throws std::runtime_error.
    std::optional<std::string> executar(const std::string& sql,
                                        const std::vector<std::string>& params);

    sqlite3* sqlite_ = nullptr;
    PGconn* pg_ = nullptr;
};
