/*
 * Loads a box's order item from Q_DetalhesProduto into the box state and runs the checks that can
 * set vERRO: piece limits, net weight against limits or a standard-weight window, and the pieces
 * that the order's raw material still allows. CarregarDadosItemProduto copies the limits, lot data
 * and dates, then sets the tare and the piece-control flag. VerificarPeso relies on that tare in
 * p_tara, and VerificarRastreabilidadePecas relies on utilizaControlePC from DefinirControlePecas.
 * The helpers NumeroPecas, LimitesPeso, ErroPecas and AplicarRegraPeso hold the rules apart from
 * the statements.
 */
#include "production/dados_item.h"

#include <exception>

#include "common/number_text.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"

namespace pa::production {

// The left join on the order subquery keeps the product row when the bound item and order do not
// match, with every op column null; the origin filter then falls back to the product line's
// origin. quantidade_produzir adds the tolerance percent: 100 with tolerancia 5 gives 105.
// data_validade counts dias_validade from the label date when calcula_validade_sobre is 'E' or
// null, else from the slaughter date. EXIGE_ETIQUETA_INTERNA is 1 only for operation 'P' when the
// product or the sales order's destination demands it.
const char* const kSqlDetalhesProduto = R"(select distinct p.sequencial_produto, p.codigo_produto,
       p.descricao, p.codigo_barra, p.id_embalagem, p.permite_peso_padrao, p.tipo_peso_padrao,
       nvl(p.quantidade_embalagem, 0) quantidade_embalagem,
       nvl(p.embalagem_individual, 0) embalagem_individual,
       nvl(p.embalagem_coletiva, 0) embalagem_coletiva,
       p.especie_volume, p.tipo_classificacao,
       nvl(p.peso_liquido, 0) peso_liquido, nvl(p.peso_bruto, 0) peso_bruto,
       p.utiliza_gancheira, p.tara_gancheira, p.tara_carretilha,
       p.valida_producao_peso_padrao, p.variacao_peso_padrao_minimo,
       p.variacao_peso_padrao_maximo,
       m.id_layout_exp, l.origem,
       op.id_tabela_pcp, op.id_item_tabela_pcp, op.data_producao,
       op.id_ordem_venda, op.operacao,
       nvl(op.qtd_minima_pecas, 0) qtd_minima_pecas,
       nvl(op.qtd_maxima_pecas, 0) qtd_maxima_pecas,
       nvl(op.quantidade_produzir, 0) + nvl(op.quantidade_produzir, 0) * nvl(op.tolerancia, 0) / 100
           quantidade_produzir,
       nvl(op.dias_validade, p.dias_validade) dias_validade,
       nvl(op.tipo_unidade_medida, 'U') tipo_unidade_medida,
       nvl(op.limite_minimo_peso, 0) limite_minimo_peso,
       nvl(op.limite_maximo_peso, 0) limite_maximo_peso,
       op.numero_lote, op.operacao_lote, op.id_parametro_lote,
       nvl(op.tara_ordem_producao, 0) tara_ordem_producao,
       nvl(op.id_idioma, le.id_idioma) id_idioma,
       case when nvl(p.calcula_validade_sobre, 'E') = 'E'
            then op.data_etiqueta + nvl(op.dias_validade, p.dias_validade)
            else op.data_abate + nvl(op.dias_validade, p.dias_validade)
       end data_validade,
       op.data_etiqueta, nvl(op.imprime_validade, 1) imprime_validade,
       op.tara_embalagem tara_embalagem_Ordem, op.data_abate, op.dias_congelamento, op.sexo,
       case when nvl(p.peso_bruto, 0) = 0 then 0
            when l.origem = 'T' then p.peso_bruto - p.peso_bruto * 90 / 100
            when op.id_item_tabela_pcp is not null and nvl(op.limite_minimo_peso, 0) > 0
                 then op.limite_minimo_peso
            when op.id_item_tabela_pcp is not null
                 then p.peso_bruto - p.peso_bruto * nvl(op.percentual_variacao_embalagem, 0) / 100
            else p.peso_bruto - p.peso_bruto * 70 / 100
       end limite_peso,
       le.ativo,
       nvl(op.lote_abate_etiqueta, 0) LOTE_ABATE_ETIQUETA,
       case when op.operacao = 'P'
                 and (nvl(p.exige_etiqueta_interna, 0) = 1 or nvl(op.exige_destino, 0) = 1)
            then 1 else 0
       end EXIGE_ETIQUETA_INTERNA
  from ornix_ven.produto p
  join ornix_ven.linha l on l.id_linha = p.id_linha
  join ornix_mat.material m on m.codigo_material = p.codigo_material
  left join ornix_ven.layout_exp le on le.id_layout_exp = m.id_layout_exp
  left join (select i.id_item_tabela_pcp, i.sequencial_produto, t.id_tabela_pcp,
                    i.data_producao, nvl(t.id_ordem_venda, i.id_ordem_venda) id_ordem_venda,
                    t.operacao, t.origem, t.lote_abate_etiqueta, i.qtd_minima_pecas,
                    i.qtd_maxima_pecas, i.quantidade_produzir, i.tolerancia, i.dias_validade,
                    i.tipo_unidade_medida, i.limite_minimo_peso, i.limite_maximo_peso,
                    pl.numero_lote, pl.operacao_lote, i.id_parametro_lote,
                    i.tara_ordem_producao, i.id_idioma, i.data_etiqueta, i.imprime_validade,
                    i.tara_embalagem, i.data_abate, i.dias_congelamento, i.sexo,
                    i.percentual_variacao_embalagem, da.exige_etiqueta_interna exige_destino
               from ornix_pcp.item_tabela_pcp i
               join ornix_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp
               left join ornix_pcp.parametro_lote pl
                      on pl.id_parametro_lote = i.id_parametro_lote
               left join ornix_ven.ordem_venda ov
                      on ov.id_ordem_venda = nvl(t.id_ordem_venda, i.id_ordem_venda)
               left join ornix_pec.destino_abate da on da.id_destino_abate = ov.id_destino_abate
              where i.id_item_tabela_pcp = :id_item_tabela_pcp
                and t.id_tabela_pcp = :ordem_producao) op
         on op.sequencial_produto = p.sequencial_produto
 where p.codigo_produto = :codigo_produto
   and nvl(op.origem, l.origem) = :origem)";

