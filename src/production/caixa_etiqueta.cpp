// The label hand-off on the cycle's side: the box's records read for the label step, and what a
// box label that failed leaves in the box and in the production log.
#include <exception>

#include "common/number_text.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/tara.h"

namespace pa::production {

// Gathers the label's record from three sources: the box's own fields, the current row of
// Q_DetalhesProduto, and the rows that Q_Parametros and Q_LinhaProducao stand on. Campo reads a
// closed statement as Null, and Numero turns that Null into 0.
CaixaEtiqueta TCicloProducao::DadosEtiqueta() {
    const TDadosCaixa& c = caixa;
    const db::Query& item = Q_DetalhesProduto;
    return {.FCodigoProduto = c.FCodigoProduto,
            .Operacao = c.Operacao,
            .Origem = c.Origem,
            .v_origem = c.v_origem,
            .data_producao = c.data_producao,
            .p_data = c.p_data,
            .data_validade = DataValidade(),
            .generica = c.generica,
            .utiliza_rendimento = Numero(c.utiliza_rendimento),
            .numero_lote = c.numero_lote,
            .Peso_Gravar = c.Peso_Gravar,
            .vPesoPadraoReal = c.vPesoPadraoReal,
            .peso_bruto = PesoBrutoEtiqueta(c),
            .tara = TaraEtiqueta(c),
            .tara_embalagem = c.tara_embalagem,
            .peso_embalagem_externa = c.peso_embalagem_externa,
            .idioma_padrao = c.idioma_padrao,
            .peso_minimo = c.peso_minimo,
            .peso_maximo = c.peso_maximo,
            .parametro_lote = c.parametro_lote,
            .tipo_movimento = c.tipo_movimento,
            .reprocessa = c.reprocessa,
            .producao = c.producao,
            .reimpressao = c.reimpressao,
            .operacao_lote = c.operacao_lote,
            .v_especieMovimento = c.v_especieMovimento,
            .vLinhaProducao = c.vLinhaProducao,
            .utilizaControlePC = c.utilizaControlePC,

            .data_abate = Campo(item, "data_abate"),
            .dias_congelamento = Numero(Campo(item, "dias_congelamento")),
            .qtd_minima_pecas = Numero(Campo(item, "qtd_minima_pecas")),
            .qtd_maxima_pecas = Numero(Campo(item, "qtd_maxima_pecas")),
            .tipo_unidade_medida = Campo(item, "tipo_unidade_medida").asText(),
            .sexo = Campo(item, "sexo"),
            .ID_ORDEM_VENDA = Campo(item, "ID_ORDEM_VENDA"),
            .ID_TABELA_PCP = Campo(item, "ID_TABELA_PCP"),
            .ID_ITEM_TABELA_PCP = Campo(item, "ID_ITEM_TABELA_PCP"),
            .sequencial_produto = Numero(Campo(item, "sequencial_produto")),
            .CODIGO_PRODUTO = Campo(item, "CODIGO_PRODUTO"),

            .imprime_empresa = Numero(Campo(Q_Parametros, "imprime_empresa")),
            .informar_layout_reprocesso = Numero(Campo(Q_Parametros, "informar_layout_reprocesso")),
            .sif = Campo(Q_Parametros, "sif").asText(),
            .REPROCESSAMENTO = Campo(Q_Parametros, "REPROCESSAMENTO"),
            .RECLASSIFICACAO = Campo(Q_Parametros, "RECLASSIFICACAO"),
            .codigo_fabrica = Campo(Q_LinhaProducao, "codigo_fabrica").asText(),

            .nome_estacao = selecao.nome_estacao,
            .id_processo = selecao.id_processo};
}

// Reads the layout from whatever row Q_LinhaProducao stands on. That is the box's own line once
// VerificarPreEtiqueta has reopened it, and otherwise the station's line opened by the
// constructor, so a box that fails before its pre-label is known still gets a layout.
CaixaErroEtiqueta TCicloProducao::DadosEtiquetaErro() const {
    return {Campo(Q_LinhaProducao, "ID_LAYOUT_PRE_ETQ_ERRO"), selecao.nome_estacao};
}

void TCicloProducao::EntregarEtiquetaCaixa(const std::string& numeroCaixa) {
    auto& c = caixa;
    ResultadoEtiqueta resultado;
    try {
        resultado = etiqueta_.ImprimirEtiquetaCaixa(DadosEtiqueta(), 1, numeroCaixa);
    } catch (const std::exception&) {
        resultado = ResultadoEtiqueta::FalhaEntrega;
    }
    if (resultado == ResultadoEtiqueta::Impressa)
        return;
    // A label that was not printed makes this an error box: Turno sees vERRO after ProcessarCaixa
    // and runs CaminhoErro, which records the box with this message.
    c.vERRO = kErro9992;
    if (resultado == ResultadoEtiqueta::FalhaImpressao)
        return;  // recorded once, by the error path
    // On a failed delivery this row is written as well, inside the same transaction, and it
    // carries the entry lot already inserted. For example, a numero_op of "12A" stores 0 as its
    // order.
    TRegistroProducao registro;
    registro.id_linha_producao = Value(static_cast<double>(c.vLinhaProducao));
    registro.id_pre_etiqueta = Value(NumeroPreEtiqueta(c.FNumeroCaixa));
    registro.id_lote_entrada = c.vIdLoteEntrada > 0 ? Value(c.vIdLoteEntrada) : Value::null();
    registro.data_producao = c.data_producao;
    registro.id_tabela_pcp = Value(TryStrToFloat(c.numero_op).value_or(0));
    registro.mensagem_erro = c.vERRO;
    InserirProducaoAutomatica(registro);
}

}  // namespace pa::production
