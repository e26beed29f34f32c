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

// A construct of the ERP's SQL that the backend in use cannot be given; names the construct.
struct DialectError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace pa::db
