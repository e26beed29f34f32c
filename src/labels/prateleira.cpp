// The shelf step of a label run: the box recorded into the next free slot of its shelves.
#include "labels/prateleira.h"

#include "common/text_encoding.h"
#include "db/query.h"
#include "labels/gera_etiqueta.h"

namespace pa::labels {

using db::Query;

namespace {

// The shelves of a kind, as a condition on the shelf alias `p`.
std::string Prateleiras(const std::string& tipo, const std::string& p) {
    return tipo == "P" ? p + ".sequencial_produto = :produto" : p + ".sequencial_produto IS NULL";
}

// The slots of the kind's shelves: item `i` of shelf `p`.
std::string Vagas(const std::string& tipo, const std::string& i, const std::string& p) {
    return " FROM ornix_pcp.item_prateleira " + i + " JOIN ornix_pcp.prateleira " + p + " ON " + p +
           ".id_prateleira = " + i + ".id_prateleira WHERE " + Prateleiras(tipo, p);
}

// The box's key, found again by its number: exactly one box must carry it.
double LoteDaCaixa(const std::string& dataBaseName, const std::string& numeroCaixa) {
    Query q(dataBaseName,
            "SELECT id_lote_entrada FROM ornix_pcp.lote_entrada WHERE numero_caixa = "
            ":numero_caixa");
    q.param("numero_caixa").setAsString(numeroCaixa);
    q.open();
    if (q.recordCount() != 1)
        throw std::runtime_error("A caixa " + numeroCaixa + " não identifica um único lote de " +
                                 "entrada (" + std::to_string(q.recordCount()) + " encontrados).");
    return q.field(0).asFloat();
}

}  // namespace

std::optional<double> EscolherVaga(const std::string& dataBaseName,
                                   const std::string& tipoPrateleira, double produto) {
    const std::string& t = tipoPrateleira;
    if (t != "P" && t != "A")
        return std::nullopt;
    // One statement: the full test and the pick read the same shelves. Apart, another station
    // could fill the last slot of a shelf number in between, and a pick that continues the
    // sequence would find no slot while the other shelf numbers still have some.
    const std::string cheia = "EXISTS (SELECT 1" + Vagas(t, "i3", "p3") +
                              " AND i3.id_lote_entrada IS NOT NULL AND i3.id_item_prateleira = "
                              "(SELECT MAX(i4.id_item_prateleira)" +
                              Vagas(t, "i4", "p4") +
                              " AND p4.numero_prateleira = p3.numero_prateleira))";
    const std::string lacuna = "i.ordem = (SELECT MIN(i2.ordem)" + Vagas(t, "i2", "p2") +
                               " AND p2.numero_prateleira = p.numero_prateleira "
                               "AND i2.id_lote_entrada IS NULL)";
    const std::string seguinte = "i.ordem = (SELECT NVL(MAX(i2.ordem), 0) + 1" +
                                 Vagas(t, "i2", "p2") + " AND i2.id_lote_entrada IS NOT NULL)";
    Query q(dataBaseName, "SELECT i.id_item_prateleira" + Vagas(t, "i", "p") +
                              " AND i.id_lote_entrada IS NULL AND ((" + cheia + " AND " + lacuna +
                              ") OR (NOT " + cheia + " AND " + seguinte +
                              ")) ORDER BY p.corredor, p.numero_prateleira, i.id_item_prateleira");
    if (t == "P")
        q.param("produto").setAsFloat(produto);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asFloat();
}

bool OcuparVaga(const std::string& dataBaseName, double vaga, double loteEntrada) {
    Query q(dataBaseName,
            "UPDATE ornix_pcp.item_prateleira SET id_lote_entrada = :id_lote_entrada "
            "WHERE id_item_prateleira = :id_item_prateleira AND id_lote_entrada IS NULL");
    q.param("id_lote_entrada").setAsFloat(loteEntrada);
    q.param("id_item_prateleira").setAsFloat(vaga);
    return q.execSQL() == 1;
}

bool TGeraEtiquetaTesteira::AtualizarPrateleira() {
    try {
        const std::string tipo = etiqueta.tipoPrateleira;
        if (tipo == "P" || tipo == "A") {
            const double lote = LoteDaCaixa(dataBaseNameThread, etiqueta.numeroCaixa);
            // Another station may take the chosen slot first: then choose again.
            while (const auto vaga =
                       EscolherVaga(dataBaseNameThread, tipo, etiqueta.sequencialProduto)) {
                if (OcuparVaga(dataBaseNameThread, *vaga, lote))
                    break;
            }
        }
        return true;
    } catch (const std::exception& e) {
        DesfazerEtiqueta(std::string("01-") + e.what());
        return false;
    }
}

}  // namespace pa::labels
