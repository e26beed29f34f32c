/*
 * Resolves the production order of a box's product and loads its item. BuscarOrdemProducao fills
 * the candidate list under key 9 of ornix.clausula_in, either from the company default query or
 * from the line's priority list, and then reads Q_OrdemProducao over those candidates.
 * CarregarDadosItem opens Q_DetalhesProduto from that row and checks the item before
 * CarregarDadosItemProduto runs. The queries are shared members, so each step reads what the
 * previous step left open, and order and item errors are reported through caixa.vERRO.
 */
#include "production/ordem_producao.h"

#include "common/number_text.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/datas_producao.h"
#include "production/mensagens_erro.h"
#include "routines/rotinas_banco.h"

namespace pa::production {

// A union of two sources: the order named in the company's parameters, and the orders programmed
// for :data. Both keep only active orders and items, and take '0' as any product and 0 as any
// process. Where the company uses production control, both require a started order; the programmed
// half also accepts history state 'A'. generica is 1 for an order that has no programming date.
const char* const kSqlOrdemProducaoDefault =
    R"(select to_char(t.id_tabela_pcp, '000000000') id_tabela_pcp,
       i.id_item_tabela_pcp, decode(t.data_programacao, NULL, 1, 0) generica,
       t.id_linha_producao, i.data_etiqueta
  from ornix_pcp.parametros p
  join ornix_pcp.tabela_pcp t on t.id_tabela_pcp = p.id_tabela_pcp
  join ornix_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp
  join ornix_ven.produto pr on pr.sequencial_produto = i.sequencial_produto
 where p.codigo_empresa = :codigo_empresa
   and (pr.codigo_produto = :codigo_produto or :codigo_produto = '0')
   and t.id_linha_producao = :id_linha_producao
   and t.situacao = 'A'
   and i.situacao = 'A'
   and i.situacao not in ('C', 'P')
   and (nvl(i.id_processo, 0) = :id_processo or :id_processo = 0)
   and (p.utiliza_controle_producao = 0
        or (ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            and ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp) = 'S'))
union
select id_tabela_pcp, id_item_tabela_pcp, generica, id_linha_producao, data_etiqueta
  from (select to_char(t.id_tabela_pcp, '000000000') id_tabela_pcp, i.id_item_tabela_pcp,
               decode(t.data_programacao, NULL, 1, 0) generica, t.id_linha_producao,
               i.data_etiqueta
          from ornix_ven.produto pr
          join ornix_pcp.item_tabela_pcp i on i.sequencial_produto = pr.sequencial_produto
          join ornix_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp
          join ornix_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao
          join ornix_pcp.parametros p on p.codigo_empresa = lp.codigo_empresa
         where (pr.codigo_produto = :codigo_produto or :codigo_produto = '0')
           and t.id_linha_producao = :id_linha_producao
           and t.situacao = 'A'
           and i.situacao = 'A'
           and i.situacao not in ('C', 'P')
           and (nvl(i.id_processo, 0) = :id_processo or :id_processo = 0)
           and t.data_programacao = :data
           and (nvl(p.utiliza_controle_producao, 0) = 0
                or (ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
                    and ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp)
                        in ('A', 'S')))
         order by t.prioridade, i.prioridade_producao) programadas)";

// Unlike the default query it has no company or date filter: any active order of the line for the
// product that visualizaOpTurno does not hide qualifies, and a null result counts as visible.
const char* const kSqlPrioridadeOP =
    R"(select to_char(t.id_tabela_pcp, '000000000') id_tabela_pcp, t.prioridade,
       nvl(trunc(i.data_etiqueta), trunc(sysdate)) data_ordem, i.id_item_tabela_pcp,
       decode(t.data_programacao, NULL, 1, 0) generica, i.data_etiqueta, t.descricao
  from ornix_pcp.tabela_pcp t
  join ornix_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao
  join ornix_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp
  join ornix_ven.produto pr on pr.sequencial_produto = i.sequencial_produto
  left join ornix_pcp.parametros p on p.codigo_empresa = lp.codigo_empresa
 where i.situacao = 'A'
   and t.situacao = 'A'
   and pr.codigo_produto = :codigo_produto
   and t.id_linha_producao = :id_linha_producao
   and (nvl(i.id_processo, 0) = :id_processo or :id_processo = 0)
   and nvl(ornix_pcp.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,lp.id_linha_producao,'I'),1) = 1
   and (nvl(p.utiliza_controle_producao, 0) = 0
        or (ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            and ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp)
                in ('A', 'S')))
 order by t.prioridade, i.prioridade_producao, nvl(trunc(i.data_etiqueta), trunc(sysdate)))";

