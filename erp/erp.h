// Builds and opens the ERP database (schemas, tables, sequences, routines, demo data) on SQLite
// and PostgreSQL.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace erp {

// The ERP's schemas; on SQLite each is a file "<schema>.db" attached under its name to erp.db.
inline constexpr std::array<const char*, 6> kSchemas = {"ornix",     "ornix_pcp", "ornix_fis",
                                                        "ornix_ven", "ornix_mat", "ornix_pec"};

// Creates a new ERP in `folder` (created when missing; it must not already hold an ERP).
// Throws std::runtime_error naming the script and the database's message.
void CreateSqlite(const std::filesystem::path& folder, bool demo);

// Builds the ERP inside the existing, empty database that `conninfo` reaches (orafce included:
// the login needs the right to create extensions and roles). Throws std::runtime_error.
void CreatePostgres(const std::string& conninfo, bool demo);

// Applies the database-level settings (search_path, date style) to the database `conninfo`
// reaches; a copy made with CREATE DATABASE ... TEMPLATE needs them again.
void ConfigurePostgresDatabase(const std::string& conninfo);

// Opens the ERP in `folder`: attaches the schema files and registers the routines, with `user`
// as the session's user. The caller closes the handle with sqlite3_close. Throws
// std::runtime_error when the folder holds no ERP.
sqlite3* OpenSqlite(const std::filesystem::path& folder, const std::string& user = "ORNIX");

// Registers the Oracle functions and the ERP's routines on an SQLite connection; the session
// state (company, user) lives as long as the connection.
void RegisterSqliteRoutines(sqlite3* db, const std::string& user = "ORNIX");

// A station added to an existing ERP: its login may open `linhas` (the login's company and line
// rows), its workstation has a peripheral row (copied, with its scales, from the workstation
// `modelo`, or from the ERP's only workstation when none is named) and, on PostgreSQL, the login
// (a role that exists) is a member of ornix_user. One of `sqliteFolder` and `conninfo`.
struct ProvisionRequest {
    std::filesystem::path sqliteFolder;
    std::string conninfo;
    std::string estacao;
    std::string usuario;
    std::vector<int> linhas;
    std::string modelo;
};

// Runs each step that is missing, in one transaction, and returns one line per step: what it did
// or that it was already there. Throws std::runtime_error, naming what is wrong, and changes
// nothing.
std::vector<std::string> ProvisionStation(const ProvisionRequest& request);

// A digest of every embedded script: it changes whenever the database that Create* builds does.
std::string SchemaVersion();

}  // namespace erp
