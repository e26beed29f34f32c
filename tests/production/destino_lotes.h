// A demo ERP whose order 101 (product 123456) goes to a customer that separates lots.
#pragma once

#include <string>

#include "db/query.h"

namespace pa::production::test {

// Destination 30 separates lots of 100 kg, starts a new one after an hour's pause and takes two
// spread samples per lot; `ajustes` (an SQL SET list) changes it. Order 101's item goes to it
// through sales order 900 and takes boxes of 1 to 60 kg net.
inline void DestinoComLotes(const std::string& ajustes) {
    const auto executar = [](const std::string& sql) { db::Query(db::kDataBase, sql).execSQL(); };
    executar(
        "insert into ornix_pec.destino_abate (id_destino_abate, descricao, mercado_interno, "
        "tipo_destino, utiliza_separacao_lote, qtde_maxima_kg_lote, tempo_parada_lote, "
        "controle_lote_por_op, utiliza_coleta_lote, coleta_primeira_caixa_lote, "
        "coleta_ultima_caixa_lote, coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote) "
        "values (30, 'Cliente com lotes', 0, 'E', 1, 100, 0.0417, 0, 1, 0, 0, 1, 2)");
    if (!ajustes.empty())
        executar("update ornix_pec.destino_abate set " + ajustes + " where id_destino_abate = 30");
    executar(
        "insert into ornix_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate, "
        "data_emissao) values (900, 1, 30, trunc(sysdate))");
    executar(
        "update ornix_pcp.item_tabela_pcp set id_ordem_venda = 900, limite_minimo_peso = 1, "
        "limite_maximo_peso = 60 where id_item_tabela_pcp = 1011");
}

}  // namespace pa::production::test
