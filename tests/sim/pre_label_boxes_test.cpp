// The boxes of the demo ERP's pre-labels, on SQLite and PostgreSQL.
#include "tools/sim/pre_label_boxes.h"

#include <gtest/gtest.h>

#include "db/query.h"
#include "support/fresh_erp.h"

namespace pa::sim {
namespace {

// The demo's pre-labels of line 1 from `primeira` on: the first five, the twenty boxes of the
// lot-separating customers (1234506 to 1234520) and the two order 122 has already weighed.
std::vector<int64_t> Linha1DesDe(int64_t primeira) {
    std::vector<int64_t> ids;
    for (int64_t id = primeira; id <= 1234520; ++id)
        ids.push_back(id);
    ids.push_back(1234601);
    ids.push_back(1234602);
    return ids;
}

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

TEST_P(CaixasDasPreEtiquetas, OneBoxPerPendingPreLabel) {
    const auto todas = BoxesFromPreLabels();
    std::vector<int64_t> esperadas = Linha1DesDe(1234501);
    esperadas.insert(esperadas.end(), {2234501, 2234502});
    for (int64_t n = 3234501; n <= 3234512; ++n)
        esperadas.push_back(n);
    EXPECT_EQ(PreLabels(todas), esperadas);
    ASSERT_EQ(todas.size(), 36u);
    EXPECT_EQ(todas[0], (BoxReading{123456, 1234501, 4, 18000}));
    EXPECT_EQ(todas[3], (BoxReading{200100, 1234504, 6, 10000}));
    EXPECT_EQ(todas[5], (BoxReading{400100, 1234506, 4, 15000}));
    EXPECT_EQ(todas[9], (BoxReading{400200, 1234510, 4, 15000}));
    EXPECT_EQ(todas[22], (BoxReading{300200, 2234501, 1, 15000}));

    EXPECT_EQ(PreLabels(BoxesFromPreLabels({2, true, 0})),
              (std::vector<int64_t>{2234501, 2234502}));
    EXPECT_EQ(BoxesFromPreLabels({2, true, 1250})[0], (BoxReading{300200, 2234501, 1, 16250}));
}

TEST_P(CaixasDasPreEtiquetas, ARecordedBoxLeavesThePendingOnes) {
    Registrar(1, 1234501, true);
    Registrar(2, 1234502, false);  // an error record: the box is still to be produced
    EXPECT_EQ(PreLabels(BoxesFromPreLabels({1, true, 0})), Linha1DesDe(1234502));
    EXPECT_EQ(BoxesFromPreLabels({1, false, 0}).size(), 22u);
}

PA_BOTH_BACKENDS(CaixasDasPreEtiquetas);

}  // namespace
}  // namespace pa::sim