// The candidate orders visible in the current shift come first; their item rows are then
// numbered by order and item priority, and a line that does not let the operator choose the order
// keeps only the first.
const char* const kSqlOrdemProducao =
    R"(with candidatas as (
       select t.id_tabela_pcp, t.descricao, t.operacao, t.prioridade, t.id_linha_producao
         from ornix_pcp.tabela_pcp t
        where t.id_tabela_pcp in (select c.numero from ornix.clausula_in c where c.chave = 9)
          and nvl(ornix_pcp.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,t.id_linha_producao,'I'),1) = 1)
select t.id_tabela_pcp, t.id_tabela_pcp || ' - ' || t.descricao descricao, t.operacao,
       it.id_item_tabela_pcp, it.situacao, it.codigo_produto, it.prioridade_producao,
       it.id_tabela_pcp id_tabela_pcp_1, it.codigo_almoxarifado, it.imprime_etiqueta_pallet,
       it.id_layout_etiqueta_pallet, it.quantidade_produzida_pallet,
       it.unidade_produzida_pallet, it.enderecar_automaticamente, it.id_endereco_almoxarifado,
       it.pallet_distinto, it.exige_etiqueta_interna
  from candidatas t
  left join (select i.id_item_tabela_pcp, i.situacao, pr.codigo_produto, i.prioridade_producao,
                    i.id_tabela_pcp, m.codigo_almoxarifado, i.imprime_etiqueta_pallet,
                    i.id_layout_etiqueta_pallet, i.quantidade_produzida_pallet,
                    decode(i.unidade_produzida_pallet, 'C', 'Cx', 'Kg') unidade_produzida_pallet,
                    nvl(i.enderecar_automaticamente, 0) enderecar_automaticamente,
                    i.id_endereco_almoxarifado, da.pallet_distinto, da.exige_etiqueta_interna,
                    lp.permite_selecionar_op,
                    row_number() over (order by ti.prioridade, i.prioridade_producao,
                                                i.id_item_tabela_pcp) ordem_item
               from ornix_pcp.item_tabela_pcp i
               join candidatas ti on ti.id_tabela_pcp = i.id_tabela_pcp
               join ornix_pcp.linha_producao lp on lp.id_linha_producao = ti.id_linha_producao
               join ornix_ven.produto pr on pr.sequencial_produto = i.sequencial_produto
               left join ornix_mat.material m on m.codigo_material = pr.codigo_material
               left join ornix_ven.ordem_venda ov on ov.id_ordem_venda = i.id_ordem_venda
               left join ornix_pec.destino_abate da on da.id_destino_abate = ov.id_destino_abate
              where pr.codigo_produto = :codigo_produto
                and i.situacao <> 'C') it
         on it.id_tabela_pcp = t.id_tabela_pcp
        and (it.permite_selecionar_op = 1 or it.ordem_item = 1)
 order by t.prioridade, it.prioridade_producao, t.id_tabela_pcp)";