// Pieces that the raw material of the item's order still allows, with F pieces per head:
// heads in x F - (pieces of the product + pieces of its group x F + pieces of compositions).
// The label run has a text of its own for the same balance (PecasRestantes, labels/
// validar_etiqueta.cpp), and the two differ on purpose: this one is the cycle's, asked before
// the box is recorded (ERROR_0017), and counts the raw material as the cycle does: the pieces
// (quantities) of the deboning weighings of the group's raw materials (of any product when the
// group names none), and the carcasses weighed on the programmed date on a slaughter line, the
// second destination term with no classification rule; the label run's counts weighings and
// slaughter lots. Merging them would change which boxes one of the two refuses.
const char* const kSqlValidarEtiqueta = R"(select round(
         (  (select nvl(sum(pd.quantidade), 0)
               from ornix_pec.pesagem_desossa pd
               join ornix_pcp.ordem_producao o on o.id_ordem_producao = pd.id_ordem_producao
               join ornix_pcp.linha_producao lo on lo.id_linha_producao = o.id_linha_producao
              where o.id_tabela_pcp = I.ID_TABELA_PCP
                and lo.tipo_processo = 'D'
                and (pd.sequencial_produto in (select g.sequencial_produto
                                                 from ORNIX_PCP.GRUPO_MATERIA_PRIMA g
                                                where g.id_grupo = P.ID_GRUPO)
                     or not exists (select 1
                                      from ORNIX_PCP.GRUPO_MATERIA_PRIMA g
                                     where g.id_grupo = P.ID_GRUPO)))
          + (select count(*)
               from ORNIX_PEC.CARCACA_PESAGEM cp
               join ORNIX_PEC.REGISTRO_ABATE ra on ra.id_registro_abate = cp.id_registro_abate
               join ORNIX_PEC.LOTE_ABATE la on la.id_lote_abate = ra.id_lote_abate
               join ORNIX_PEC.ORDEM_COMPRA_GADO oc
                    on oc.id_ordem_compra_gado = la.id_ordem_compra_gado
               join ornix_pcp.linha_producao lm on lm.id_linha_producao = cp.id_linha_producao
               join ornix_ven.ordem_venda ov on ov.id_ordem_venda = I.ID_ORDEM_VENDA
               join ornix_pec.destino_abate d on d.id_destino_abate = ov.id_destino_abate
              where trunc(cp.data_pesagem) = trunc(T.DATA_PROGRAMACAO)
                and cp.codigo_empresa = T.CODIGO_EMPRESA
                and cp.id_item_tabela_pcp = I.ID_ITEM_TABELA_PCP
                and lm.tipo_processo = 'M'
                and oc.id_destino_abate = ov.id_destino_abate
                and ((d.MODELO_RASTREABILIDADE = 'N' and cp.resultado_classificacao in ('EX', 'NR'))
                     or (d.MODELO_RASTREABILIDADE in ('S', 'B')
                         and cp.resultado_classificacao = 'EX')))
          + (select count(*)
               from ORNIX_PEC.CARCACA_PESAGEM cp
               join ornix_pec.destino_abate d on d.MERCADO_INTERNO = 1 and d.TIPO_DESTINO = 'D'
              where I.ID_ORDEM_VENDA is null
                and trunc(cp.data_pesagem) = trunc(T.DATA_PROGRAMACAO)
                and cp.codigo_empresa = T.CODIGO_EMPRESA
                and cp.id_item_tabela_pcp = I.ID_ITEM_TABELA_PCP)
          ) * I.FATOR_RASTREABILIDADE_DESOSSA
        - (  (select nvl(sum(le.quantidade), 0)
                from ornix_pcp.lote_entrada le
               where le.id_tabela_pcp = I.ID_TABELA_PCP
                 and le.sequencial_produto = P.SEQUENCIAL_PRODUTO)
           + round((select nvl(sum(le.quantidade
                                   / decode(nvl(ig.FATOR_RASTREABILIDADE_DESOSSA, 1), 0.0, 1.0,
                                            nvl(ig.FATOR_RASTREABILIDADE_DESOSSA, 1))), 0)
                      from ornix_pcp.lote_entrada le
                      join ornix_ven.produto pg on pg.sequencial_produto = le.sequencial_produto
                      join ornix_pcp.item_tabela_pcp ig
                           on ig.id_tabela_pcp = le.id_tabela_pcp
                          and ig.sequencial_produto = le.sequencial_produto
                     where le.id_tabela_pcp = I.ID_TABELA_PCP
                       and pg.ID_GRUPO = P.ID_GRUPO
                       and pg.sequencial_produto <> P.SEQUENCIAL_PRODUTO)
                   * I.FATOR_RASTREABILIDADE_DESOSSA, 2)
           + (select nvl(max(s.quantidade), 0)
                from (select sum(le.quantidade) quantidade
                        from ornix_pcp.lote_entrada le
                        join ornix_ven.produto pc on pc.sequencial_produto = le.sequencial_produto
                       where le.id_tabela_pcp = I.ID_TABELA_PCP
                         and pc.ID_GRUPO in (select f.id_grupo
                                               from ornix_pcp.familia_composicao_produto f
                                              where f.sequencial_produto = P.SEQUENCIAL_PRODUTO)
                       group by le.sequencial_produto) s)
           + (select nvl(sum(le.quantidade), 0)
                from ornix_pcp.lote_entrada le
                join ornix_pcp.familia_composicao_produto f
                     on f.sequencial_produto = le.sequencial_produto
               where le.id_tabela_pcp = I.ID_TABELA_PCP
                 and f.id_grupo = P.ID_GRUPO)), 2) QUANTIDADE_PC_RESTANTE
  from ornix_pcp.item_tabela_pcp I
  join ornix_ven.produto P on P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  join ornix_pcp.tabela_pcp T on T.ID_TABELA_PCP = I.ID_TABELA_PCP
 where I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP
   and P.CODIGO_PRODUTO = :CODIGO_PRODUTO)";

