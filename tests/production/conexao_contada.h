// A connection that counts the statements sent through it to the connection it wraps.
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
                          const std::vector<db::BoundParam>& params) override {
        ++comandos;
        return base_->execute(stmt, params);
    }
    std::atomic<long> comandos{0};

  private:
    std::shared_ptr<db::Connection> base_;
};

}  // namespace pa::production::test
