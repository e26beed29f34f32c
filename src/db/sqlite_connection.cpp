// The SQLite backend over its C API.
#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.h"
#include "db/errors.h"

namespace pa::db {
namespace {

// Checks substrings in a fixed order: DATE/TIME before INT, so "DATETIME" becomes DateTime;
// "INTEGER" becomes Integer; "VARCHAR(20)" becomes Text; anything unmatched becomes Float. A
// column with no declared type, such as an expression, gives Unknown.
FieldType typeFromDecl(const char* decl) {
    if (!decl)
        return FieldType::Unknown;
    std::string d;
    for (const char* p = decl; *p; ++p)
        d += static_cast<char>(std::toupper(*p));
    if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos)
        return FieldType::DateTime;
    if (d.find("INT") != std::string::npos)
        return FieldType::Integer;
    if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos ||
        d.find("CLOB") != std::string::npos)
        return FieldType::Text;
    if (d.find("BLOB") != std::string::npos)
        return FieldType::Blob;
    return FieldType::Float;  // REAL, NUMBER, NUMERIC, DOUBLE, DECIMAL
}

// Used when the declared type gives nothing; a NULL storage class stays Unknown.
FieldType typeFromValue(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return FieldType::Integer;
        case SQLITE_FLOAT:
            return FieldType::Float;
        case SQLITE_TEXT:
            return FieldType::Text;
        case SQLITE_BLOB:
            return FieldType::Blob;
        default:
            return FieldType::Unknown;
    }
}

class SqliteConnection final : public Connection {
  public:
    // owned_ decides whether the destructor closes the handle; either way the constructor applies
    // the session set-up.
    SqliteConnection(sqlite3* db, bool owned) : db_(db), owned_(owned) { prepareSession(); }
    ~SqliteConnection() override {
        // Cached statements are finalized before the handle is closed, so sqlite3_close_v2 is not
        // left holding the handle open for them.
        for (auto& [sql, stmt] : cache_)
            sqlite3_finalize(stmt);
        if (owned_)
            sqlite3_close_v2(db_);
    }

    BackendKind kind() const override { return BackendKind::Sqlite; }
    std::string databaseFile() const override {
        const char* arquivo = sqlite3_db_filename(db_, "main");
        return arquivo ? arquivo : "";
    }

