/*
 * Builds the table of parameters a label run offers to its layouts' data queries. Each entry holds
 * a name, a database type, flags for template and export layouts, and a function that reads the
 * value only when called. Most values come from the label `e`, which is captured by reference. A
 * few come from the database or the session: the station's balance parameter, the connected
 * company and a production line's company. Some names appear twice with opposite flags, so that
 * template and export layouts get different values under the same name. ParametrosDeclarados gives
 * a statement's parameter names in upper case, as the table's names are written.
 */
#include "labels/parametros_oferecidos.h"

#include "common/text_encoding.h"
#include "db/query.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {
namespace {

// Weights are narrowed from long double to double, because the Value is built from a double.
Value Numero(long double v) {
    return Value(static_cast<double>(v));
}
Value Data(TDateTime t) {
    return Value::dateTime(t);
}

}  // namespace

std::vector<ParametroOferecido> ParametrosOferecidos(const TEtiqueta& e,
                                                     int quantidadeEtiquetasInternas) {
    // With no production line (id 0) this gives the label's company. Otherwise it gives the line's
    // CODIGO_EMPRESA. Only the export variant falls back to the label's company when that lookup
    // is null or empty. The lambda holds `e` by reference, so the copies made with [=] below still
    // depend on `e`.
    auto empresaDaLinha = [&e](bool exportacao) {
        if (e.idLinhaProducao == 0)
            return e.codigoEmpresa;
        Value v = BuscarCampo("ORNIX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO",
                              Value(static_cast<double>(e.idLinhaProducao)));
        return exportacao && v.isNullOrEmpty() ? e.codigoEmpresa : v;
    };
    using T = TFieldType;
    // The pairs sharing a name never overlap in their flags. DATA_VALIDADE carries the full
    // date-time for templates and the date alone for exports. EMPRESA for templates appears here
    // only for non-internal labels; internal labels add their own EMPRESA below. Either way,
    // templates get exactly one EMPRESA.
    std::vector<ParametroOferecido> p = {
        {"ID_LOTE_ENTRADA", T::ftFloat, true, true, [&] { return e.idLoteEntrada; }},
        {"NUMERO_CAIXA", T::ftString, true, true, [&] { return Value(e.numeroCaixa); }},
        {"ID_IDIOMA", T::ftFloat, true, true, [&] { return e.idIdioma; }},
        {"MAQUINA", T::ftString, true, true,
         [] {
             // The station name is upper-cased and compared with UPPER(ESTACAO), so letter case on
             // either side does not matter.
             return BuscarCampo("ORNIX_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA",
                                "UPPER(ESTACAO)", Value(UpperCase(NomeTerminal())));
         }},
        {"DATA_IMPRESSA", T::ftDateTime, true, true, [&] { return Data(e.dataImpressa); }},
        {"DATA_PRODUCAO", T::ftDateTime, true, true, [&] { return Data(e.dataProducao); }},
        {"DATA", T::ftDateTime, true, false, [&] { return Data(e.dataProducao); }},
        {"PESO", T::ftFloat, true, true, [&] { return Numero(e.pesoLiquido); }},
        {"NUMERO_LOTE", T::ftFloat, true, true, [&] { return Value(e.numeroLote); }},
        {"DATA_VALIDADE", T::ftDateTime, true, false, [&] { return Data(e.dataValidade); }},
        {"DATA_VALIDADE", T::ftDateTime, false, true, [&] { return Data(DateOf(e.dataValidade)); }},
        {"QUANTIDADE", T::ftFloat, true, true, [&] { return Value(e.qtdPC); }},
        {"CODIGO_PRODUTO", T::ftString, true, true, [&] { return Value(e.codigoProduto); }},
        {"TARA_CAIXA", T::ftFloat, true, true, [&] { return Numero(e.taraCaixa); }},
        {"TARA_EMBALAGEM", T::ftFloat, true, true, [&] { return Numero(e.taraEmbalagem); }},
        {"PESO_BRUTO", T::ftFloat, true, true, [&] { return Numero(e.pesoBruto); }},
        {"PESO_LIQUIDO", T::ftFloat, true, true, [&] { return Numero(e.pesoLiquido); }},
        {"SEQUENCIAL_PRODUTO", T::ftFloat, true, true, [&] { return Value(e.sequencialProduto); }},
        {"CODIGO_EMPRESA", T::ftFloat, true, false, [=] { return empresaDaLinha(false); }},
        {"CODIGO_EMPRESA", T::ftFloat, false, true, [=] { return empresaDaLinha(true); }},
        {"EMPRESA", T::ftFloat, !e.etiquetaInterna, false, [=] { return empresaDaLinha(false); }},
        {"EMPRESA", T::ftFloat, false, true, [=] { return empresaDaLinha(true); }},
        {"CLIENTE", T::ftFloat, true, true, [&] { return e.codigoCliente; }},
        {"CODIGO_FABRICA", T::ftString, true, true, [&] { return Value(e.codigoFabricaCodBar); }},
        {"PRODUTO_SIMILAR", T::ftString, true, true, [&] { return e.codigoProdutoSimilar; }},
        {"SEQUENCIAL_PRODUTO_SIMILAR", T::ftFloat, true, true,
         [&] { return e.sequencialProdutoSimilar; }},
        {"ID_CARCACA_PESAGEM", T::ftFloat, true, true, [&] { return e.idCarcacaPesagem; }},
        {"CRACHA", T::ftString, true, true, [&] { return Value(e.cracha); }},
        {"DATA_ABATE", T::ftDateTime, true, true, [&] { return e.dataAbate; }},
        {"EMPRESA_CONECTADA", T::ftFloat, true, true, [] { return EmpresaAtual(); }},
        {"ID_PALLET", T::ftFloat, true, true, [&] { return e.idPallet; }},
        {"ID_GANCHEIRA", T::ftFloat, true, true, [&] { return e.idGancheira; }},
        {"BANDA", T::ftInteger, true, true, [&] { return Value(e.banda); }},
        {"RASTREABILIDADE", T::ftString, true, false, [&] { return Value(e.rastreabilidade); }},
        {"ID_TABELA_PCP", T::ftFloat, true, false, [&] { return e.idTabelaPcp; }},
        {"ID_ITEM_TABELA_PCP", T::ftFloat, true, false, [&] { return e.idItemTabelaPcp; }},
    };
    // The internal-label entries are appended after the rest and are offered only to template
    // layouts.
    if (e.etiquetaInterna) {
        // The count is taken when the table is built, not when a value is asked for. REPRESENTANTE
        // and QUANTIDADE_ETIQUETAS both carry it.
        const Value internas(quantidadeEtiquetasInternas);
        p.push_back({"REPRESENTANTE", T::ftInteger, true, false, [=] { return internas; }});
        p.push_back({"QUANTIDADE_ETIQUETAS", T::ftInteger, true, false, [=] { return internas; }});
        // For internal labels, EMPRESA holds the product code, as a string.
        p.push_back({"EMPRESA", T::ftString, true, false, [&] { return Value(e.codigoProduto); }});
        p.push_back({"CODIGO_BARRA", T::ftString, true, false,
                     [&] { return Value(e.codigoBarrasEtiquetaInterna); }});
    }
    return p;
}

std::set<std::string> ParametrosDeclarados(const std::string& sql) {
    std::set<std::string> nomes;
    // The statement is only parsed for its parameter names against kDataBase. A name used several
    // times appears once in the set.
    for (const auto& nome : db::Query(db::kDataBase, sql).paramNames())
        nomes.insert(UpperCase(nome));
    return nomes;
}

}  // namespace pa::labels
