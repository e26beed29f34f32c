/*
 * Works out a box's tare from its product's packaging and, for carcass cuts, the hook weights.
 * CalcularTara opens Q_Tara for the product and the order item, and copies its columns and the
 * item and company hook tares into plain structs. It hands them to ComporTara, which writes the
 * tare parts into the box. TaraEtiqueta and PesoBrutoEtiqueta derive the label's tare and gross
 * weight from those parts, so they must run after ComporTara.
 */
#include "production/tara.h"

#include <cmath>

#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/dados_item.h"

namespace pa::production {

// Packaging and tares of a product by code, with its order item's tares when the item key matches.
// A nonzero item order-production tare replaces the packaging weight, and the item tares summed
// give tara_embalagem_prg. tara_total is the gross weight from ornix_ven.peso_bruto_produto for
// :p_qtd_pc pieces.
const char* const kSqlTara =
    R"(select nvl(emb.utiliza_embalagem_plastica, 0) utiliza_embalagem_plastica,
       nvl(emb.peso_embalagem_plastica, 0) peso_embalagem_plastica,
       nvl(case when nvl(i.tara_ordem_producao, 0) <> 0 then i.tara_ordem_producao
                else emb.peso end, 0) peso_embalagem,
       nvl(p.quantidade_embalagem, 0) quantidade_embalagem,
       nvl(p.embalagem_individual, 0) embalagem_individual,
       nvl(p.embalagem_coletiva, 0) embalagem_coletiva,
       nvl(i.tara_embalagem, 0) + nvl(i.tara_ordem_producao, 0) tara_embalagem_prg,
       nvl(i.tara_embalagem,
           ornix_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1,
                                        i.tara_ordem_producao)
           - nvl(case when nvl(i.tara_ordem_producao, 0) <> 0 then i.tara_ordem_producao
                      else emb.peso end, 0)) tara_embalagem,
       ornix_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, 0) tara_total
  from ornix_ven.produto p
  left join ornix_ven.embalagem emb on emb.id_embalagem = p.id_embalagem
  left join ornix_pcp.item_tabela_pcp i
         on i.sequencial_produto = p.sequencial_produto
        and i.id_item_tabela_pcp = :id_item_tabela_pcp
 where p.codigo_produto = :codigo_produto)";

namespace {

// Rounds to 3 decimals, halves away from zero: 0.0126 gives 0.013.
double Arredondar3(double v) {
    return std::round(v * 1000) / 1000;
}

// Zeroes every tare part, so a box whose item query is inactive keeps no leftover tare.
void ZerarTara(TDadosCaixa& c) {
    c.p_pesoCarretilha = c.p_pesoGancheira = c.peso_embalagem_externa = c.tara_embalagem = 0;
    c.taraAgregada = c.peso_embalagem_agregado = c.p_tara = 0;
}

}  // namespace

void ComporTara(TDadosCaixa& c, const TTaraEmbalagem& e, const TTaraCarcaca& carcaca) {
    ZerarTara(c);
    c.vUtilizaEmbalagemPlastica = e.utiliza_embalagem_plastica;
    c.peso_embalagem_externa = e.peso_embalagem;
    c.tara_embalagem = e.tara_embalagem;
    double deducao = 0;
    // With plastic packaging, the outer weight becomes the added tare and only its difference from
    // the plastic weight is deducted: 0.5 outer and 0.1 plastic deduct 0.4.
    if (c.vUtilizaEmbalagemPlastica == 1) {
        c.peso_embalagem_agregado = e.peso_embalagem_plastica;
        c.taraAgregada = c.peso_embalagem_externa;
        deducao = c.peso_embalagem_externa - c.peso_embalagem_agregado;
    }
    // The programmed item tare is used when positive, else the product's total: 1.2 - 0.4 = 0.8.
    c.p_tara = (e.tara_embalagem_prg > 0 ? e.tara_embalagem_prg : e.tara_total) - deducao;
    // Hooks count only for carcass cuts; each uses the product's tare when positive, else the
    // company's.
    if (carcaca.corteCarcaca) {
        c.p_pesoCarretilha =
            carcaca.carretilhaProduto > 0 ? carcaca.carretilhaProduto : carcaca.carretilhaEmpresa;
        if (carcaca.utilizaGancheira)
            c.p_pesoGancheira =
                carcaca.gancheiraProduto > 0 ? carcaca.gancheiraProduto : carcaca.gancheiraEmpresa;
    }
    c.p_tara += c.p_pesoCarretilha + c.p_pesoGancheira;
}

double TaraEtiqueta(const TDadosCaixa& c) {
    // Each part is rounded before it is subtracted: 2.8 - 2.0 - 0 - 0.1 = 0.7, and adding the
    // added tare of 0.5 gives 1.2, the product's total in the example above.
    double t = Arredondar3(Arredondar3(c.p_tara) - Arredondar3(c.p_pesoCarretilha));
    t = Arredondar3(t - Arredondar3(c.p_pesoGancheira));
    t = Arredondar3(t - Arredondar3(c.peso_embalagem_agregado));
    return t + c.taraAgregada;
}

double PesoBrutoEtiqueta(const TDadosCaixa& c) {
    return c.Peso_Gravar + c.taraAgregada;
}

void TCicloProducao::CalcularTara() {
    auto& c = caixa;
    ZerarTara(c);
    Q_Tara.close();
    const auto& item = Q_DetalhesProduto;
    if (!item.active())
        return;
    // The piece count goes to the gross-weight function only when the box has pieces; an empty or
    // "0" count leaves p_qtd_pc unset here.
    if (!c.FPecas.empty() && c.FPecas != "0")
        Q_Tara.param("p_qtd_pc").setAsFloat(static_cast<double>(NumeroPecas(c.FPecas)));
    Q_Tara.param("codigo_produto").setValue(db::ParamType::Text, Campo(item, "CODIGO_PRODUTO"));
    Q_Tara.param("ID_ITEM_TABELA_PCP")
        .setValue(db::ParamType::Float, Campo(Q_OrdemProducao, "id_item_tabela_pcp"));
    Q_Tara.open();

    TTaraEmbalagem embalagem;
    embalagem.utiliza_embalagem_plastica = Numero(Campo(Q_Tara, "utiliza_embalagem_plastica"));
    embalagem.peso_embalagem_plastica = Numero(Campo(Q_Tara, "peso_embalagem_plastica"));
    embalagem.peso_embalagem = Numero(Campo(Q_Tara, "PESO_EMBALAGEM"));
    embalagem.tara_embalagem_prg = Numero(Campo(Q_Tara, "tara_embalagem_prg"));
    embalagem.tara_embalagem = Numero(Campo(Q_Tara, "tara_embalagem"));
    embalagem.tara_total = Numero(Campo(Q_Tara, "TARA_TOTAL"));

    TTaraCarcaca carcaca;
    // The hook tares apply only when the item's tipo_classificacao is "CCO".
    carcaca.corteCarcaca = Campo(item, "tipo_classificacao").asText() == "CCO";
    carcaca.utilizaGancheira = Numero(Campo(item, "utiliza_gancheira")) == 1;
    carcaca.carretilhaProduto = Numero(Campo(item, "tara_carretilha"));
    carcaca.gancheiraProduto = Numero(Campo(item, "tara_gancheira"));
    carcaca.carretilhaEmpresa = Numero(Campo(Q_Parametros, "tara_carretilha"));
    carcaca.gancheiraEmpresa = Numero(Campo(Q_Parametros, "tara_gancheira"));
    ComporTara(c, embalagem, carcaca);
}

}  // namespace pa::production