void TCicloProducao::BuscarOrdemProducao(const std::string& codigo_produto) {
    auto& c = caixa;
    // An "RE" box leaves every query and generica as they are, so Q_OrdemProducao keeps what the
    // previous box loaded.
    if (c.Operacao == "RE")
        return;
    // Both lists are closed up front so their parameters can be rebound; Q_Prioridade_OP is
    // reopened only on the fallback path.
    Q_Prioridade_OP.close();
    Q_OrdemProducaoDefault.close();

    auto& padrao = Q_OrdemProducaoDefault;
    padrao.param("codigo_empresa").setAsFloat(selecao.codigo_empresa);
    // The default query filters by product only when both the box's code and the argument are set.
    // For example, an empty FCodigoProduto with argument "123" still sends '0', which matches any
    // product.
    padrao.param("codigo_produto")
        .setAsString(!c.FCodigoProduto.empty() && !codigo_produto.empty() ? codigo_produto : "0");
    ReabrirParametros();
    // :data is the production day. With hora_inicio_dia "06:00" and hora_transacao "05:30", the
    // text comparison finds the start not yet reached, so the day before is sent.
    padrao.param("data").setAsDate(DiaProducao(DataHoraServidor(),
                                               Campo(Q_Parametros, "hora_inicio_dia").asText(),
                                               Campo(Q_Parametros, "hora_transacao").asText()));
    padrao.param("id_linha_producao").setAsFloat(c.vLinhaProducao);
    padrao.param("id_processo").setAsFloat(selecao.id_processo);
    padrao.open();

    db::Query* lista = &padrao;
    // The default list wins only when its first row names an order and the line's tipo_processo is
    // not "I"; lines of type "I" always use the priority list.
    if (!padrao.isEmpty() && !Campo(padrao, "id_tabela_pcp").isNullOrEmpty() &&
        Campo(Q_LinhaProducao, "tipo_processo").asText() != "I") {
        c.generica = Numero(Campo(padrao, "generica"));
    } else {
        auto& prioridade = Q_Prioridade_OP;
        prioridade.param("id_linha_producao").setAsFloat(c.vLinhaProducao);
        prioridade.param("codigo_produto").setAsString(c.FCodigoProduto);
        prioridade.param("id_processo").setAsFloat(selecao.id_processo);
        prioridade.open();
        // An empty priority list falls back to BuscarOrdemPrioritaria, which reopens
        // Q_Prioridade_OP with only the product rebound. Either way, lista ends up on
        // Q_Prioridade_OP.
        if (!prioridade.isEmpty() && !Campo(prioridade, "id_tabela_pcp").isNullOrEmpty())
            c.generica = Numero(Campo(prioridade, "generica"));
        else
            BuscarOrdemPrioritaria();
        lista = &prioridade;
    }

    // Key 9 is cleared and refilled with each row of the chosen list, which is the source that
    // kSqlOrdemProducao's candidatas reads. An order that appears on several item rows is inserted
    // more than once, which the IN test there ignores.
    ExcluirClausulaIn(kChaveOrdensCandidatas);
    for (lista->first(); !lista->eof(); lista->next())
        InserirClausulaIn(kChaveOrdensCandidatas,
                          Value(Numero(lista->fieldByName("id_tabela_pcp").value())));
    // Rewound so the chosen list stays on its first row for later reads.
    lista->first();

    // row_number in kSqlOrdemProducao is not partitioned by order. Unless permite_selecionar_op is
    // set, only one item row among all candidates survives, and the other candidate orders still
    // come back with null item columns because the join is a left join.
    Q_OrdemProducao.close();
    Q_OrdemProducao.param("CODIGO_PRODUTO").setAsString(c.FCodigoProduto);
    Q_OrdemProducao.open();
    Q_OrdemProducao.first();
    // Only the first row decides. An order id that reads as 0 sets ERROR_0006, and nothing here
    // clears an earlier vERRO.
    if (Numero(Campo(Q_OrdemProducao, "ID_TABELA_PCP")) == 0)
        c.vERRO = kErro0006;
}

