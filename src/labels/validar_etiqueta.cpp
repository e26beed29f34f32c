// The check step of a label run: the label against its order, product, stock parameters and
// raw-material traceability; the first failing check is the operator's message.
#include <cmath>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "db/query.h"
#include "labels/gera_etiqueta.h"
#include "labels/parametros_etiqueta.h"
#include "labels/rastreio_origem.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

using db::ParamType;
using db::Query;

namespace {

// The deboning weighings of the item's order on deboning lines whose product is (`naoE` "") or
// is not (`naoE` "NOT ") a raw material of the product's group.
std::string PesagensDesossa(const std::string& naoE) {
    // The raw string is split so naoE sits just before IN; "NOT " keeps its trailing blank so the
    // SQL reads NOT IN.
    return R"(
  (SELECT COUNT(*)
     FROM ornix_pec.pesagem_desossa PD
     JOIN ornix_pcp.ordem_producao OP ON OP.id_ordem_producao = PD.id_ordem_producao
     JOIN ornix_pcp.linha_producao LD ON LD.id_linha_producao = OP.id_linha_producao
    WHERE OP.id_tabela_pcp = I.id_tabela_pcp AND LD.tipo_processo = 'D'
      AND PD.sequencial_produto )" +
           naoE + R"(IN (SELECT GM.sequencial_produto
                                  FROM ornix_pcp.grupo_materia_prima GM
                                 WHERE GM.id_grupo = P.id_grupo)))";
}

// The item's classified carcasses of the slaughter on its order's programmed date, for the
// slaughter destinations (alias DA) that `destinos` joins, with the further `condicao`.
std::string Carcacas(const std::string& destinos, const std::string& condicao) {
    // I, P and T are not bound here; they come from PecasRestantes' outer query. destinos must
    // bring in the alias DA, and condicao is appended after the classification clause, so it must
    // be empty or start with AND.
    return R"(
  (SELECT COUNT(*)
     FROM ornix_pec.carcaca_pesagem CP
     JOIN ornix_pec.registro_abate RA ON RA.id_registro_abate = CP.id_registro_abate
     JOIN ornix_pec.lote_abate LA ON LA.id_lote_abate = RA.id_lote_abate
     JOIN ornix_pec.ordem_compra_gado OC ON OC.id_ordem_compra_gado = LA.id_ordem_compra_gado
     JOIN ornix_pcp.linha_producao LM ON LM.id_linha_producao = T.id_linha_producao
     )" + destinos +
           R"(
    WHERE LA.data_abate = T.data_programacao AND LA.codigo_empresa = T.codigo_empresa
      AND LM.tipo_processo = 'M' AND CP.id_item_tabela_pcp = I.id_item_tabela_pcp
      AND ((DA.modelo_rastreabilidade = 'N' AND CP.resultado_classificacao IN ('EX', 'NR'))
        OR (DA.modelo_rastreabilidade IN ('S', 'B') AND CP.resultado_classificacao = 'EX')))" +
           condicao + ")";
}

