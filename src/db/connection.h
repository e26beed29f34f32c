// One database session: runs rendered statements under the connection's lock, begins and ends
// its transactions, and reopens a session the server dropped.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/mutex.h"
#include "common/value.h"
#include "db/dialect.h"
#include "db/field.h"

struct sqlite3;
struct pg_conn;

namespace pa::db {

enum class ParamType { Text, Integer, Float, DateTime, Date };

// What a statement's failure inside a transaction undoes: the statement alone (the transaction
// goes on, as on the ERP's Oracle server), or, where the caller never goes on after it (the
// exception leaves the transaction's scope, which rolls the transaction back), the transaction:
// PostgreSQL then sends the statement without the savepoint that undoing it alone takes, and a
// failure leaves its transaction aborted until the rollback. SQLite undoes a statement alone at
// no cost either way.
enum class FailureUndoes { Statement, Transaction };

struct BoundParam {
    ParamType type = ParamType::Text;
    Value value;  // Empty or Null binds SQL NULL
};

struct ResultSet {
    std::vector<FieldDef> fields;
    std::vector<std::vector<Value>> rows;
    long long rowsAffected = 0;
};

class Connection {
  public:
    virtual ~Connection() = default;

    virtual BackendKind kind() const = 0;
    // Runs one rendered statement; `params` follow `stmt.params`. Throws DatabaseError.
    virtual ResultSet execute(const RenderedStatement& stmt, const std::vector<BoundParam>& params,
                              FailureUndoes undoes) = 0;

    // BEGIN, COMMIT and ROLLBACK of the session, as db::Transaction drives them. Statements of
    // every thread on the connection run inside the open transaction. A statement that fails
    // inside it undoes only itself, as on the ERP's Oracle server: the transaction goes on
    // (unless it said FailureUndoes::Transaction).
    virtual void begin() PA_REQUIRES(mutex_) = 0;
    virtual void commit() PA_REQUIRES(mutex_) = 0;
    virtual void rollback() PA_REQUIRES(mutex_) = 0;

    // Reopens the session when the server dropped it (on an adopted handle too) and returns
    // true: the new session then needs its set-up again. Returns false when the session is
    // still there. Throws UnavailableError while the server cannot be reached.
    virtual bool reconnect() = 0;

    // The file of an SQLite session's main database; empty for PostgreSQL or a memory database.
    virtual std::string databaseFile() const { return {}; }
    // PostgreSQL: a new session of its own, owned by the caller, on the same server and
    // database as the same user, named `applicationName` in the server's activity view. Null
    // on SQLite. Throws DatabaseError with the server's text when it cannot connect.
    virtual std::shared_ptr<Connection> openSession(const std::string& applicationName) const {
        (void)applicationName;
        return nullptr;
    }

    // Held for a statement's execution and the reading of its rows; recursive, so a caller
    // may hold it around several statements.
    RecursiveMutex& mutex() PA_RETURN_CAPABILITY(mutex_) { return mutex_; }

    // What the database behind this connection is known to offer (an optional object of the
    // ERP, by a name of the caller's): `ask` runs, under the connection's lock, the first time
    // a name is asked; its answer stands for the connection's life.
    bool offers(const std::string& name, const std::function<bool()>& ask) {
        RecursiveMutexLock lock(mutex_);
        auto known = offers_.find(name);
        if (known == offers_.end())
            known = offers_.emplace(name, ask()).first;
        return known->second;
    }

  private:
    friend class Transaction;
    RecursiveMutex mutex_;
    int transactionDepth_ PA_GUARDED_BY(mutex_) = 0;  // open db::Transaction objects
    std::map<std::string, bool> offers_ PA_GUARDED_BY(mutex_);
};

// Wraps a handle the host owns: never closes it.
std::shared_ptr<Connection> AdoptSqlite(sqlite3* db);
std::shared_ptr<Connection> AdoptPostgres(pg_conn* conn);
// Owns the handle from now on: closes it when the last user lets go.
std::shared_ptr<Connection> OwnSqlite(sqlite3* db);
// Opens and owns a connection; throws DatabaseError with the server's text when it cannot.
std::shared_ptr<Connection> OpenPostgres(const std::string& conninfo);
// The PostgreSQL connection of the settings database/host, port, dbname, user, password and
// sslmode, as a libpq conninfo: each value quoted, so no setting can add a keyword of its own.
// Without a password libpq reads ~/.pgpass (or PGPASSFILE) itself.
std::string PostgresConninfoFromSettings();
// Whether a conninfo (keywords or URI) carries a password.
bool ConninfoHasPassword(const std::string& conninfo);

}  // namespace pa::db
