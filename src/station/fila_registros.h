// The controller records a line has received and the reading thread has not yet taken, with the
// rules of their taking: connections in turn, each with a bounded number of records waiting; a
// record equal to the one taken last taken once, unless it comes to have that record's replies
// again; no record taken while a reply to the one before is still being written.
#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/mutex.h"

namespace pa::station {

// One record as a controller sent it.
struct RegistroControlador {
    uint64_t conexao = 0;   // FilaRegistros::NovaConexao's number of the connection it came on
    QByteArray bytes;       // the controller's 8-bit text
    bool recusado = false;  // the link refused it: incomplete, or longer than a record may be
};

// What the reading thread takes.
struct RegistroTomado {
    RegistroControlador registro;
    std::string texto;          // the bytes as text (DeviceTextToUtf8), trimmed
    std::string controleValor;  // vControleValor before this record: the one taken last
    // Not empty: the record is the one taken last, sent again on another connection or after its
    // replies could not all be written, and its turn had ended. These are that turn's replies, to
    // be given again to this record's connection in place of a second recording.
    std::vector<std::string> respostas;
};

class FilaRegistros : public std::enable_shared_from_this<FilaRegistros> {
  public:
    // How many records one connection may have waiting: its socket is read no further until one
    // of them is taken (TCP then holds the controller's writes).
    static constexpr size_t kRegistrosPorConexao = 4;

    // A number for a new connection, never given before in the queue's life: a reply addressed to
    // a connection that has gone never reaches a later one.
    uint64_t NovaConexao() PA_EXCLUDES(lock_);

    // A record received, at the end of its connection's line; wakes the reading thread.
    void Acrescentar(RegistroControlador registro) PA_EXCLUDES(lock_);
    // Fewer than kRegistrosPorConexao records of `conexao` wait.
    bool TemEspaco(uint64_t conexao) const PA_EXCLUDES(lock_);
    // The connections that have records waiting.
    std::vector<uint64_t> ConexoesAguardando() const PA_EXCLUDES(lock_);
    // How many records wait, of every connection.
    size_t Aguardando() const PA_EXCLUDES(lock_);

    // The next record: the oldest waiting one of the next connection in turn after the one served
    // last (a flood from one connection delays another's next record by one record at most), that
    // is neither blanks alone nor equal to the record taken last (vControleValor), which it
    // becomes. Equal to it, it is taken again only to be
    // given that record's replies (RegistroTomado::respostas), or as a new box when that record's
    // turn never ended (a stop, a failure: nothing was recorded). Waits for a record, and while a
    // reply is still being written; nothing once `parada` is true (Acordar wakes the wait).
    std::optional<RegistroTomado> Tomar(const std::atomic<bool>& parada) PA_EXCLUDES(lock_);
    // The turn of the record taken last has ended, recorded and answered with `respostas`.
    void Concluir(std::vector<std::string> respostas) PA_EXCLUDES(lock_);

    // A reply is about to be written: Tomar waits until Escrita has been called on what this
    // returns, or until it is destroyed (the reply never went out). The queue must be owned by a
    // std::shared_ptr.
    class Resposta;
    std::shared_ptr<Resposta> Responder(uint64_t conexao) PA_EXCLUDES(lock_);

    // Wakes the reading thread so that it looks at its stop flag again.
    void Acordar() PA_EXCLUDES(lock_);

  private:
    void Escrita(uint64_t conexao, bool enviada) PA_EXCLUDES(lock_);

    mutable Mutex lock_;
    CondVar mudou_;
    // The next waiting record of the connection in turn; one must be waiting.
    RegistroControlador Proximo() PA_REQUIRES(lock_);

    // What waits, by connection, in order of arrival.
    std::map<uint64_t, std::deque<RegistroControlador>> registros_ PA_GUARDED_BY(lock_);
    uint64_t servida_ PA_GUARDED_BY(lock_) = 0;  // the connection served last
    // The record taken last (vControleValor) and what became of it.
    std::string controleValor_ PA_GUARDED_BY(lock_);
    uint64_t conexaoControle_ PA_GUARDED_BY(lock_) = 0;  // where its replies went last
    bool concluido_ PA_GUARDED_BY(lock_) = false;        // its turn ended
    std::vector<std::string> respostas_ PA_GUARDED_BY(lock_);
    bool respostaPerdida_ PA_GUARDED_BY(lock_) = false;  // one could not be written
    int respostasPendentes_ PA_GUARDED_BY(lock_) = 0;
    uint64_t ultimaConexao_ PA_GUARDED_BY(lock_) = 0;
};

// A reply on its way to its connection's socket.
class FilaRegistros::Resposta {
  public:
    Resposta(std::shared_ptr<FilaRegistros> fila, uint64_t conexao)
        : fila_(std::move(fila)), conexao_(conexao) {}
    ~Resposta();
    Resposta(const Resposta&) = delete;
    Resposta& operator=(const Resposta&) = delete;

    // The reply went out (`enviada`) or was dropped; called once at most.
    void Escrita(bool enviada);

  private:
    const std::shared_ptr<FilaRegistros> fila_;
    const uint64_t conexao_;
    bool escrita_ = false;
};

}  // namespace pa::station
