/*
 * Rebuilds a recorded box's label record so it can be printed a second time. It reads the box's
 * single entry-lot row by its number and refuses a box that is missing, duplicated or cancelled.
 * It then copies that row's data over the station's model record. Finally it sets the second-copy
 * marks and switches off the record's check and stock steps. The model is taken by value, so the
 * caller's record is unchanged and only the returned copy carries the box's data.
 */
#include "labels/segunda_via.h"

#include "common/text_encoding.h"
#include "db/query.h"

namespace pa::labels {

using db::Query;

TEtiqueta SegundaVia(TEtiqueta e, const std::string& numeroCaixa, int idMotivo) {
    // The LEFT JOIN keeps the box's row even when its product has no row in produto;
    // codigo_produto then comes back Null. NVL turns a Null cancelado into 0, so only a non-zero
    // flag refuses the box.
    Query caixa(db::kDataBase,
                "SELECT le.id_lote_entrada, le.numero_caixa, le.data_producao, "
                "le.sequencial_produto, p.codigo_produto, le.peso, le.tipo_movimento, "
                "le.especie_movimento, le.id_parametro_lote, le.data_validade, le.quantidade, "
                "le.tipo_embalagem, le.tara_total, le.tara_embalagem, le.tara_caixa, "
                "le.id_tabela_pcp, le.id_item_tabela_pcp, le.id_idioma, le.data_impressa, "
                "le.data_abate, le.data_congelamento, le.sexo, le.codigo_sif, "
                "le.id_local_producao, le.id_linha_producao, le.id_ordem_venda, le.id_pallet, "
                "NVL(le.cancelado, 0) cancelado "
                "FROM ornix_pcp.lote_entrada le "
                "LEFT JOIN ornix_ven.produto p ON p.sequencial_produto = le.sequencial_produto "
                "WHERE le.numero_caixa = :numero_caixa");
    caixa.param("numero_caixa").setAsString(numeroCaixa);
    caixa.open();
    if (caixa.isEmpty())
        throw ErroSegundaVia("a caixa " + numeroCaixa + " não está gravada");
    // This is checked after isEmpty, so exactly one row remains past this point, and every
    // fieldByName below reads that row.
    if (caixa.recordCount() > 1)
        throw ErroSegundaVia("mais de uma caixa gravada tem o número " + numeroCaixa);
    if (caixa.fieldByName("cancelado").asInteger() != 0)
        throw ErroSegundaVia("a caixa " + numeroCaixa + " foi cancelada");

    auto campo = [&](const char* nome) { return caixa.fieldByName(nome); };
    // A Null date leaves the model's value in place instead of overwriting it. This differs from
    // dataAbate and dataCongelamento below, which are copied as raw values, Null included.
    auto data = [&](const char* nome, TDateTime& destino) {
        if (!campo(nome).isNull())
            destino = campo(nome).asDateTime();
    };
    e.idLoteEntrada = campo("id_lote_entrada").value();
    e.numeroCaixa = campo("numero_caixa").asString();
    data("data_producao", e.dataProducao);
    data("data_validade", e.dataValidade);
    data("data_impressa", e.dataImpressa);
    e.dataAbate = campo("data_abate").value();
    e.dataCongelamento = campo("data_congelamento").value();
    e.sequencialProduto = campo("sequencial_produto").asFloat();
    e.codigoProduto = campo("codigo_produto").asString();
    e.pesoLiquido = campo("peso").asFloat();
    e.tara = campo("tara_total").asFloat();
    // The gross weight is derived rather than read: a peso of 20.0 with a tara_total of 1.5 gives
    // 21.5.
    e.pesoBruto = e.pesoLiquido + e.tara;
    e.taraEmbalagem = campo("tara_embalagem").asFloat();
    e.taraCaixa = campo("tara_caixa").asFloat();
    e.qtdPC = static_cast<int32_t>(campo("quantidade").asInteger());
    e.tipoMovimento = campo("tipo_movimento").asFloat();
    e.especieMovimento = campo("especie_movimento").asString();
    e.idParametroLote = campo("id_parametro_lote").asFloat();
    e.tipoEmbalagem = campo("tipo_embalagem").value();
    e.idTabelaPcp = campo("id_tabela_pcp").value();
    e.idItemTabelaPcp = campo("id_item_tabela_pcp").value();
    e.idIdioma = campo("id_idioma").value();
    e.sexo = campo("sexo").value();
    e.codigoSif = campo("codigo_sif").asString();
    e.idLocalProducao = campo("id_local_producao").value();
    // A Null production line keeps the line the station's model already had.
    if (!campo("id_linha_producao").isNull())
        e.idLinhaProducao = campo("id_linha_producao").asFloat();
    e.idOrdemVenda = campo("id_ordem_venda").value();
    e.idPallet = campo("id_pallet").value();

    // From here the record is forced to a single label with no validation, no entry-lot or
    // production writes and no shelf or slaughter-lot updates, whatever the model held. The
    // previous reprocessing lot is cleared so nothing links to it.
    e.seta2ViaImpressa = true;
    e.reimpressao = 1;
    e.idMotivoSegundaVia = Value(idMotivo);
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.validaTesteira = false;
    e.validaPcPrdRastreabilidade = false;
    e.geraLoteEntrada = false;
    e.geraProducaoAutomatica = false;
    e.atualizaPrateleira = false;
    e.atualizaLoteAbate = 0;
    e.listaLoteAbate.reset();
    e.reprocessamento = 0;
    e.reclassificacao = 0;
    e.producao = 0;
    e.idLoteAnteriorRep = Value::null();
    return e;
}

}  // namespace pa::labels
