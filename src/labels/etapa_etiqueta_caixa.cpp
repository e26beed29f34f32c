#include "labels/etapa_etiqueta_caixa.h"

#include <exception>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "labels/gera_etiqueta.h"
#include "production/campos.h"
#include "production/mensagens_erro.h"
#include "production/tara.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

using production::Campo;
using production::Numero;
using production::TCicloProducao;

namespace {

const char* const kSqlLayoutOrdem = R"(select case when :layout_reprocesso = 'S'
            then i.id_layout_exp_reprocesso else i.id_layout_exp end id_layout_exp,
       i.id_idioma, i.id_layout_exp_reprocesso,
       case when :layout_reprocesso = 'S' then le.ativo else l.ativo end ativo
  from ornix_pcp.item_tabela_pcp i
  join ornix_ven.produto p on p.sequencial_produto = i.sequencial_produto
  left join ornix_ven.layout_exp l on l.id_layout_exp = i.id_layout_exp
  left join ornix_ven.layout_exp le on le.id_layout_exp = i.id_layout_exp_reprocesso
 where p.codigo_produto = :codigo_produto
   and i.id_tabela_pcp = :id_tabela_pcp)";

const char* const kSqlLayout = R"(SELECT M.ID_LAYOUT_EXP, L.ID_IDIOMA, L.ATIVO
  FROM ORNIX_VEN.PRODUTO P
  JOIN ORNIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  JOIN ORNIX_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)";

// The station never names species of its own for reprocessed and reclassified boxes.
constexpr const char* kEspecieReprocessamento = "REP";
constexpr const char* kEspecieReclassificacao = "RCL";

}  // namespace

TEtapaEtiquetaCaixa::TEtapaEtiquetaCaixa(TEstacaoEtiqueta estacao)
    : Q_Layout_Ordem(db::kDataBase, kSqlLayoutOrdem),
      Q_Layout(db::kDataBase, kSqlLayout),
      estacao_(std::move(estacao)) {}

double TEtapaEtiquetaCaixa::BuscarLayoutEtiqueta(TCicloProducao& ciclo) {
    const auto& c = ciclo.caixa;
    const auto& item = ciclo.Q_DetalhesProduto;
    Q_Layout_Ordem.close();
    Q_Layout.close();
    if (c.Operacao != "RE") {
        const bool reprocesso =
            Numero(Campo(ciclo.Q_Parametros, "informar_layout_reprocesso")) == 1 &&
            c.Operacao == "RP";
        Q_Layout_Ordem.param("layout_reprocesso").setAsString(reprocesso ? "S" : "N");
        Q_Layout_Ordem.param("codigo_produto")
            .setValue(db::ParamType::Float, Campo(item, "CODIGO_PRODUTO"));
        Q_Layout_Ordem.param("id_tabela_pcp")
            .setValue(db::ParamType::Float, Campo(item, "id_tabela_pcp"));
        Q_Layout_Ordem.open();
    }
    if (Q_Layout_Ordem.active() && !Q_Layout_Ordem.isEmpty())
        return Numero(Campo(Q_Layout_Ordem, "ID_LAYOUT_EXP"));
    Q_Layout.param("CODIGO_PRODUTO").setValue(db::ParamType::Float, Campo(item, "CODIGO_PRODUTO"));
    Q_Layout.open();
    if (Numero(Campo(Q_Layout, "ATIVO")) == 0)
        return 0;
    return Numero(Campo(Q_Layout, "ID_LAYOUT_EXP"));
}

