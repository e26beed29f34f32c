// Cuts a controller's bytes into its messages: a Torfresma connection's into reading records,
// each ending at the "g" of its weight, and an Aplipack controller's into its messages, wherever
// the connection's reads happen to cut the stream.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <optional>
#include <vector>

namespace pa::station {

// The longest record a connection keeps: what the production log's string_plc holds.
inline constexpr qsizetype kTamanhoMaximoRegistro = 200;
// How long bytes without their record-ending "g" wait for it.
inline constexpr std::chrono::milliseconds kEsperaRegistro{3000};

struct RegistroRecebido {
    QByteArray texto;       // at most kTamanhoMaximoRegistro bytes
    bool recusado = false;  // incomplete, or longer than kTamanhoMaximoRegistro
};

// A record is delivered once its "g" has come and nothing but blanks follows it. Bytes without a
// "g" that follow a record are either the next record (their own "g" comes) or the record's own
// tail, a record longer than the layout (the wait ends first). Bytes without a "g" and no record
// before them are an incomplete record when the wait ends; blanks alone are no record.
class EnquadramentoRegistros {
  public:
    // The records that `bytes` complete, in order.
    std::vector<RegistroRecebido> Receber(QByteArrayView bytes);
    // Bytes wait for their "g": the caller's kEsperaRegistro deadline runs.
    bool Aguardando() const { return !cauda_.isEmpty(); }
    // The wait is over (the deadline, or the controller closed the connection): the record the
    // waiting bytes make, if any. Nothing waits afterwards.
    std::optional<RegistroRecebido> Encerrar();

  private:
    void Acrescentar(QByteArrayView bytes);
    static RegistroRecebido Registro(const QByteArray& texto, bool excedeu);

    QByteArray retido_;  // a record whose "g" has come, while bytes without a "g" follow it
    QByteArray cauda_;   // the bytes after the last "g", at most kTamanhoMaximoRegistro
    // Bytes after the last "g" beyond kTamanhoMaximoRegistro were dropped, more than blanks among
    // them (a dropped "g" always is).
    bool excedeu_ = false;
};

// An Aplipack message has no end of its own in its layout. A controller that ends its messages
// with a line end (CR, LF or both) has them cut there, however its reads fall: two messages in
// one read are two, a message over two reads is one. Until a line end has come, each read is one
// message, as the controller sent it.
class MensagensAplipack {
  public:
    // The messages that `bytes` complete, in order, without their line ends and blanks around.
    std::vector<QByteArray> Receber(QByteArrayView bytes);

  private:
    QByteArray resto_;  // a message whose line end has not come yet
    bool porLinha_ = false;
};

}  // namespace pa::station
