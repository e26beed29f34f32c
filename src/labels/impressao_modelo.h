// A label printed with a template layout: the layout's data query given the run's parameters,
// one filled ZPL template per result row sent to the label's port.
#pragma once

#include <string>

#include "labels/aviso_operador.h"
#include "labels/etiqueta.h"
#include "labels/parametros_etiqueta.h"

namespace pa::labels {

class TImpressaoModelo {
  public:
    // `etiqueta` must outlive the object.
    TImpressaoModelo(const TEtiqueta& etiqueta, int quantidadeEtiquetasInternas,
                     std::string dataBaseName, AvisoOperador avisar);

    // Prints the label with the layout `chave`. True when printed; a failure is shown to the
    // operator and gives false.
    bool Imprimir(double chave);

  private:
    // The offered parameters that the layout's statement declares, then the additional ones.
    TParametrosEtiquetaList Parametros(const std::string& sqlLayout) const;

    const TEtiqueta& etiqueta_;
    int quantidadeEtiquetasInternas_;
    std::string dataBaseName_;
    AvisoOperador avisar_;
};

}  // namespace pa::labels