// Anything TryStrToInt rejects throws ConversionError with MensagemNaoInteiro's text. Neither
// caller in this file catches it, so the throw leaves the check step.
int64_t NumeroPecas(const std::string& FPecas) {
    const auto n = TryStrToInt(FPecas);
    if (!n)
        throw ConversionError(MensagemNaoInteiro(FPecas));
    return *n;
}

// Each limit falls back on its own when it is 0 or below. With peso_bruto 20 and no item limits
// the window is 14 to 34; with limite_minimo_peso 18 it is 18 to 34. The SQL's limite_peso column
// plays no part here.
TLimitesPeso LimitesPeso(double limite_minimo_peso, double limite_maximo_peso, double peso_bruto) {
    return {limite_minimo_peso > 0 ? limite_minimo_peso : peso_bruto * 0.7,
            limite_maximo_peso > 0 ? limite_maximo_peso : peso_bruto * 1.7};
}

// The minimum is tested first, so a count below it reports ERROR_0011 whatever the maximum. Both
// bounds are inclusive: with limits 2 to 4, counts of 2 and 4 pass and 5 gives ERROR_0012.
const char* ErroPecas(int64_t pecas, double peca_minima, double peca_maxima) {
    if (pecas < peca_minima)
        return kErro0011;
    if (pecas > peca_maxima)
        return kErro0012;
    return nullptr;
}