// The pieces an order item may still put in boxes: the heads that entered its order times the
// item's traceability factor, less the pieces already boxed of its product, of its group's other
// products and of the products its family composition names. Null for an item without a factor.
// It is not the cycle's text (kSqlValidarEtiqueta, production/dados_item.cpp), which refuses the
// box with ERROR_0017 before anything is recorded, and the two are kept apart on purpose: this is
// the label run's own check (validaPcPrdRastreabilidade), met by every caller of the run, and it
// counts the raw material as the label run does: every deboning weighing of the order as one,
// whatever its product, and the carcasses of the slaughter lots of the programmed date on an order
// of a slaughter line, the second destination term under the same classification rule. Merging
// them would change which boxes one of the two refuses.
const std::string& PecasRestantes() {
    // Built once, on first use, and shared by every later call. The result is ROUND(factor × (both
    // weighing counts + carcasses through the order's destination + carcasses of domestic 'D'
    // destinations when the item has no order) − (this product's boxed pieces + the group's other
    // products + the largest family product total + pieces of products in the group's
    // composition), 2). With factor 2, 10 weighings, no carcasses and 5 pieces boxed, that gives
    // 15.
    static const std::string sql =
        "SELECT ROUND(I.FATOR_RASTREABILIDADE_DESOSSA * (" + PesagensDesossa("") + " +" +
        PesagensDesossa("NOT ") + " +" +
        Carcacas(
            "JOIN ornix_ven.ordem_venda OV ON OV.id_ordem_venda = I.id_ordem_venda\n"
            "     JOIN ornix_pec.destino_abate DA ON DA.id_destino_abate = "
            "OV.id_destino_abate",
            "") +
        " +" +
        Carcacas("CROSS JOIN ornix_pec.destino_abate DA",
                 " AND I.id_ordem_venda IS NULL AND DA.mercado_interno = 1 "
                 "AND DA.tipo_destino = 'D'") +
        R"(
  ) - (
  (SELECT NVL(SUM(L.quantidade), 0)
     FROM ornix_pcp.lote_entrada L
    WHERE L.id_tabela_pcp = I.id_tabela_pcp AND L.sequencial_produto = P.sequencial_produto)
  + ROUND(I.FATOR_RASTREABILIDADE_DESOSSA *
    (SELECT NVL(SUM(CASE WHEN NVL(II.FATOR_RASTREABILIDADE_DESOSSA, 1) = 0 THEN L.quantidade
                         ELSE L.quantidade / NVL(II.FATOR_RASTREABILIDADE_DESOSSA, 1)
                    END), 0)
       FROM ornix_pcp.lote_entrada L
       JOIN ornix_ven.produto PL ON PL.sequencial_produto = L.sequencial_produto
       JOIN ornix_pcp.item_tabela_pcp II ON II.id_tabela_pcp = L.id_tabela_pcp
                                        AND II.sequencial_produto = L.sequencial_produto
                                        AND II.id_item_tabela_pcp = L.id_item_tabela_pcp
      WHERE L.id_tabela_pcp = I.id_tabela_pcp AND PL.id_grupo = P.id_grupo
        AND L.sequencial_produto <> P.sequencial_produto), 2)
  + NVL((SELECT SUM(L.quantidade)
           FROM ornix_pcp.lote_entrada L
           JOIN ornix_ven.produto PL ON PL.sequencial_produto = L.sequencial_produto
          WHERE L.id_tabela_pcp = I.id_tabela_pcp
            AND PL.id_grupo IN (SELECT FC.id_grupo
                                  FROM ornix_pcp.familia_composicao_produto FC
                                 WHERE FC.sequencial_produto = P.sequencial_produto)
          GROUP BY L.sequencial_produto
          ORDER BY 1 DESC
          FETCH FIRST 1 ROWS ONLY), 0)
  + (SELECT NVL(SUM(L.quantidade), 0)
       FROM ornix_pcp.lote_entrada L
      WHERE L.id_tabela_pcp = I.id_tabela_pcp
        AND L.sequencial_produto IN (SELECT FC.sequencial_produto
                                       FROM ornix_pcp.familia_composicao_produto FC
                                      WHERE FC.id_grupo = P.id_grupo))
  ), 2) QUANTIDADE_PC_RESTANTE
  FROM ornix_pcp.item_tabela_pcp I
  JOIN ornix_ven.produto P ON P.sequencial_produto = I.sequencial_produto
  JOIN ornix_pcp.tabela_pcp T ON T.id_tabela_pcp = I.id_tabela_pcp
 WHERE I.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP AND P.codigo_produto = :CODIGO_PRODUTO)";
    // Every call returns this same string. Another product of the group subtracts its pieces
    // divided by its own factor, then multiplied by this item's factor: with factor 2, 8 pieces at
    // factor 4 take off 4. A Null factor counts as 1, and a factor of 0 takes the pieces as they
    // are.
    return sql;
}

// A weight in kilograms at the ERP's precision: whole grams.
long long Gramas(long double kg) {
    // Rounds to the nearest gram: 1.2346 kg gives 1235. Callers compare and subtract weights in
    // grams, so differences below a gram between floating-point totals do not decide a check.
    return std::llround(kg * 1000);
}

