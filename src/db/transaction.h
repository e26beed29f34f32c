// One unit of work on a named database: begun when constructed, rolled back when destroyed
// without commit().
#pragma once

#include <memory>
#include <string>

#include "db/connection.h"
#include "db/session.h"

namespace pa::db {

// The connection's lock is taken only to begin and to end, never across the work, so other
// threads' statements on the same connection (a label thread's) run in between and join the
// transaction. A Transaction made while another is open on the connection joins it: only the
// outermost one commits or rolls back. On an adopted handle the transaction is the library's.
class Transaction {
  public:
    explicit Transaction(const std::string& databaseName = kDataBase);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the work durable (the outermost one); throws DatabaseError when the server refuses,
    // and the destructor then rolls back.
    void commit();

  private:
    std::shared_ptr<Connection> conn_;
    bool ended_ = false;
};

}  // namespace pa::db
