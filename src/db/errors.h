// Errors of the database layer.
#pragma once

#include <stdexcept>
#include <string>

namespace pa::db {

// A statement the server refused, with the server's own text.
struct DatabaseError : std::runtime_error {
    DatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState(std::move(sqlState)) {}
    std::string sqlState;
};

// The database cannot be reached now: the server dropped the session, or another program holds
// the lock longer than the busy timeout. The statement may succeed once the session is reopened
// (Session::reconnect) or the lock is released.
struct UnavailableError : DatabaseError {
    using DatabaseError::DatabaseError;
};

// The database has no room for what the statement writes: the disk (or the server's) is full.
// Like any unavailability it passes once space is freed; until then no write goes through.
struct DiskFullError : UnavailableError {
    using UnavailableError::UnavailableError;
};

// A construct of the ERP's SQL that the backend in use cannot be given; names the construct.
struct DialectError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace pa::db
