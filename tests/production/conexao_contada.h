// A connection that counts what it sends to the connection it wraps: the statements, and apart
// from them the transaction's own commands (BEGIN, COMMIT, ROLLBACK).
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
        base_->begin();
    }
    void commit() override {
        ++transacao;
        base_->commit();
    }
    void rollback() override {
        ++transacao;
        base_->rollback();
    }
    bool reconnect() override { return base_->reconnect(); }

    std::atomic<long> comandos{0};
    std::atomic<long> transacao{0};

  private:
    std::shared_ptr<db::Connection> base_;
};

}  // namespace pa::production::test
