/*
 * Prints a label through a template layout. Imprimir reads the layout's statement by its key.
 * Parametros keeps the offered parameters that are flagged for templates and declared by that
 * statement, then appends one text parameter per row of the label's additional-parameters query.
 * TParametrosEtiquetaList::ImprimirEtiquetaZPL then does the printing, and any std::exception is
 * shown to the operator and gives false.
 */
#include "labels/impressao_modelo.h"

#include <set>

#include "db/query.h"
#include "labels/parametros_oferecidos.h"

namespace pa::labels {

TImpressaoModelo::TImpressaoModelo(const TEtiqueta& etiqueta, int quantidadeEtiquetasInternas,
                                   std::string dataBaseName, AvisoOperador avisar)
    : etiqueta_(etiqueta),
      quantidadeEtiquetasInternas_(quantidadeEtiquetasInternas),
      dataBaseName_(std::move(dataBaseName)),
      avisar_(std::move(avisar)) {}

TParametrosEtiquetaList TImpressaoModelo::Parametros(const std::string& sqlLayout) const {
    const std::set<std::string> declarados = ParametrosDeclarados(sqlLayout);
    TParametrosEtiquetaList lista;
    for (const auto& p : ParametrosOferecidos(etiqueta_, quantidadeEtiquetasInternas_))
        if (p.modelo && declarados.count(p.nome))
            lista.Add(p.nome, p.tipo, p.valor());
    // The additional query may be null. Its rows are appended whether or not the statement
    // declares their names.
    if (db::Query* adicionais = etiqueta_.Q_ParametrosAdicionais) {
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            lista.Add(adicionais->fieldByName("parametro").asString(), TFieldType::ftString,
                      adicionais->fieldByName("valor").value());
    }
    return lista;
}

bool TImpressaoModelo::Imprimir(double chave) {
    try {
        db::Query layout(
            dataBaseName_,
            "SELECT SQL FROM ORNIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP");
        layout.param("ID_LAYOUT_EXP").setAsFloat(chave);
        layout.open();
        const TParametrosEtiquetaList lista =
            Parametros(layout.isEmpty() ? std::string() : layout.field(0).asString());
        lista.ImprimirEtiquetaZPL(etiqueta_.portaImpressora, etiqueta_.sqlFixaImpressao, "", chave);
        return true;
    } catch (const std::exception& e) {
        avisar_(e.what(), 20, true);
        return false;
    }
}

}  // namespace pa::labels
