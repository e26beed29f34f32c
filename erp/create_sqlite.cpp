// Creating and opening the SQLite ERP: erp.db (holding dual) with one attached file per schema.
#include <sqlite3.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "erp/embedded_sql.h"
#include "erp/erp.h"

namespace erp {

namespace {

constexpr const char* kMainFile = "erp.db";

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

void Exec(sqlite3* db, const std::string& sql, const std::string& what) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw std::runtime_error(what + ": " + message);
    }
}

std::string Quote(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

Db OpenFolder(const std::filesystem::path& folder, int flags, const std::string& user) {
    sqlite3* raw = nullptr;
    const std::string main = (folder / kMainFile).string();
    const int rc = sqlite3_open_v2(main.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + main + ": " +
                                 (raw ? sqlite3_errmsg(raw) : "out of memory"));
    sqlite3_busy_timeout(raw, 5000);
    for (const char* schema : kSchemas) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("ATTACH DATABASE ?1 AS ") + schema;
        const std::string file = (folder / (std::string(schema) + ".db")).string();
        int arc = sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
        if (arc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, file.c_str(), -1, SQLITE_TRANSIENT);
            arc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        if (arc != SQLITE_DONE && arc != SQLITE_OK)
            throw std::runtime_error("cannot attach " + file + ": " + sqlite3_errmsg(raw));
    }
    RegisterSqliteRoutines(raw, user);
    return db;
}

// SQLite has no sequences: each CREATE SEQUENCE of the schema becomes a row of the table
// `sequencia` in its own schema's file. In WAL mode a transaction commits each attached file on
// its own; a key and the row it keys live in one file, so they commit together.
struct Sequence {
    std::string name;
    long long start;
};

std::vector<Sequence> TakeSequences(std::string& schemaSql) {
    static const std::regex re(
        R"(CREATE SEQUENCE\s+([a-z_0-9]+\.[a-z_0-9]+)\s+START WITH\s+(\d+)\s*;)");
    std::vector<Sequence> out;
    for (std::sregex_iterator it(schemaSql.begin(), schemaSql.end(), re), end; it != end; ++it)
        out.push_back({(*it)[1], std::stoll((*it)[2])});
    schemaSql = std::regex_replace(schemaSql, re, "");
    return out;
}

// The table of each schema's sequences: last value handed out and step, behind nextval.
void CreateSequenceTables(sqlite3* db) {
    for (const char* schema : kSchemas)
        Exec(db,
             std::string("CREATE TABLE IF NOT EXISTS ") + schema +
                 ".sequencia (nome VARCHAR2(61) NOT NULL PRIMARY KEY, ultimo_valor NUMBER NOT "
                 "NULL, incremento NUMBER DEFAULT 1 NOT NULL)",
             std::string("sequences of ") + schema);
}

void CreateSequences(sqlite3* db, const std::vector<Sequence>& sequences) {
    CreateSequenceTables(db);
    for (const auto& s : sequences)
        Exec(db,
             "INSERT INTO " + s.name.substr(0, s.name.find('.')) +
                 ".sequencia (nome, ultimo_valor, incremento) VALUES ('" + s.name + "', " +
                 std::to_string(s.start - 1) + ", 1)",
             "sequence " + s.name);
}

bool HasTable(sqlite3* db, const char* schema, const char* table) {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = std::string("SELECT 1 FROM ") + schema +
                            ".sqlite_master WHERE type = 'table' AND name = ?1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_text(raw, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(raw) == SQLITE_ROW;
    sqlite3_finalize(raw);
    return found;
}

// An ERP made when every sequence was a row of ornix.sequencia: each moves to its schema's own
// table. The copy commits before the old rows go, in a transaction of its own (the files commit
// one by one), so a crash between the two leaves the old rows unread beside their copies, and a
// crash during the copy leaves the move to be done at the next opening.
void MoveSequencesToTheirSchemas(sqlite3* db) {
    bool moved = true;
    for (const char* schema : kSchemas)
        moved = moved && HasTable(db, schema, "sequencia");
    if (moved)
        return;
    Exec(db, "BEGIN IMMEDIATE", "moving the sequences");
    CreateSequenceTables(db);
    for (const char* schema : kSchemas)
        if (std::string(schema) != "ornix")
            Exec(db,
                 std::string("INSERT OR IGNORE INTO ") + schema +
                     ".sequencia SELECT nome, ultimo_valor, incremento FROM ornix.sequencia "
                     "WHERE nome LIKE '" +
                     schema + ".%'",
                 std::string("moving the sequences of ") + schema);
    Exec(db, "COMMIT", "moving the sequences");
    Exec(db, "DELETE FROM ornix.sequencia WHERE nome NOT LIKE 'ornix.%'", "moving the sequences");
}

