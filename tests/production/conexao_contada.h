// A connection that counts what it sends to the connection it wraps: the statements, and apart
// from them the transaction's own commands (BEGIN, COMMIT, ROLLBACK), each under the wrapped
// connection's lock as db::Transaction holds the wrapper's.
#pragma once

#include <atomic>
#include <memory>

#include "db/connection.h"

namespace pa::production::test {

class TConexaoContada : public db::Connection {
  public:
    explicit TConexaoContada(std::shared_ptr<db::Connection> base) : base_(std::move(base)) {}
    db::BackendKind kind() const override { return base_->kind(); }
    db::ResultSet execute(const db::RenderedStatement& stmt,
                          const std::vector<db::BoundParam>& params,
                          db::FailureUndoes undoes) override {
        ++comandos;
        return base_->execute(stmt, params, undoes);
    }
    void begin() override {
        ++transacao;
        RecursiveMutexLock lock(base_->mutex());
        base_->begin();
    }
    void commit() override {
        ++transacao;
        RecursiveMutexLock lock(base_->mutex());
        base_->commit();
    }
    void rollback() override {
        ++transacao;
        RecursiveMutexLock lock(base_->mutex());
        base_->rollback();
    }
    bool reconnect() override { return base_->reconnect(); }

    std::atomic<long> comandos{0};
    std::atomic<long> transacao{0};

  private:
    std::shared_ptr<db::Connection> base_;
};

}  // namespace pa::production::test