// Whether the query has a row; a failing query counts as `seFalhar`.
bool TemLinha(Query& q, bool seFalhar) {
    // Any exception from open is swallowed and answered with seFalhar, so each caller chooses
    // whether a broken check passes or refuses.
    try {
        q.open();
        return !q.isEmpty();
    } catch (const std::exception&) {
        return seFalhar;
    }
}

}  // namespace

TRastreioOrigem BuscarRastreioOrigem(double idRastreioOrigem) {
    // The inner join to lote_entrada means a row appears only when some entry lot points at the
    // traced item and that item is not ignored. Received weight counts lots tied to a reception
    // item; produced weight counts lots on an order that are neither from a reception nor from a
    // return.
    Query q(db::kDataBase,
            "SELECT r.id_recepcao_produto, r.data_recebimento, t.id_recepcao_item_rastreado, "
            "NVL(SUM(CASE WHEN le.id_item_recepcao_produto IS NOT NULL THEN le.peso END), 0) "
            "recepcionado, "
            "NVL(SUM(CASE WHEN le.id_item_recepcao_produto IS NULL AND le.id_tabela_pcp IS NOT "
            "NULL AND le.id_item_lote_devolucao IS NULL THEN le.peso END), 0) produzido, "
            "p.unidade_medida "
            "FROM ornix_pcp.recepcao_item_rastreado t "
            "JOIN ornix_ven.recepcao_produto r ON r.id_recepcao_produto = t.id_recepcao_produto "
            "JOIN ornix_ven.produto p ON p.sequencial_produto = t.sequencial_produto "
            "JOIN ornix_pcp.lote_entrada le ON le.id_rastreio_origem = "
            "t.id_recepcao_item_rastreado "
            "WHERE t.id_recepcao_item_rastreado = :id AND NVL(t.ignorar_recepcao, 0) = 0 "
            "GROUP BY r.id_recepcao_produto, r.data_recebimento, t.id_recepcao_item_rastreado, "
            "p.unidade_medida");
    q.param("id").setAsFloat(idRastreioOrigem);
    q.open();
    TRastreioOrigem r;
    // With no row, the default TRastreioOrigem is returned.
    if (q.isEmpty())
        return r;
    r.idOrdemRecebimento = q.field(0).asFloat();
    r.dataRecebimento = q.field(1).asDateTime();
    r.idRastreioOrigem = q.field(2).asFloat();
    r.pesoRecepcionado = q.field(3).asFloat();
    r.pesoProduzido = q.field(4).asFloat();
    // The balance is taken in whole grams: 100.25 kg received and 40.1 kg produced give 100250 −
    // 40100 = 60150 g, which is 60.15.
    r.saldoProduzir =
        static_cast<double>(Gramas(r.pesoRecepcionado) - Gramas(r.pesoProduzido)) / 1000;
    r.unidadeMedida = q.field(5).asString();
    return r;
}