// Oracle converts a text written into a DATE or NUMBER column; SQLite would keep the text. After
// every insert or update, such a text is converted in place (or the statement fails).
void CreateConversionTriggers(sqlite3* db) {
    for (const char* schema : kSchemas) {
        std::vector<std::string> tables;
        {
            sqlite3_stmt* st = nullptr;
            const std::string sql = std::string("SELECT name FROM ") + schema +
                                    ".sqlite_master WHERE type = 'table' ORDER BY name";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            while (sqlite3_step(st) == SQLITE_ROW)
                tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        for (const auto& table : tables) {
            std::string when, set;
            sqlite3_stmt* st = nullptr;
            const std::string sql =
                std::string("SELECT name, upper(type) FROM pragma_table_info(?1, ?2)");
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, schema, -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::string column =
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                const char* convert = type == "DATE"                 ? "ora_data_implicita"
                                      : type.rfind("NUMBER", 0) == 0 ? "ora_numero_implicito"
                                                                     : nullptr;
                if (!convert)
                    continue;
                const std::string c = Quote(column);
                when +=
                    (when.empty() ? "" : " OR ") + std::string("typeof(NEW.") + c + ") = 'text'";
                set += (set.empty() ? "" : ", ") + c + " = CASE WHEN typeof(" + c +
                       ") = 'text' THEN " + convert + "(" + c + ") ELSE " + c + " END";
            }
            sqlite3_finalize(st);
            if (set.empty())
                continue;
            for (const char* event : {"INSERT", "UPDATE"}) {
                const std::string trigger =
                    table + "__converte_" + (event[0] == 'I' ? "ins" : "upd");
                Exec(db,
                     std::string("CREATE TRIGGER ") + schema + "." + Quote(trigger) + " AFTER " +
                         event + " ON " + Quote(table) + " WHEN " + when + " BEGIN UPDATE " +
                         Quote(table) + " SET " + set + " WHERE rowid = NEW.rowid; END",
                     "conversion trigger of " + std::string(schema) + "." + table);
            }
        }
    }
}

}  // namespace

void CreateSqlite(const std::filesystem::path& folder, bool demo) {
    std::filesystem::create_directories(folder);
    if (std::filesystem::exists(folder / kMainFile))
        throw std::runtime_error("an ERP already exists in " + folder.string());
    Db db = OpenFolder(folder, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "ORNIX");
    for (const char* schema : kSchemas)
        Exec(db.get(), std::string("PRAGMA ") + schema + ".synchronous = OFF", "pragma");
    Exec(db.get(), "BEGIN", "begin");
    std::string schemaSql(Script("sql/schema.sql"));
    const auto sequences = TakeSequences(schemaSql);
    // SQLite names an index's schema on the index and takes its table from that schema.
    static const std::regex kIndexTable(R"((CREATE INDEX [a-z_0-9]+\.[a-z_0-9]+ ON )[a-z_0-9]+\.)");
    schemaSql = std::regex_replace(schemaSql, kIndexTable, "$1");
    Exec(db.get(), schemaSql, "sql/schema.sql");
    Exec(db.get(), std::string(Script("sql/sqlite/session.sql")), "sql/sqlite/session.sql");
    CreateSequences(db.get(), sequences);
    Exec(db.get(), std::string(Script("sql/reference.sql")), "sql/reference.sql");
    CreateConversionTriggers(db.get());
    Exec(db.get(), std::string(Script("sql/sqlite/quantidade_produzida.sql")),
         "sql/sqlite/quantidade_produzida.sql");
    if (demo)
        Exec(db.get(), std::string(Script("seed/demo.sql")), "seed/demo.sql");
    Exec(db.get(), "COMMIT", "commit");
}

sqlite3* OpenSqlite(const std::filesystem::path& folder, const std::string& user) {
    if (!std::filesystem::exists(folder / kMainFile))
        throw std::runtime_error("nenhum ERP em " + folder.string() +
                                 " (crie um com: erp_create --sqlite " + folder.string() +
                                 ", e --demo para os dados de demonstração)");
    Db db = OpenFolder(folder, SQLITE_OPEN_READWRITE, user);
    MoveSequencesToTheirSchemas(db.get());
    return db.release();
}

}  // namespace erp