// Last resort when the priority list is empty: it takes the first order for the product and opens
// that order's item in Q_DetalhesProduto. If nothing is found it sets no error and leaves generica
// and Q_DetalhesProduto untouched; the caller's Q_OrdemProducao check then reports the missing
// order.
void TCicloProducao::BuscarOrdemPrioritaria() {
    auto& c = caixa;
    auto& prioridade = Q_Prioridade_OP;
    prioridade.close();
    prioridade.param("codigo_produto").setAsString(c.FCodigoProduto);
    prioridade.open();
    if (prioridade.isEmpty() || Campo(prioridade, "id_tabela_pcp").isNullOrEmpty())
        return;
    c.generica = Numero(Campo(prioridade, "generica"));
    Q_DetalhesProduto.close();
    // InserirLoteEntrada later reads these ORDEM_PRODUCAO and ID_ITEM_TABELA_PCP parameters back
    // as the box's order and item.
    Q_DetalhesProduto.param("ORDEM_PRODUCAO")
        .setAsFloat(Numero(Campo(prioridade, "id_tabela_pcp")));
    Q_DetalhesProduto.param("ID_ITEM_TABELA_PCP")
        .setValue(db::ParamType::Float, Campo(prioridade, "id_item_tabela_pcp"));
    Q_DetalhesProduto.param("CODIGO_PRODUTO").setAsString(c.FCodigoProduto);
    Q_DetalhesProduto.param("ORIGEM").setAsString(c.Origem);
    Q_DetalhesProduto.open();
}

void TCicloProducao::CarregarDadosItem(const std::string& codigo_produto) {
    auto& c = caixa;
    // "0" and the empty code mean no product, and the method returns with nothing changed.
    if (codigo_produto.empty() || codigo_produto == "0")
        return;
    BuscarOrdemProducao(codigo_produto);
    // Whatever the fallback opened in Q_DetalhesProduto is discarded here and reopened from
    // Q_OrdemProducao's row, so that row decides the box's item.
    Q_DetalhesProduto.close();

    const double ordem = Numero(Campo(Q_OrdemProducao, "ID_TABELA_PCP"));
    // With no order, ORDEM_PRODUCAO is still bound to 0 and Q_DetalhesProduto stays closed, so
    // later reads of that parameter see 0.
    if (ordem == 0) {
        Q_DetalhesProduto.param("ORDEM_PRODUCAO").setAsFloat(0);
        c.vERRO = kErro0006;
        return;
    }
    Q_DetalhesProduto.param("ORDEM_PRODUCAO").setAsFloat(ordem);
    Q_DetalhesProduto.param("ID_ITEM_TABELA_PCP")
        .setValue(db::ParamType::Float, Campo(Q_OrdemProducao, "ID_ITEM_TABELA_PCP"));
    Q_DetalhesProduto.param("CODIGO_PRODUTO").setAsString(codigo_produto);
    Q_DetalhesProduto.param("ORIGEM").setAsString(c.Origem);
    Q_DetalhesProduto.open();
    // numero_op holds the order as text, e.g. 1234 gives "1234". InserirLoteEntrada's
    // missing-dates error uses it to name the order.
    c.numero_op = FloatToStr(ordem);

    db::Query item(db::kDataBase,
                   "select i.situacao, i.quantidade_produzida, i.id_processo "
                   "from ornix_pcp.item_tabela_pcp i "
                   "join ornix_ven.produto p on p.sequencial_produto = i.sequencial_produto "
                   "where i.id_item_tabela_pcp = :id_item_tabela_pcp");
    item.setFailureUndoes(db::FailureUndoes::Transaction);
    item.param("id_item_tabela_pcp")
        .setAsInteger(static_cast<int64_t>(Numero(Campo(Q_DetalhesProduto, "id_item_tabela_pcp"))));
    item.open();
    // A concluded item ("C") sets ERROR_0016 and stops before vIdProcesso and
    // CarregarDadosItemProduto, so neither is updated for this box.
    if (Campo(item, "situacao").asText() == "C") {
        c.vERRO = kErro0016;
        return;
    }
    // InserirLoteEntrada stores this process, and a value of 0 becomes null there.
    c.vIdProcesso = Numero(Campo(item, "id_processo"));
    CarregarDadosItemProduto();
}

}  // namespace pa::production
