// The boxes of the demo ERP's pre-labels, on SQLite and PostgreSQL.
#include "tools/sim/pre_label_boxes.h"

#include <gtest/gtest.h>

#include "db/query.h"
#include "support/fresh_erp.h"

namespace pa::sim {
namespace {

std::vector<int64_t> PreLabels(const std::vector<BoxReading>& boxes) {
    std::vector<int64_t> ids;
    for (const BoxReading& b : boxes)
        ids.push_back(b.preLabel);
    return ids;
}

// A production record of a pre-label: a recorded box when it has an entry lot, an error record
// when not.
void Registrar(int64_t id, int64_t preLabel, bool comLote) {
    db::Query q(db::kDataBase,
                "INSERT INTO ornix_pcp.producao_automatica (id_producao_automatica, "
                "id_pre_etiqueta, id_lote_entrada) VALUES (:id, :pre, :lote)");
    q.param("id").setAsInteger(id);
    q.param("pre").setAsInteger(preLabel);
    if (comLote)
        q.param("lote").setAsInteger(id * 10);
    else
        q.param("lote").clear();
    q.execSQL();
}

using CaixasDasPreEtiquetas = test::ErpTest;

TEST_P(CaixasDasPreEtiquetas, UmaCaixaPorPreEtiquetaPendente) {
    const auto todas = BoxesFromPreLabels();
    EXPECT_EQ(PreLabels(todas), (std::vector<int64_t>{1234501, 1234502, 1234503, 1234504, 1234505,
                                                      2234501, 2234502}));
    ASSERT_EQ(todas.size(), 7u);
    EXPECT_EQ(todas[0], (BoxReading{123456, 1234501, 4, 18000}));
    EXPECT_EQ(todas[3], (BoxReading{200100, 1234504, 6, 10000}));
    EXPECT_EQ(todas[5], (BoxReading{300200, 2234501, 1, 15000}));

    EXPECT_EQ(PreLabels(BoxesFromPreLabels({2, true, 0})),
              (std::vector<int64_t>{2234501, 2234502}));
    EXPECT_EQ(BoxesFromPreLabels({2, true, 1250})[0], (BoxReading{300200, 2234501, 1, 16250}));
}

TEST_P(CaixasDasPreEtiquetas, CaixaJaGravadaSaiDasPendentes) {
    Registrar(1, 1234501, true);
    Registrar(2, 1234502, false);  // an error record: the box is still to be produced
    EXPECT_EQ(PreLabels(BoxesFromPreLabels({1, true, 0})),
              (std::vector<int64_t>{1234502, 1234503, 1234504, 1234505}));
    EXPECT_EQ(BoxesFromPreLabels({1, false, 0}).size(), 5u);
}

PA_BOTH_BACKENDS(CaixasDasPreEtiquetas);

}  // namespace
}  // namespace pa::sim