    ResultSet execute(const RenderedStatement& st, const std::vector<BoundParam>& params,
                      FailureUndoes) override {
        std::lock_guard lock(mutex());
        // Statements are cached by exact SQL text; the Reset guard below returns each one to its
        // initial state after use.
        sqlite3_stmt* stmt = prepare(st.sql);
        // Reset even when reading throws, so the cached statement is ready for its next use.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};

        // SQLite numbers placeholders from 1, so params[0] binds ?1; params must follow the
        // placeholder order of the rendered SQL.
        for (size_t i = 0; i < params.size(); ++i)
            bind(stmt, static_cast<int>(i + 1), params[i]);

        ResultSet rs;
        const int ncol = sqlite3_column_count(stmt);
        rs.fields.resize(ncol);
        for (int c = 0; c < ncol; ++c) {
            rs.fields[c].name = sqlite3_column_name(stmt, c);
            rs.fields[c].type = typeFromDecl(sqlite3_column_decltype(stmt, c));
        }
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail();
            auto& row = rs.rows.emplace_back();
            row.reserve(ncol);
            for (int c = 0; c < ncol; ++c)
                row.push_back(read(stmt, c, rs.fields[c]));
        }
        // Reports changes only for statements with no result columns; a SELECT reports 0.
        rs.rowsAffected = ncol == 0 ? sqlite3_changes(db_) : 0;
        return rs;
    }

    // IMMEDIATE: the write lock is taken now (waiting up to the busy timeout), so the turn
    // never meets another writer half-way, where WAL would refuse it without waiting.
    void begin() override { run("BEGIN IMMEDIATE"); }
    void commit() override { run("COMMIT"); }
    void rollback() override { run("ROLLBACK"); }
    bool reconnect() override { return false; }  // an embedded database never goes away

  private:
    // Every database of the connection (the ERP's attached schema files too) journals ahead
    // (WAL) and syncs the journal at each commit (synchronous FULL), so a committed box survives
    // a power loss; a statement that meets another program's lock waits up to the busy timeout.
    void prepareSession() {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        std::vector<std::string> databases;
        {
            std::lock_guard lock(mutex());
            // Rows are seq, name, file. The temp database and any database with an empty file name
            // (in-memory) are skipped, since they have no journal file to switch to WAL.
            const ResultSet list =
                execute({"PRAGMA database_list", {}}, {}, FailureUndoes::Statement);
            for (const auto& row : list.rows)
                if (row[1].asText() != "temp" && !row[2].asText().empty())
                    databases.push_back(row[1].asText());
        }
        for (const auto& name : databases) {
            // The database name is quoted as an identifier, since attached names may need quoting.
            run("PRAGMA \"" + name + "\".journal_mode = WAL");
            run("PRAGMA \"" + name + "\".synchronous = FULL");
        }
    }

    void run(const std::string& sql) {
        std::lock_guard lock(mutex());
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    sqlite3_stmt* prepare(const std::string& sql) {
        if (auto it = cache_.find(sql); it != cache_.end())
            return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK)
            fail();
        // sqlite3_prepare_v2 returns OK with a null statement when the text holds no statement,
        // for example only a comment.
        if (!stmt)
            throw DatabaseError("Comando SQL vazio");
        // Once 256 distinct texts are cached, the whole cache is finalized and emptied rather than
        // evicting one entry.
        if (cache_.size() >= kCacheSize) {
            for (auto& [s, old] : cache_)
                sqlite3_finalize(old);
            cache_.clear();
        }
        cache_.emplace(sql, stmt);
        return stmt;
    }

    void bind(sqlite3_stmt* stmt, int i, const BoundParam& p) {
        const Value& v = p.value;
        int rc;
        // NULL or Empty binds NULL whatever the declared type.
        if (v.isNullOrEmpty()) {
            rc = sqlite3_bind_null(stmt, i);
        } else {
            switch (p.type) {
                case ParamType::Integer:
                    rc = sqlite3_bind_int64(stmt, i, v.asInt());
                    break;
                case ParamType::Float:
                    rc = sqlite3_bind_double(stmt, i, v.asDouble());
                    break;
                case ParamType::DateTime:
                    rc = sqlite3_bind_double(stmt, i, v.asDateTime());
                    break;
                case ParamType::Date:
                    rc = sqlite3_bind_double(stmt, i, DateOf(v.asDateTime()));
                    break;
                case ParamType::Text:
                default: {
                    std::string s = v.asText();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because s is
                    // destroyed at the end of this block.
                    rc = sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()),
                                           SQLITE_TRANSIENT);
                }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }

    static Value read(sqlite3_stmt* stmt, int c, FieldDef& def) {
        // def may be updated here: an Unknown column takes its type from the first value read. A
        // NULL leaves it Unknown, so the next row tries again.
        int t = sqlite3_column_type(stmt, c);
        if (def.type == FieldType::Unknown)
            def.type = typeFromValue(t);
        switch (t) {
            case SQLITE_NULL:
                return Value::null();
            case SQLITE_INTEGER:
                // An INTEGER or REAL value in a date/time-declared column becomes a DateTime
                // Value; text stored there stays text.
                if (def.type == FieldType::DateTime)
                    return Value::dateTime(static_cast<double>(sqlite3_column_int64(stmt, c)));
                return Value(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
            case SQLITE_FLOAT:
                if (def.type == FieldType::DateTime)
                    return Value::dateTime(sqlite3_column_double(stmt, c));
                return Value(sqlite3_column_double(stmt, c));
            case SQLITE_BLOB:
                return Value::bytes(
                    std::string(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
            default:
                // Covers SQLITE_TEXT; sqlite3_column_text is called before sqlite3_column_bytes so
                // that the byte count matches the UTF-8 text.
                return Value(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        }
    }

    [[noreturn]] void fail() {
        const int code = sqlite3_extended_errcode(db_);
        // The low byte of an extended code is its primary code, so SQLITE_IOERR_WRITE is read as
        // SQLITE_IOERR.
        const int primary = code & 0xff;
        // A full disk: a file that cannot grow, or a write the system refused for want of space
        // (the shared-memory index of a log, for one), which SQLite reports as an I/O error.
        if (primary == SQLITE_FULL)
            throw DiskFullError(sqlite3_errmsg(db_), std::to_string(code));
        if (primary == SQLITE_IOERR && sqlite3_system_errno(db_) == ENOSPC)
            throw DiskFullError(std::string(sqlite3_errmsg(db_)) + ": " + std::strerror(ENOSPC),
                                std::to_string(code));
        // Reached only after the busy timeout expired, so the lock was still held when the wait
        // ended.
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw UnavailableError(sqlite3_errmsg(db_), std::to_string(code));
        throw DatabaseError(sqlite3_errmsg(db_), std::to_string(code));
    }

    static constexpr size_t kCacheSize = 256;
    static constexpr int kBusyTimeoutMs = 3000;
    sqlite3* db_;
    bool owned_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

// The adopted handle is not closed when the connection is destroyed, yet it still receives the
// WAL, synchronous and busy-timeout set-up.
std::shared_ptr<Connection> AdoptSqlite(sqlite3* db) {
    if (!db)
        throw DatabaseError("Handle de banco de dados nulo");
    return std::make_shared<SqliteConnection>(db, false);
}

std::shared_ptr<Connection> OwnSqlite(sqlite3* db) {
    if (!db)
        throw DatabaseError("Handle de banco de dados nulo");
    return std::make_shared<SqliteConnection>(db, true);
}

}  // namespace pa::db
