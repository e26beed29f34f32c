/*
 * Builds the TEtiqueta record for a carton label from the box being weighed and the station's
 * settings, has TGeraEtiquetaTesteira print it, and waits until it finishes. EtiquetaCaixa fills
 * the record, taking its layout from BuscarLayoutEtiqueta. That method asks the production order's
 * item first and falls back to the product's material. ImprimirEtiquetaCaixa logs the outcome,
 * tells `aoImprimir` when it is set, and keeps a failed print apart from a failure to deliver.
 * EtiquetaErro and ImpressaoErro do the same for the error pre-label, which goes through the print
 * spool and reports only true or false.
 */
#include "labels/etapa_etiqueta_caixa.h"

#include <exception>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "labels/gera_etiqueta.h"
#include "platform/station_log.h"
#include "production/campos.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

using production::CaixaErroEtiqueta;
using production::CaixaEtiqueta;
using production::Numero;
using production::ResultadoEtiqueta;

namespace {

// Returns the reprocess layout and its active flag when :layout_reprocesso is 'S', else the
// regular ones; the left joins keep the item row even when a layout id matches no layout_exp row.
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

// Finds the product's layout through its material; the inner join gives no row when the material
// names no existing layout.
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

double TEtapaEtiquetaCaixa::BuscarLayoutEtiqueta(const CaixaEtiqueta& c) {
    // Both queries are closed first so that a previous box's result cannot be read. For an RE
    // operation Q_Layout_Ordem stays closed and the check below falls through to Q_Layout.
    Q_Layout_Ordem.close();
    Q_Layout.close();
    if (c.Operacao != "RE") {
        // The reprocess layout is asked for only when the box is marked to inform it and the
        // operation is RP.
        const bool reprocesso = c.informar_layout_reprocesso == 1 && c.Operacao == "RP";
        Q_Layout_Ordem.param("layout_reprocesso").setAsString(reprocesso ? "S" : "N");
        Q_Layout_Ordem.param("codigo_produto").setValue(db::ParamType::Float, c.CODIGO_PRODUTO);
        Q_Layout_Ordem.param("id_tabela_pcp").setValue(db::ParamType::Float, c.ID_TABELA_PCP);
        Q_Layout_Ordem.open();
    }
    // An order item row decides the layout without its ATIVO column being consulted, unlike the
    // product query below.
    if (Q_Layout_Ordem.active() && !Q_Layout_Ordem.isEmpty())
        return Numero(production::Campo(Q_Layout_Ordem, "ID_LAYOUT_EXP"));
    Q_Layout.param("CODIGO_PRODUTO").setValue(db::ParamType::Float, c.CODIGO_PRODUTO);
    Q_Layout.open();
    // An inactive product layout gives 0 instead of its id.
    if (Numero(production::Campo(Q_Layout, "ATIVO")) == 0)
        return 0;
    return Numero(production::Campo(Q_Layout, "ID_LAYOUT_EXP"));
}

TEtiqueta TEtapaEtiquetaCaixa::EtiquetaCaixa(const CaixaEtiqueta& c, int qtd,
                                             const std::string& numeroCaixa) {
    // Slaughter date, freezing date and sex come from the lot only when the operation is not RE
    // and the origin is not T; otherwise they stay null.
    const bool dadosDoLote = c.Operacao != "RE" && c.Origem != "T";
    // A null or empty date becomes TDateTime(0) rather than null.
    auto data = [](const Value& v) { return v.isNullOrEmpty() ? TDateTime(0) : v.asDateTime(); };

    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = qtd;
    e.numeroCaixa = numeroCaixa;
    e.imprimeCodigoFabricaCodBar = c.imprime_empresa == 1;
    e.codigoFabricaCodBar = c.codigo_fabrica;
    e.codigoCliente = e.codigoProdutoSimilar = e.sequencialProdutoSimilar = e.idLocalProducao =
        Value::null();

    e.dataProducao = data(c.data_producao);
    e.dataImpressa = c.p_data;
    e.dataValidade = data(c.data_validade);
    e.dataAbate = dadosDoLote && !c.data_abate.isNullOrEmpty()
                      ? Value::dateTime(c.data_abate.asDateTime())
                      : Value::null();
    // The freezing date is the printed date plus the freezing days, e.g. p_data plus 3 days when
    // dias_congelamento is 3; zero or negative days leaves it null.
    e.dataCongelamento = dadosDoLote && c.dias_congelamento > 0
                             ? Value::dateTime(c.p_data + c.dias_congelamento)
                             : Value::null();

    e.OrdemProducaoGenerica = c.generica == 0;
    e.utilizaRendimento = c.utiliza_rendimento == 1;
    e.origemProcessoLinha = c.v_origem;
    e.operacaoProcessoTela = c.Operacao;
    // A lot number that does not parse as a number becomes 0.
    e.numeroLote = TryStrToFloat(c.numero_lote).value_or(0);
    e.pesoLiquido = c.Peso_Gravar;
    e.pesoPadraoReal = c.vPesoPadraoReal;
    e.pesoBruto = c.peso_bruto;
    e.tara = c.tara;
    e.taraEmbalagem = c.tara_embalagem;
    e.taraCaixa = c.peso_embalagem_externa;
    e.qtdPcMinima = static_cast<int32_t>(c.qtd_minima_pecas);
    e.qtdPcMaxima = static_cast<int32_t>(c.qtd_maxima_pecas);
    e.unidadeMedidaProduto = c.tipo_unidade_medida;
    e.idIdioma = Value(c.idioma_padrao);
    // This runs the layout queries, so building the record reads the database.
    e.idLayoutImpressao = BuscarLayoutEtiqueta(c);
    e.portaImpressora = estacao_.PORTA_IMPRESSORA_1;
    e.pesoMinimo = c.peso_minimo;
    e.pesoMaximo = c.peso_maximo;
    e.codigoSif = c.sif;
    e.idParametroLote = c.parametro_lote;
    e.tipoEmbalagem = Value(1);

    e.tipoMovimento = c.tipo_movimento;
    // Reprocessing is checked first, so a box with reprocessa set gets REP even when operacao_lote
    // is RC. Each branch keeps tipo_movimento unless its own movement type is filled in.
    if (c.reprocessa || c.operacao_lote == "RP") {
        e.especieMovimento = kEspecieReprocessamento;
        if (!c.REPROCESSAMENTO.isNullOrEmpty())
            e.tipoMovimento = Numero(c.REPROCESSAMENTO);
    } else if (c.operacao_lote == "RC") {
        e.especieMovimento = kEspecieReclassificacao;
        if (!c.RECLASSIFICACAO.isNullOrEmpty())
            e.tipoMovimento = Numero(c.RECLASSIFICACAO);
    } else {
        e.especieMovimento = c.v_especieMovimento;
    }

    e.idLinhaProducao = c.vLinhaProducao;
    e.producao = c.producao ? 1 : 0;
    e.reimpressao = c.reimpressao ? 1 : 0;
    e.reprocessamento = c.reprocessa ? 1 : 0;
    e.idLoteAnteriorRep = Value::null();
    e.sexo = dadosDoLote ? c.sexo : Value::null();
    e.idOrdemVenda = c.ID_ORDEM_VENDA;
    e.idTabelaPcp = c.ID_TABELA_PCP;
    e.idItemTabelaPcp = c.ID_ITEM_TABELA_PCP;
    e.sequencialProduto = c.sequencial_produto;
    e.codigoProduto = c.CODIGO_PRODUTO.asText();
    e.validaPcPrdRastreabilidade = c.utilizaControlePC;
    e.nomeTerminal = c.nome_estacao;
    e.idProcesso = c.id_processo;
    e.agruparProcesso = estacao_.AGRUPAR;
    // Process production counts as in use only when the station has two or more sibling processes.
    e.utilizaProcessoProducao = estacao_.POSSUI_PROCESSO_IRMAO > 1;
    e.avisoSemEspera = true;
    return e;
}

ResultadoEtiqueta TEtapaEtiquetaCaixa::ImprimirEtiquetaCaixa(const CaixaEtiqueta& caixa, int qtd,
                                                             const std::string& numeroCaixa) {
    // A box with no product code is reported as printed without building or sending anything, and
    // aoImprimir is not called.
    if (Trim(caixa.FCodigoProduto).empty())
        return ResultadoEtiqueta::Impressa;
    try {
        const auto estado =
            TGeraEtiquetaTesteira::CriarEtq(EtiquetaCaixa(caixa, qtd, numeroCaixa), false);
        // The outcome is read only after the print has ended, so FalhaImpressao reflects the
        // finished run.
        estado->AguardarTermino();
        if (estado->FalhaImpressao()) {
            qCWarning(platform::lcLabels).noquote()
                << "etiqueta da caixa" << numeroCaixa.c_str() << "não impressa";
            if (aoImprimir) {
                const std::string motivo = estado->MotivoFalha();
                // When the print state gives no reason, the message names the station's first
                // printer port.
                aoImprimir(false, motivo.empty() ? "etiqueta não impressa na porta " +
                                                       Trim(estacao_.PORTA_IMPRESSORA_1)
                                                 : motivo);
            }
            return ResultadoEtiqueta::FalhaImpressao;
        }
        qCInfo(platform::lcLabels).noquote()
            << "etiqueta da caixa" << numeroCaixa.c_str() << "impressa," << qtd << "cópia(s)";
        if (aoImprimir)
            aoImprimir(true, {});
        return ResultadoEtiqueta::Impressa;
    } catch (const std::exception& e) {
        qCWarning(platform::lcLabels).noquote()
            << "etiqueta da caixa" << numeroCaixa.c_str() << "não entregue:" << e.what();
        if (aoImprimir)
            aoImprimir(false, e.what());
        return ResultadoEtiqueta::FalhaEntrega;
    }
}

TEtiqueta TEtapaEtiquetaCaixa::EtiquetaErro(const CaixaErroEtiqueta& caixa, int qtd, double idioma,
                                            const std::string& NumeroCaixa) {
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.portaImpressora = Trim(estacao_.PORTA_IMPRESSORA_1);
    e.idLayoutImpressao = Numero(caixa.ID_LAYOUT_PRE_ETQ_ERRO);
    e.codigoEmpresa = EmpresaAtual();
    // A language of 0 falls back to 14.0.
    e.idIdioma = Value(idioma == 0 ? 14.0 : idioma);
    e.qtdEtiquetas = qtd;
    // The error label is queued in the printer's spool rather than sent to the port.
    e.usaSpoolImpressora = true;
    e.numeroCaixa = NumeroCaixa;
    e.dataBaseName = "data_base";
    e.nomeTerminal = caixa.nome_estacao;
    e.avisoSemEspera = true;
    return e;
}

bool TEtapaEtiquetaCaixa::ImpressaoErro(const CaixaErroEtiqueta& caixa, int qtd, double idioma,
                                        const std::string& NumeroCaixa) {
    try {
        // Only an exception makes this return false; a print state that reports a failed print
        // still returns true.
        TGeraEtiquetaTesteira::CriarEtq(EtiquetaErro(caixa, qtd, idioma, NumeroCaixa), false)
            ->AguardarTermino();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace pa::labels
