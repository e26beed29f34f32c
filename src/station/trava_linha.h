// One station per line and ERP at a time: the lock a station holds on its line while it runs.
// On PostgreSQL a session-level advisory lock keyed by the line, on a session of the lock's own
// whose application name carries the workstation's; on SQLite an exclusive lock on the file
// linha-ID.lock beside the ERP's files, which holds the workstation's name. Either goes with its
// process, however that ends.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace pa::db {
class Connection;
}

namespace pa::station {

// The line is taken: its message names the other workstation when it can be known.
struct LinhaEmUso : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TravaLinha {
  public:
    // Takes `linha` (its id and the description the message names) on the library's database
    // for workstation `estacao`. Throws LinhaEmUso, or the database's error.
    TravaLinha(double idLinha, const std::string& descricao, const std::string& estacao);
    ~TravaLinha();
    TravaLinha(const TravaLinha&) = delete;
    TravaLinha& operator=(const TravaLinha&) = delete;

    double Linha() const { return linha_; }

    // The first key of the advisory locks of the lines (the second is the line's id).
    static constexpr int kChaveLinhas = 0x50414c4e;  // "PALN"

  private:
    double linha_;
    std::shared_ptr<db::Connection> sessao_;  // PostgreSQL
    int arquivo_ = -1;                        // SQLite
};

}  // namespace pa::station
