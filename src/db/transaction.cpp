/*
 * Counts nested transactions on one shared connection through its transactionDepth_: the first
 * Transaction begins the server transaction and later ones only raise the depth. Only the
 * outermost commit() or destructor ends it on the server.
 */
#include "db/transaction.h"

namespace pa::db {

Transaction::Transaction(const std::string& databaseName)
    : conn_(Session::instance().connection(databaseName)) {
    RecursiveMutexLock lock(conn_->mutex());
    if (conn_->transactionDepth_ == 0)
        conn_->begin();
    ++conn_->transactionDepth_;
}

Transaction::~Transaction() {
    if (ended_)
        return;
    RecursiveMutexLock lock(conn_->mutex());
    if (--conn_->transactionDepth_ > 0)
        return;
    try {
        conn_->rollback();
    } catch (const std::exception&) {
        // A session the server dropped has rolled back on its own.
    }
}

void Transaction::commit() {
    RecursiveMutexLock lock(conn_->mutex());
    // Depth 1 means this is the outermost one. Inner commits only lower the count, so the outer
    // Transaction still commits or rolls back.
    if (conn_->transactionDepth_ == 1)
        conn_->commit();
    --conn_->transactionDepth_;
    ended_ = true;
}

}  // namespace pa::db