const char* AplicarRegraPeso(TDadosCaixa& c, const TPesoPadrao& padrao) {
    if (!padrao.variavel) {
        if (c.Peso_Gravar < c.peso_minimo)
            return kErro0008;
        if (c.Peso_Gravar > c.peso_maximo)
            return kErro0009;
        return nullptr;
    }
    // Set before the window test, so vPesoPadraoReal holds the measured weight even when the box
    // is refused with ERROR_0015. In that case Peso_Gravar stays as measured.
    c.vPesoPadraoReal = c.Peso_Gravar;
    c.pesopadraoMinimo = padrao.peso_liquido - padrao.variacao_minimo;
    c.pesopadraoMaximo = padrao.peso_liquido + padrao.variacao_maximo;
    if (c.Peso_Gravar < c.pesopadraoMinimo || c.Peso_Gravar > c.pesopadraoMaximo)
        return kErro0015;
    c.Peso_Gravar = padrao.peso_liquido;
    return nullptr;
}

void TCicloProducao::CarregarDadosItemProduto() {
    auto& c = caixa;
    const auto& item = Q_DetalhesProduto;
    // These two are read before the empty test, so they are taken whatever the statement holds.
    // Only the block below is skipped when no product row came back.
    c.idioma_padrao = Numero(Campo(item, "id_idioma"));
    c.FSequencialProduto = Campo(item, "sequencial_produto").asText();
    if (!item.isEmpty()) {
        // Lot parameters are taken only outside reprocessing and origin T, and only when the item
        // names one. Otherwise parametro_lote, operacao_lote and numero_lote keep an earlier box's
        // values, since Limpar does not clear them.
        if (c.Operacao != "RE" && c.v_origem != "T" &&
            !Campo(item, "id_parametro_lote").isNullOrEmpty()) {
            c.parametro_lote = Numero(Campo(item, "id_parametro_lote"));
            c.operacao_lote = Campo(item, "operacao_lote").asText();
            c.numero_lote = Campo(item, "numero_lote").asText();
        }
        const auto limites = LimitesPeso(Numero(Campo(item, "limite_minimo_peso")),
                                         Numero(Campo(item, "limite_maximo_peso")),
                                         Numero(Campo(item, "peso_bruto")));
        c.peso_minimo = limites.minimo;
        c.peso_maximo = limites.maximo;
        c.peca_minima = Numero(Campo(item, "qtd_minima_pecas"));
        c.peca_maxima = Numero(Campo(item, "qtd_maxima_pecas"));
        // Must run before DataValidade, which counts the validity days from the p_data set here.
        DefinirDatasProducao();
        c.data_Validade = DataValidade();
        c.sexo = Campo(item, "sexo").asText();
    }
    // The tare step and the piece-control flag run also when no product row came back.
    CalcularTara();
    DefinirControlePecas();
}

