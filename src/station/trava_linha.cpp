#include "station/trava_linha.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/connection.h"
#include "db/session.h"

namespace pa::station {
namespace {

// ASCII: the server shows any other character of an application name as "?".
constexpr const char* kPrefixoAplicacao = "producao_automatizada estacao ";

std::string Recusa(const std::string& descricao, const std::string& outra) {
    return "A linha \"" + descricao + "\" já está em uso " +
           (outra.empty() ? std::string("por outra estação") : "pela estação " + outra) +
           " neste ERP: só uma estação por linha.";
}

// One PostgreSQL statement with the key's two numbers as $1 and $2 on the lock's own session: its
// first column's text ("" without a row).
std::string Primeiro(db::Connection& sessao, const std::string& sql,
                     const std::vector<db::BoundParam>& parametros) {
    const db::ResultSet r =
        sessao.execute({sql, {"C", "L"}}, parametros, db::FailureUndoes::Statement);
    return r.rows.empty() || r.rows[0].empty() || r.rows[0][0].isNullOrEmpty()
               ? std::string()
               : r.rows[0][0].asText();
}

}  // namespace

TravaLinha::TravaLinha(double idLinha, const std::string& descricao, const std::string& estacao)
    : linha_(idLinha) {
    const auto conexao = db::Session::instance().connection(db::kDataBase);
    const auto id = static_cast<int64_t>(idLinha);
    if (conexao->kind() == db::BackendKind::Postgres) {
        sessao_ = conexao->openSession(kPrefixoAplicacao + estacao);
        const std::vector<db::BoundParam> chave = {{db::ParamType::Integer, Value(kChaveLinhas)},
                                                   {db::ParamType::Integer, Value(id)}};
        if (Primeiro(*sessao_,
                     "select case when pg_try_advisory_lock($1::int, $2::int) then 1 else 0 end",
                     chave) == "1")
            return;
        // The holder's name, where the server shows it to this user.
        std::string outra = Primeiro(*sessao_,
                                     "select a.application_name from pg_locks l "
                                     "join pg_stat_activity a on a.pid = l.pid "
                                     "where l.locktype = 'advisory' and l.granted "
                                     "and l.database = (select oid from pg_database "
                                     "where datname = current_database()) "
                                     "and l.classid = $1::int and l.objid = $2::int",
                                     chave);
        outra = outra.rfind(kPrefixoAplicacao, 0) == 0
                    ? outra.substr(std::strlen(kPrefixoAplicacao))
                    : std::string();
        sessao_.reset();
        throw LinhaEmUso(Recusa(descricao, outra));
    }
    const std::filesystem::path banco = conexao->databaseFile();
    if (banco.empty())
        return;  // a memory database: nothing else can share it
    const std::filesystem::path caminho =
        banco.parent_path() / ("linha-" + std::to_string(id) + ".lock");
    arquivo_ = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    if (arquivo_ < 0)
        throw std::runtime_error("não foi possível abrir " + caminho.string() + ": " +
                                 std::strerror(errno));
    if (::flock(arquivo_, LOCK_EX | LOCK_NB) != 0) {
        std::ifstream dono(caminho);
        std::string outra;
        std::getline(dono, outra);
        ::close(arquivo_);
        arquivo_ = -1;
        throw LinhaEmUso(Recusa(descricao, outra));
    }
    // The holder's name for the station that will be refused.
    if (::ftruncate(arquivo_, 0) == 0) {
        const std::string nome = estacao + "\n";
        [[maybe_unused]] const ssize_t escritos = ::pwrite(arquivo_, nome.data(), nome.size(), 0);
    }
}

TravaLinha::~TravaLinha() {
    if (arquivo_ >= 0)
        ::close(arquivo_);  // the lock goes with the descriptor
    if (!sessao_)
        return;
    // Let go before the session closes: its server process ends after the client has gone, and
    // until then the line would still be held for a restart that takes it at once.
    try {
        Primeiro(*sessao_, "select pg_advisory_unlock($1::int, $2::int)::int",
                 {{db::ParamType::Integer, Value(kChaveLinhas)},
                  {db::ParamType::Integer, Value(static_cast<int64_t>(linha_))}});
    } catch (const std::exception&) {
        // A session the server ended has let the lock go with it.
    }
}

}  // namespace pa::station
