// The parameters a label layout's data query is given, and the filling of a template layout's
// ZPL once per result row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/value.h"

namespace pa::labels {

// Database types a parameter is declared with; the ordinals show in an error message.
enum class TFieldType : uint8_t { ftString = 1, ftInteger = 3, ftFloat = 6, ftDateTime = 11 };

struct TParametrosEtiqueta {
    std::string nome;  // compared without regard to letter case
    Value valor;       // Null or Empty binds a database null
    TFieldType tipoDados = TFieldType::ftString;
};

class TParametrosEtiquetaList {
  public:
    // Takes the item over; returns its index.
    int Add(std::unique_ptr<TParametrosEtiqueta> Value);
    int Add(std::string nome, TFieldType tipo, pa::Value valor);
    TParametrosEtiqueta* Get(int Index) const;
    // The first item of that name, letter case ignored; null when none.
    TParametrosEtiqueta* GetParam(const std::string& ParamName) const;
    int Count() const { return static_cast<int>(itens_.size()); }

    // Runs the template layout's data query (or `SqlFixo`) with these parameters and sends one
    // filled template per row to `Porta`, recording the layout's use each time. `Resolucao`
    // "1", "2" or "3" picks the 203, 300 or 600 dpi template; empty looks it up for the
    // workstation. Every failure is thrown with the operator's text.
    bool ImprimirEtiquetaZPL(const std::string& Porta, const std::string& SqlFixo,
                             const std::string& Resolucao, double IdLayout) const;

  private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> itens_;
};

// Writes one filled label to a port: nothing for a blank text; "TSPRN" prints it as a text job
// on the default printer; any other name is opened and gets the UTF-8 text and CR LF.
void EnviarParaPorta(const std::string& Texto, const std::string& Porta);

// A label failure whose text is shown to the operator as it is.
struct ErroEtiqueta : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The template with each result column's placeholders ("<<NAME>>", "<<UNICODE NAME>>") filled;
// a placeholder is looked for in the column name's own letter case and replaced in any. The
// values are outside text for the label's ZPL (ComporZpl): in a field's data they print as text.
struct ColunaEtiqueta {
    std::string nome;
    pa::Value valor;
};
std::string PreencherModelo(std::string modelo, const std::vector<ColunaEtiqueta>& colunas);

// The layout key as its shortest decimal text ("152").
std::string TextoChave(double chave);

}  // namespace pa::labels
