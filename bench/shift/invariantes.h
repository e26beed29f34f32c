// What must hold in the ERP after a shift, whatever happened during it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/sim/torfresma_simulator.h"

// The ERP's last keys before the shift: the rows of the shift come after them.
struct MarcoAntes {
    int64_t producao = 0, lote = 0;
};
MarcoAntes LerMarco();  // on "Data_Base"

// A record the controller sent and the station's reply to it (empty: none).
struct RegistroRespondido {
    std::string registro, resposta;
    // The station closed the connection before any reply to it (a restart): the record may have
    // been written after the station had already let the connection go.
    bool perdido = false;
};

// Each record sent (`trocas`, in order) with its reply, taken in order from every byte the station
// sent (`recebido`): one reply per record not `perdido`, and after a "200" the "400: ERROR_9992" of
// a label that failed belongs to the same box. A reply window of the controller cannot tell: a late
// second reply of one box would land in the next box's window.
std::vector<RegistroRespondido> AtribuirRespostas(
    const std::vector<pa::sim::TorfresmaExchange>& trocas, const std::string& recebido);

// Checks, on "Data_Base", that every record sent (malformed ones aside) has exactly one
// producao_automatica row besides at most one ERROR_9992 row of a box with an entry lot (at most
// one row for a record `perdido`); that the entry lots equal the "Gerado Lote Entrada" rows; that
// no pre-label has two entry lots; that every "200" reply has its entry lot on disk; and that no
// entry lot lacks its production row. Returns one text per failure, with examples.
std::vector<std::string> ConferirInvariantes(const std::vector<RegistroRespondido>& enviados,
                                             const std::set<std::string>& malformados,
                                             const MarcoAntes& antes);

// Stations of one line each sent every record: no record is answered "200" by two of them (each
// box is recorded once, the others answer that it is already used). `porEstacao`: each station's
// records with their replies. Returns one text per failure, with examples.
std::vector<std::string> ConferirMesmaLinha(
    const std::vector<std::vector<RegistroRespondido>>& porEstacao);
