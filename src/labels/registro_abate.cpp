/*
 * Sets the printed or second-copy flags on the slaughter records of a label's carcass. The records
 * are matched by the first four characters of the tag, the slaughter date and the company. Marcar
 * binds those values and returns the number of rows affected. A second copy runs its update and,
 * when that update touches no row, the printed update as well, both inside one transaction.
 */
#include "labels/registro_abate.h"

#include "db/query.h"
#include "db/transaction.h"

namespace pa::labels {

namespace {

// The records of one carcass.
constexpr const char* kCarcaca =
    " WHERE SUBSTR(CRACHA, 1, 4) = SUBSTR(:CRACHA, 1, 4) AND DATA_ABATE = :DATA_ABATE "
    "AND CODIGO_EMPRESA = :CODIGO_EMPRESA";

long long Marcar(const TEtiqueta& e, const std::string& dataBaseName, const std::string& sql) {
    db::Query q(dataBaseName, sql);
    q.param("CRACHA").setAsString(e.cracha);
    q.param("DATA_ABATE").setValue(db::ParamType::Date, e.dataAbate);
    q.param("CODIGO_EMPRESA").setValue(db::ParamType::Float, e.codigoEmpresa);
    return q.execSQL();
}

}  // namespace

void MarcarRegistroAbate(const TEtiqueta& etiqueta, const std::string& dataBaseName) {
    const std::string impresso =
        std::string("UPDATE ORNIX_PEC.REGISTRO_ABATE SET IMPRIMIU = 1") + kCarcaca;
    if (!etiqueta.seta2ViaImpressa) {
        // A first print is a single statement, so it runs without a transaction.
        Marcar(etiqueta, dataBaseName, impresso);
        return;
    }
    db::Transaction bloco(dataBaseName);
    const long long segundaVia =
        Marcar(etiqueta, dataBaseName,
               std::string("UPDATE ORNIX_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, "
                           "USUARIO_SEGUNDA_VIA = TRIM(USER)") +
                   kCarcaca + " AND NVL(IMPRIMIU, 0) = 1");
    // No row was printed yet, so the label counts as a first print.
    if (segundaVia == 0)
        Marcar(etiqueta, dataBaseName, impresso);
    bloco.commit();
}

}  // namespace pa::labels