// Piece control applies only to orders with operation 'P'. Without a sales order, the
// domestic-market destination of type 'D' decides; with one, that sales order's destination
// decides. Control is on when that destination uses piece control and the line has not disabled
// it.
void TCicloProducao::DefinirControlePecas() {
    auto& c = caixa;
    // Cleared first, so the early return for other operations, an empty destination row or a
    // failing statement all leave it off for this box.
    c.utilizaControlePC = false;
    if (Campo(Q_DetalhesProduto, "OPERACAO").asText() != "P")
        return;
    const Value ordemVenda = Campo(Q_DetalhesProduto, "ID_ORDEM_VENDA");
    try {
        // A local statement on db::kDataBase, built and freed per call, unlike the cycle's Q_
        // statements, which keep their bindings.
        db::Query destino(db::kDataBase);
        if (ordemVenda.isNullOrEmpty()) {
            destino.setSQL(
                "SELECT UTILIZA_CONTROLE_PECA, DATA_PRODUCAO_DATA_ABATE "
                "FROM ORNIX_PEC.DESTINO_ABATE WHERE MERCADO_INTERNO = 1 AND TIPO_DESTINO = 'D'");
        } else {
            destino.setSQL(
                "SELECT DA.UTILIZA_CONTROLE_PECA, DA.DATA_PRODUCAO_DATA_ABATE "
                "FROM ORNIX_PEC.DESTINO_ABATE DA "
                "JOIN ORNIX_VEN.ORDEM_VENDA OV ON OV.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE "
                "WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA");
            destino.param("ID_ORDEM_VENDA").setAsFloat(Numero(ordemVenda));
        }
        destino.open();
        if (!destino.isEmpty())
            c.utilizaControlePC =
                Numero(Campo(destino, "UTILIZA_CONTROLE_PECA")) == 1 &&
                Numero(Campo(Q_LinhaProducao, "DESATIVAR_CONTROLE_PC_PRODUZ")) == 0;
    } catch (const std::exception&) {
        // A failing destination lookup turns piece control off instead of failing the box, and
        // VerificarRastreabilidadePecas then skips its check.
        c.utilizaControlePC = false;
    }
}

void TCicloProducao::VerificarLimitesPecas() {
    auto& c = caixa;
    // NumeroPecas may throw here before any limit is compared. vERRO is left unchanged when the
    // count is within the limits.
    if (const char* erro = ErroPecas(NumeroPecas(c.FPecas), c.peca_minima, c.peca_maxima))
        c.vERRO = erro;
}

void TCicloProducao::VerificarPeso() {
    auto& c = caixa;
    const auto& item = Q_DetalhesProduto;
    // Peso_Gravar must hold the read weight in kg and p_tara this box's tare, and this runs once
    // per box, since each call takes the tare off again. Example: 25.4 read with 0.6 tare gives
    // 24.8 net.
    c.Peso_Gravar -= c.p_tara;
    TPesoPadrao padrao;
    // The standard-weight window applies only when the product allows a standard weight and its
    // type is 'V'. Every other case uses the item's weight limits.
    padrao.variavel = Numero(Campo(item, "permite_peso_padrao")) == 1 &&
                      Campo(item, "tipo_peso_padrao").asText() == "V";
    padrao.peso_liquido = Numero(Campo(item, "peso_liquido"));
    padrao.variacao_minimo = Numero(Campo(item, "variacao_peso_padrao_minimo"));
    padrao.variacao_maximo = Numero(Campo(item, "variacao_peso_padrao_maximo"));
    if (const char* erro = AplicarRegraPeso(c, padrao))
        c.vERRO = erro;
}

void TCicloProducao::VerificarRastreabilidadePecas() {
    auto& c = caixa;
    // Skipped for a product code that is empty or all spaces, or when DefinirControlePecas left
    // piece control off.
    if (c.FCodigoProduto.find_first_not_of(' ') == std::string::npos || !c.utilizaControlePC)
        return;
    // Closed before rebinding because the statement keeps its last bindings and rows between
    // boxes.
    Q_ValidarEtiqueta.close();
    Q_ValidarEtiqueta.param("CODIGO_PRODUTO").setAsString(c.FCodigoProduto);
    Q_ValidarEtiqueta.param("ID_ITEM_TABELA_PCP")
        .setValue(db::ParamType::Float, Campo(Q_DetalhesProduto, "id_item_tabela_pcp"));
    Q_ValidarEtiqueta.open();
    // The balance comes rounded to two places, and an equal count passes. With 3.5 remaining, 4
    // pieces read gives ERROR_0017 while 3 pieces pass.
    if (NumeroPecas(c.FPecas) > Numero(Campo(Q_ValidarEtiqueta, "QUANTIDADE_PC_RESTANTE")))
        c.vERRO = kErro0017;
}

}  // namespace pa::production
