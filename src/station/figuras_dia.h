// The day's figures of a line: boxes recorded and their kilograms, boxes refused by error code,
// the rate of the last minutes and the last box, read from the production records that the grid
// shows, incrementally by key.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "db/query.h"

namespace pa::station {

struct RecusasCodigo {
    std::string codigo;  // "ERROR_NNNN"
    long caixas = 0;
    bool operator==(const RecusasCodigo&) const = default;
};

struct FigurasDia {
    double linha = 0;  // 0: every line
    TDateTime dia = 0;
    long caixasGravadas = 0;  // records whose entry lot is in stock
    double quilos = 0;        // those entry lots' net weight
    long caixasRecusadas = 0;
    std::vector<RecusasCodigo> recusasPorCodigo;  // most refusals first, then by code
    double caixasPorMinuto = 0;                   // boxes recorded in the last kJanelaRitmo
    std::optional<TDateTime> ultimaCaixa;         // the newest box recorded or refused
    bool operator==(const FigurasDia&) const = default;
};

// The rate's window, in minutes, and how many codes the figures list.
inline constexpr int kMinutosRitmo = 10;
inline constexpr size_t kCodigosListados = 5;

// Reads the figures of one line (0: every line) and production day on "Data_Base". Each
// Atualizar reads only the records after the newest one already read, so that its cost stays
// flat over the day; a new reader (a restarted station) starts from the day's first record.
class LeituraFigurasDia {
  public:
    LeituraFigurasDia(double linha, TDateTime dia);

    // Adds the records written since the last call. Throws pa::db::DatabaseError.
    void Atualizar();
    // The figures as read so far; the rate counts the boxes recorded in the kMinutosRitmo
    // minutes up to `agora` (the server's clock).
    FigurasDia Figuras(TDateTime agora) const;

  private:
    double linha_;
    TDateTime dia_;
    pa::db::Query q_;
    double ultimoId_ = 0;
    long caixasGravadas_ = 0;
    double quilos_ = 0;
    std::map<std::string, long> recusas_;
    std::deque<TDateTime> gravadasRecentes_;  // times of the newest recorded boxes, oldest first
    std::optional<TDateTime> ultimaCaixa_;
};

// The refusal code a production record's message starts with ("ERROR_" and four digits, blanks
// before it allowed); nullopt for any other message.
std::optional<std::string> CodigoRecusa(const std::string& mensagem);

// Renderings for a person (one figure a line, Portuguese, decimal comma) and for programs (JSON,
// ISO dates, decimal point).
std::string TextoFiguras(const FigurasDia& f);
std::string JsonFiguras(const FigurasDia& f);

}  // namespace pa::station
