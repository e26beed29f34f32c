/*
 * Queues the records that controller connections deliver, keeping each connection's records in
 * arrival order, and hands them to one taker under a single lock. Connections are served in turn,
 * and no record is taken while a reply is still being written. After Tomar, the caller records the
 * box and calls Concluir with its replies. Each Resposta from Responder must then report its
 * write, by Escrita or by its destruction, before the next record can be taken. A repeated record
 * of a box already concluded either gets the stored replies back or is dropped; it is never taken
 * as a new box.
 */
#include "station/fila_registros.h"

#include <utility>

#include "common/text_encoding.h"

namespace pa::station {

// Ids start at 1 and increase under the lock.
uint64_t FilaRegistros::NovaConexao() {
    MutexLock g(lock_);
    return ++ultimaConexao_;
}

void FilaRegistros::Acrescentar(RegistroControlador registro) {
    {
        MutexLock g(lock_);
        const uint64_t conexao = registro.conexao;
        registros_[conexao].push_back(std::move(registro));
    }
    mudou_.NotifyAll();
}

bool FilaRegistros::TemEspaco(uint64_t conexao) const {
    MutexLock g(lock_);
    const auto c = registros_.find(conexao);
    // A connection with nothing queued has room.
    return c == registros_.end() || c->second.size() < kRegistrosPorConexao;
}

std::vector<uint64_t> FilaRegistros::ConexoesAguardando() const {
    MutexLock g(lock_);
    std::vector<uint64_t> conexoes;
    for (const auto& [conexao, registros] : registros_)
        conexoes.push_back(conexao);
    return conexoes;
}

size_t FilaRegistros::Aguardando() const {
    MutexLock g(lock_);
    size_t n = 0;
    for (const auto& [conexao, registros] : registros_)
        n += registros.size();
    return n;
}

// The caller must hold the lock and registros_ must not be empty. upper_bound picks the connection
// after the last one served and wraps to the lowest: with connections 2, 5 and 9 and servida_ at
// 5, it takes 9 and then 2. An emptied connection is erased, so registros_ holds only connections
// that have records waiting.
RegistroControlador FilaRegistros::Proximo() {
    auto c = registros_.upper_bound(servida_);
    if (c == registros_.end())
        c = registros_.begin();
    servida_ = c->first;
    RegistroControlador registro = std::move(c->second.front());
    c->second.pop_front();
    if (c->second.empty())
        registros_.erase(c);
    return registro;
}

std::optional<RegistroTomado> FilaRegistros::Tomar(const std::atomic<bool>& parada) {
    MutexLock g(lock_);
    for (;;) {
        mudou_.Wait(g, [&]() PA_REQUIRES(lock_) {
            return parada.load() || (respostasPendentes_ == 0 && !registros_.empty());
        });
        if (parada.load())
            return std::nullopt;
        RegistroControlador registro = Proximo();
        std::string texto = Trim(DeviceTextToUtf8(registro.bytes.toStdString()));
        if (texto.empty())
            continue;  // blanks alone are no record
        if (texto == controleValor_ && concluido_) {
            // A controller that never had the replies of a box already recorded sends it again:
            // it has them again, and the box is not recorded twice.
            if (!respostas_.empty() && (registro.conexao != conexaoControle_ || respostaPerdida_)) {
                conexaoControle_ = registro.conexao;
                respostaPerdida_ = false;
                return RegistroTomado{std::move(registro), texto, controleValor_, respostas_};
            }
            continue;  // taken once
        }
        conexaoControle_ = registro.conexao;
        concluido_ = false;
        respostas_.clear();
        respostaPerdida_ = false;
        // std::exchange gives the returned record the previous control text and makes this text
        // the new one to compare repeats against.
        RegistroTomado tomado{std::move(registro), texto, std::exchange(controleValor_, texto), {}};
        return tomado;
    }
}

void FilaRegistros::Concluir(std::vector<std::string> respostas) {
    MutexLock g(lock_);
    concluido_ = true;
    respostas_ = std::move(respostas);
}

// The pending count rises before the Resposta exists, so Tomar holds off until it is written or
// destroyed. shared_from_this requires the queue to be owned by a shared_ptr, and the Resposta
// keeps it alive.
std::shared_ptr<FilaRegistros::Resposta> FilaRegistros::Responder(uint64_t conexao) {
    {
        MutexLock g(lock_);
        ++respostasPendentes_;
    }
    return std::make_shared<Resposta>(shared_from_this(), conexao);
}

void FilaRegistros::Escrita(uint64_t conexao, bool enviada) {
    {
        MutexLock g(lock_);
        --respostasPendentes_;
        // A lost reply on the controlling connection lets that same connection's repeat receive
        // the replies again.
        if (!enviada && conexao == conexaoControle_)
            respostaPerdida_ = true;
    }
    mudou_.NotifyAll();
}

void FilaRegistros::Acordar() {
    // Taking the lock orders the caller's flag change before the waiter's next look at it.
    { MutexLock g(lock_); }
    mudou_.NotifyAll();
}

// A Resposta destroyed without a write counts as unsent. escrita_ makes sure the pending count
// drops only once.
FilaRegistros::Resposta::~Resposta() {
    Escrita(false);
}

void FilaRegistros::Resposta::Escrita(bool enviada) {
    if (std::exchange(escrita_, true))
        return;
    fila_->Escrita(conexao_, enviada);
}

}  // namespace pa::station