// Checks run in a fixed order, and the first failure returns through Recusar with its message and
// code. A failing query in the traceability check instead clears validouEtq and returns without a
// message.
void TGeraEtiquetaTesteira::ValidarEtiqueta() {
    const TEtiqueta& e = etiqueta;
    // The server's clock, not the workstation's, dates the validity check and the
    // future-production check.
    const TDateTime agora = DataHoraServidor();
    const double pesoLiquido = static_cast<double>(e.pesoLiquido);

    if (e.validaPcPrdRastreabilidade) {
        Query restante(dataBaseNameThread, PecasRestantes());
        restante.param("ID_ITEM_TABELA_PCP").setValue(ParamType::Float, e.idItemTabelaPcp);
        restante.param("CODIGO_PRODUTO").setAsString(e.codigoProduto);
        // The value starts at 0 and stays 0 when no row matches the item and product pair, so any
        // positive piece count is then refused.
        Value valor(0);
        try {
            restante.open();
            if (!restante.isEmpty())
                valor = restante.field(0).value();
        } catch (const std::exception&) {
            validouEtq = false;
            return;
        }
        // Without a factor nothing is known to be left, and nothing is less than it.
        if (!valor.isNullOrEmpty() && valor.asDouble() < e.qtdPC)
            return Recusar(
                "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças "
                "informada (" +
                    std::to_string(e.qtdPC) + ") ultrapassou a quantidade restante possível(" +
                    valor.asText() + ") em Relação a Matéria Prima que Entrou na Produção!",
                18);
    }

    // On a line of type T that prints the factory code in its barcode, that code has to be set on
    // the production line.
    if (e.origemProcessoLinha == "T" && e.imprimeCodigoFabricaCodBar &&
        e.codigoFabricaCodBar.empty())
        return Recusar(
            "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de "
            "Produção! Linha código => " +
                TextoChave(static_cast<double>(e.idLinhaProducao)),
            20);

    // The order, lot, product, quantity, weight and item checks apply only off line type T and
    // outside the RE and RP operations. A BuscarCampo failure becomes Null, so it refuses as "not
    // informed".
    if (e.origemProcessoLinha != "T" && e.operacaoProcessoTela != "RE" &&
        e.operacaoProcessoTela != "RP") {
        auto buscar = [](const char* tabela, const char* campo, const Value& chave) {
            try {
                return BuscarCampo(tabela, campo, campo, chave);
            } catch (const std::exception&) {
                return Value::null();
            }
        };
        const Value ordem = buscar("ORNIX_PCP.TABELA_PCP", "ID_TABELA_PCP", e.idTabelaPcp);
        const Value lote = buscar("ORNIX_PCP.PARAMETRO_LOTE", "Numero_Lote", Value(e.numeroLote));
        if (ordem.isNullOrEmpty())
            return Recusar("Ordem de Produção não informada!\rÉ necessário Informar!", 24);
        if (lote.isNullOrEmpty())
            return Recusar("Informe o Lote!", 35);
        if (Trim(e.codigoProduto).empty())
            return Recusar("Informe o Produto!", 35);
        if (e.qtdPC == 0)
            return Recusar("Informe a Quantidade de Peças!", 35);
        if (e.validaTara && e.tara < 0)
            return Recusar("Tara inválida, não pode ser negativa!", 30);
        if (e.validaPeso && e.pesoLiquido == 0)
            return Recusar("Peso inválido!\rPeso 0(zerado)!", 30);
        // The limits are strict: with a minimum of 10, a box of 10 passes and a box of 8 is
        // refused with code 20.
        if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
            return Recusar(
                "Quantidade inferior à quantidade mínima exigida para cada caixa!\r( "
                "Mínimo: " +
                    std::to_string(e.qtdPcMinima) + " )",
                20);
        if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
            return Recusar(
                "Quantidade superior à quantidade máxima permitida para cada caixa! ( "
                "Máximo: " +
                    std::to_string(e.qtdPcMaxima) + " )",
                20);

        Query item(dataBaseNameThread,
                   "SELECT i.situacao, i.quantidade_produzida FROM ornix_pcp.item_tabela_pcp i "
                   "JOIN ornix_ven.produto p ON p.sequencial_produto = i.sequencial_produto "
                   "WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp "
                   "AND p.codigo_produto = :codigo_produto");
        item.param("id_item_tabela_pcp").setValue(ParamType::Float, e.idItemTabelaPcp);
        item.param("codigo_produto").setAsString(e.codigoProduto);
        try {
            item.open();
        } catch (const std::exception& erro) {
            // A failing item query refuses with the database's own message.
            return Recusar(erro.what(), 12);
        }
        // With no row for the item, the status and manual-production checks are skipped.
        if (!item.isEmpty()) {
            const std::string situacao = item.field(0).asString();
            if (situacao == "P")
                return Recusar("Item em Pausa!", 35);
            if (situacao == "C")
                return Recusar("Item já concluído!", 35);
            if (item.field(1).asFloat() > 0)
                return Recusar(
                    "Operação não permitida! Já existe lançamento de produção manual "
                    "para este produto " +
                        e.codigoProduto + " e OP " + TextoChave(e.idTabelaPcp.asDouble()) + " !",
                    18);
        }

        // For a generic order, ConcluirItem runs here, ahead of the language, weight, date and
        // yield checks that follow.
        if (e.OrdemProducaoGenerica)
            ConcluirItem(pesoLiquido);

        if (e.validaIdiomaProduto) {
            Query idioma(dataBaseNameThread,
                         "SELECT DESCRICAO FROM ORNIX_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = "
                         ":SEQUENCIAL_PRODUTO AND ID_IDIOMA = :ID_IDIOMA");
            idioma.param("SEQUENCIAL_PRODUTO").setAsFloat(e.sequencialProduto);
            idioma.param("ID_IDIOMA").setValue(ParamType::Float, e.idIdioma);
            // A failing query, a missing row and a Null description all refuse the label.
            if (!TemLinha(idioma, false) || idioma.field(0).isNull())
                return Recusar("Idioma não cadastrado para o produto selecionado!", 20);
        }
        // The bounds are inclusive: with a range of 9.5 to 10.5, 10.5 passes and 10.501 is
        // refused.
        if (e.validaPesoMinimoMaximo &&
            (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            return Recusar("Peso inválido!\rDeve estar entre " +
                               FormatFloat("0.000 Kg", static_cast<double>(e.pesoMinimo)) + " e " +
                               FormatFloat("0.000 Kg", static_cast<double>(e.pesoMaximo)),
                           23);
    }

    if (e.validarDataValidade) {
        Query dias(dataBaseNameThread,
                   "SELECT NVL(pm.dias_futuros_estoque, 0) FROM ornix_mat.parametro_materiais pm "
                   "JOIN ornix_mat.almoxarifado a ON a.codigo_empresa = pm.codigo_empresa "
                   "JOIN ornix_ven.produto p ON p.codigo_almoxarifado = a.codigo_almoxarifado "
                   "WHERE p.codigo_produto = :codigo_produto");
        dias.param("codigo_produto").setAsString(e.codigoProduto);
        if (TemLinha(dias, false)) {
            // DateOf drops the time, so the limit is today plus the configured days. With 2 days,
            // a production date three days ahead is refused.
            const TDateTime limite = DateOf(agora) + dias.field(0).asFloat();
            if (limite < DateOf(e.dataProducao))
                return Recusar("Data de Produção(" + DateToStr(e.dataProducao) +
                                   ") inválida!!\rA maior data possível setada nos parâmetros de "
                                   "Materiais (parâmetro \"Dias Futuro Estoque\") é " +
                                   DateToStr(limite) +
                                   ".\rAltere o parâmetro ou modifique a data de produção na "
                                   "Ordem de Produção.",
                               20);
        }
    }

    // Validity is always checked, against the full current date and time rather than only the
    // date.
    if (e.dataValidade < agora)
        return Recusar("Data de Validade(" + DateToStr(e.dataValidade) + ") inválida!!", 20);

    if (e.utilizaRendimento && e.origemProcessoLinha == "D" && e.operacaoProcessoTela != "RE") {
        // SUBSTR caps the status text at 30 characters. A failing query lets the label pass this
        // check.
        Query situacao(dataBaseNameThread,
                       "SELECT SUBSTR(ornix_pcp.pkg_historico_horas_tabela_pcp."
                       "situacao_tabela_pcp(:id_tabela_pcp), 1, 30) SITUACAO FROM DUAL");
        situacao.param("id_tabela_pcp").setValue(ParamType::Float, e.idTabelaPcp);
        if (TemLinha(situacao, false) && situacao.field(0).asString() != "Iniciada")
            return Recusar("Ordem de Produção não Iniciada pelo Controle de Produção!", 25);
    }

    if (e.utilizaRendimento && e.origemProcessoLinha == "D" && e.producao == 1) {
        Query rendimento(dataBaseNameThread,
                         "SELECT 1 FROM ornix_ven.produto p "
                         "JOIN ornix_pcp.grupo g ON g.id_grupo = p.id_grupo "
                         "JOIN ornix_pcp.familia f ON f.id_familia = g.id_familia "
                         "JOIN ornix_pcp.familia_materia_prima fm ON fm.id_familia = f.id_familia "
                         "JOIN ornix_mat.material m ON m.codigo_material = fm.codigo_material "
                         "JOIN ornix_ven.produto mp ON mp.codigo_material = m.codigo_material "
                         "WHERE p.sequencial_produto = :sequencial_produto");
        rendimento.param("sequencial_produto").setAsFloat(e.sequencialProduto);
        // TemLinha answers true on failure here, so only an empty result refuses; a failing query
        // passes.
        if (!TemLinha(rendimento, true))
            return Recusar("Rendimento ativado!!!\rProduto " + Trim(e.codigoProduto) +
                               " não possui \"parâmetro de rendimento\" cadastrado.\rProcesso "
                               "abortado!",
                           25);
    }

    if (!e.idRastreioOrigem.isNullOrEmpty()) {
        const TRastreioOrigem r = BuscarRastreioOrigem(e.idRastreioOrigem.asDouble());
        // Weights are compared in grams, and only when the unit is KG, ignoring case.
        if (Gramas(e.pesoLiquido) > Gramas(r.saldoProduzir) && UpperCase(r.unidadeMedida) == "KG")
            return Recusar(
                "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: " +
                    FormatFloat("#####0.00", r.pesoRecepcionado) + " Kg, Quantidade Produzida " +
                    FormatFloat("#####0.00", r.pesoProduzido) + " Kg. Ordem de Recebimento " +
                    TextoChave(r.idOrdemRecebimento) + " de " + DateToStr(r.dataRecebimento) +
                    " ID. Rastreio: " + TextoChave(r.idRastreioOrigem),
                18);
    }
}

// A generic order's item that this box takes past its quantity to produce (with its tolerance)
// is concluded. The label itself passes whatever happens here.
void TGeraEtiquetaTesteira::ConcluirItem(double pesoLiquido) {
    const TEtiqueta& e = etiqueta;
    try {
        Query total(dataBaseNameThread,
                    "SELECT COUNT(le.id_lote_entrada), SUM(le.peso), i.situacao, "
                    "i.quantidade_produzir + i.quantidade_produzir * NVL(i.tolerancia, 0) / 100 "
                    "FROM ornix_pcp.lote_entrada le "
                    "JOIN ornix_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = "
                    "le.id_item_tabela_pcp "
                    "JOIN ornix_ven.produto p ON p.sequencial_produto = le.sequencial_produto "
                    "WHERE le.id_tabela_pcp = :id_tabela_pcp "
                    "AND le.id_item_tabela_pcp = :id_item_tabela_pcp "
                    "AND p.codigo_produto = :codigo_produto "
                    "GROUP BY i.id_item_tabela_pcp, i.situacao, i.quantidade_produzir, "
                    "i.tolerancia");
        total.param("id_tabela_pcp").setValue(ParamType::Float, e.idTabelaPcp);
        total.param("id_item_tabela_pcp").setValue(ParamType::Float, e.idItemTabelaPcp);
        total.param("codigo_produto").setAsString(e.codigoProduto);
        total.open();
        // Only an item in status 'A' that already has boxes of this product can be concluded;
        // anything else returns untouched.
        if (total.isEmpty() || total.field(2).asString() != "A")
            return;
        // The produced total includes this box: by weight it adds the box's net weight, and by
        // units ('U') it adds one box. With a quantity to produce of 100 and a tolerance of 5, the
        // limit is 105, so 104 kg recorded plus a 2 kg box gives 106 and the item is concluded.
        const double produzido = e.unidadeMedidaProduto != "U"
                                     ? total.field(1).asFloat() + pesoLiquido
                                     : total.field(0).asFloat() + 1;
        // A total equal to the limit keeps the item open.
        if (total.field(3).asFloat() >= produzido)
            return;
        Query conclui(dataBaseNameThread,
                      "UPDATE ornix_pcp.item_tabela_pcp SET situacao = 'C' "
                      "WHERE id_item_tabela_pcp = :id_item_tabela_pcp "
                      "AND sequencial_produto = :sequencial_produto");
        conclui.param("id_item_tabela_pcp").setValue(ParamType::Float, e.idItemTabelaPcp);
        conclui.param("sequencial_produto").setAsFloat(e.sequencialProduto);
        // Any error from either query ends up in the empty catch, so the label check continues
        // either way.
        conclui.execSQL();
    } catch (const std::exception&) {
    }
}

}  // namespace pa::labels
