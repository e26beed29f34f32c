/*
 * Reads the pre-labels, joined with their products, from the ERP database in pre-label order, and
 * turns each row into a BoxReading.
 */
#include "tools/sim/pre_label_boxes.h"

#include <cmath>

#include "db/query.h"

namespace pa::sim {

std::vector<BoxReading> BoxesFromPreLabels(const PreLabelFilter& filter) {
    pa::db::Query q(pa::db::kDataBase);
    q.addLine("SELECT pe.id_pre_etiqueta, p.codigo_produto, NVL(pe.quantidade, 0) quantidade,");
    q.addLine("       NVL(pe.peso_liquido, 0) peso_liquido");
    q.addLine("  FROM ornix_pcp.pre_etiqueta pe");
    q.addLine("  JOIN ornix_ven.produto p ON p.sequencial_produto = pe.sequencial_produto");
    q.addLine(" WHERE (:id_linha_producao = 0 OR pe.id_linha_producao = :id_linha_producao)");
    q.addLine("   AND (:somente_pendentes = 0 OR NOT EXISTS (");
    q.addLine("        SELECT 1 FROM ornix_pcp.producao_automatica pa");
    q.addLine("         WHERE pa.id_pre_etiqueta = pe.id_pre_etiqueta");
    q.addLine("           AND pa.id_lote_entrada IS NOT NULL))");
    q.addLine(" ORDER BY pe.id_pre_etiqueta");
    q.param("id_linha_producao").setAsInteger(filter.line);
    q.param("somente_pendentes").setAsInteger(filter.pendingOnly ? 1 : 0);
    q.open();
    std::vector<BoxReading> boxes;
    for (q.first(); !q.eof(); q.next()) {
        BoxReading box;
        box.preLabel = q.fieldByName("id_pre_etiqueta").asInteger();
        box.productCode = q.fieldByName("codigo_produto").asInteger();
        box.pieces = static_cast<int>(q.fieldByName("quantidade").asInteger());
        // The net weight is in kilograms and is rounded to whole grams before the tare is added;
        // e.g. 18.0004 kg with a tare of 250 g gives 18250.
        box.grams =
            std::llround(q.fieldByName("peso_liquido").asFloat() * 1000.0) + filter.tareGrams;
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace pa::sim