TEtiqueta TEtapaEtiquetaCaixa::EtiquetaCaixa(TCicloProducao& ciclo, int qtd,
                                             const std::string& numeroCaixa) {
    const auto& c = ciclo.caixa;
    const auto& item = ciclo.Q_DetalhesProduto;
    const auto& parametros = ciclo.Q_Parametros;
    const bool dadosDoLote = c.Operacao != "RE" && c.Origem != "T";
    auto data = [](const Value& v) { return v.isNullOrEmpty() ? TDateTime(0) : v.asDateTime(); };

    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = qtd;
    e.numeroCaixa = numeroCaixa;
    e.imprimeCodigoFabricaCodBar = Numero(Campo(parametros, "imprime_empresa")) == 1;
    e.codigoFabricaCodBar = Campo(ciclo.Q_LinhaProducao, "codigo_fabrica").asText();
    e.codigoCliente = e.codigoProdutoSimilar = e.sequencialProdutoSimilar = e.idLocalProducao =
        Value::null();

    e.dataProducao = data(c.data_producao);
    e.dataImpressa = c.p_data;
    e.dataValidade = data(ciclo.DataValidade());
    const Value abate = Campo(item, "data_abate");
    e.dataAbate =
        dadosDoLote && !abate.isNullOrEmpty() ? Value::dateTime(abate.asDateTime()) : Value::null();
    const double diasCongelamento = Numero(Campo(item, "dias_congelamento"));
    e.dataCongelamento = dadosDoLote && diasCongelamento > 0
                             ? Value::dateTime(c.p_data + diasCongelamento)
                             : Value::null();

    e.OrdemProducaoGenerica = c.generica == 0;
    e.utilizaRendimento = Numero(c.utiliza_rendimento) == 1;
    e.origemProcessoLinha = c.v_origem;
    e.operacaoProcessoTela = c.Operacao;
    e.numeroLote = TryStrToFloat(c.numero_lote).value_or(0);
    e.pesoLiquido = c.Peso_Gravar;
    e.pesoPadraoReal = c.vPesoPadraoReal;
    e.pesoBruto = production::PesoBrutoEtiqueta(c);
    e.tara = production::TaraEtiqueta(c);
    e.taraEmbalagem = c.tara_embalagem;
    e.taraCaixa = c.peso_embalagem_externa;
    e.qtdPcMinima = static_cast<int32_t>(Numero(Campo(item, "qtd_minima_pecas")));
    e.qtdPcMaxima = static_cast<int32_t>(Numero(Campo(item, "qtd_maxima_pecas")));
    e.unidadeMedidaProduto = Campo(item, "tipo_unidade_medida").asText();
    e.idIdioma = Value(c.idioma_padrao);
    e.idLayoutImpressao = BuscarLayoutEtiqueta(ciclo);
    e.portaImpressora = estacao_.PORTA_IMPRESSORA_1;
    e.pesoMinimo = c.peso_minimo;
    e.pesoMaximo = c.peso_maximo;
    e.codigoSif = Campo(parametros, "sif").asText();
    e.idParametroLote = c.parametro_lote;
    e.tipoEmbalagem = Value(1);

    e.tipoMovimento = c.tipo_movimento;
    if (c.reprocessa || c.operacao_lote == "RP") {
        e.especieMovimento = kEspecieReprocessamento;
        if (const Value t = Campo(parametros, "REPROCESSAMENTO"); !t.isNullOrEmpty())
            e.tipoMovimento = Numero(t);
    } else if (c.operacao_lote == "RC") {
        e.especieMovimento = kEspecieReclassificacao;
        if (const Value t = Campo(parametros, "RECLASSIFICACAO"); !t.isNullOrEmpty())
            e.tipoMovimento = Numero(t);
    } else {
        e.especieMovimento = c.v_especieMovimento;
    }

    e.idLinhaProducao = c.vLinhaProducao;
    e.producao = c.producao ? 1 : 0;
    e.reimpressao = c.reimpressao ? 1 : 0;
    e.reprocessamento = c.reprocessa ? 1 : 0;
    e.idLoteAnteriorRep = Value::null();
    e.sexo = dadosDoLote ? Campo(item, "sexo") : Value::null();
    e.idOrdemVenda = Campo(item, "ID_ORDEM_VENDA");
    e.idTabelaPcp = Campo(item, "ID_TABELA_PCP");
    e.idItemTabelaPcp = Campo(item, "ID_ITEM_TABELA_PCP");
    e.sequencialProduto = Numero(Campo(item, "sequencial_produto"));
    e.codigoProduto = Campo(item, "codigo_produto").asText();
    e.validaPcPrdRastreabilidade = c.utilizaControlePC;
    e.nomeTerminal = ciclo.selecao.nome_estacao;
    e.idProcesso = ciclo.selecao.id_processo;
    e.agruparProcesso = estacao_.AGRUPAR;
    e.utilizaProcessoProducao = estacao_.POSSUI_PROCESSO_IRMAO > 1;
    e.avisoSemEspera = true;
    return e;
}

void TEtapaEtiquetaCaixa::ImprimirEtiquetaCaixa(TCicloProducao& ciclo, int qtd,
                                                const std::string& numeroCaixa) {
    auto& c = ciclo.caixa;
    if (Trim(c.FCodigoProduto).empty())
        return;
    try {
        const auto estado =
            TGeraEtiquetaTesteira::CriarEtq(EtiquetaCaixa(ciclo, qtd, numeroCaixa), false);
        estado->AguardarTermino();
        // A label that did not reach its printer: the cycle's error path records it, once.
        if (estado->FalhaImpressao())
            c.vERRO = production::kErro9992;
    } catch (const std::exception&) {
        // A hand-off that fails writes its own label-failure record before the error path's.
        c.vERRO = production::kErro9992;
        production::TRegistroProducao registro;
        registro.id_linha_producao = Value(static_cast<double>(c.vLinhaProducao));
        registro.id_pre_etiqueta = Value(production::NumeroPreEtiqueta(c.FNumeroCaixa));
        registro.id_lote_entrada = c.vIdLoteEntrada > 0 ? Value(c.vIdLoteEntrada) : Value::null();
        registro.data_producao = c.data_producao;
        registro.id_tabela_pcp = Value(TryStrToFloat(c.numero_op).value_or(0));
        registro.mensagem_erro = c.vERRO;
        ciclo.InserirProducaoAutomatica(registro);
    }
}

TEtiqueta TEtapaEtiquetaCaixa::EtiquetaErro(TCicloProducao& ciclo, int qtd, double idioma,
                                            const std::string& NumeroCaixa) {
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.portaImpressora = Trim(estacao_.PORTA_IMPRESSORA_1);
    e.idLayoutImpressao = Numero(Campo(ciclo.Q_LinhaProducao, "ID_LAYOUT_PRE_ETQ_ERRO"));
    e.codigoEmpresa = EmpresaAtual();
    e.idIdioma = Value(idioma == 0 ? 14.0 : idioma);
    e.qtdEtiquetas = qtd;
    e.usaSpoolImpressora = true;
    e.numeroCaixa = NumeroCaixa;
    e.dataBaseName = "data_base";
    e.nomeTerminal = ciclo.selecao.nome_estacao;
    e.avisoSemEspera = true;
    return e;
}

bool TEtapaEtiquetaCaixa::ImpressaoErro(TCicloProducao& ciclo, int qtd, double idioma,
                                        const std::string& NumeroCaixa) {
    try {
        TGeraEtiquetaTesteira::CriarEtq(EtiquetaErro(ciclo, qtd, idioma, NumeroCaixa), false)
            ->AguardarTermino();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace pa::labels
