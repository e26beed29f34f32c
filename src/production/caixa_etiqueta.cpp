// The label hand-off on the cycle's side: the box's records read for the label step, and what a
// box label that failed leaves in the box and in the production log.
#include <exception>

#include "common/number_text.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/tara.h"

namespace pa::production {

TCaixaEtiqueta TCicloProducao::CaixaEtiqueta() {
    const TDadosCaixa& c = caixa;
    const db::Query& item = Q_DetalhesProduto;
    TCaixaEtiqueta e;
    e.FCodigoProduto = c.FCodigoProduto;
    e.Operacao = c.Operacao;
    e.Origem = c.Origem;
    e.v_origem = c.v_origem;
    e.data_producao = c.data_producao;
    e.p_data = c.p_data;
    e.data_validade = DataValidade();
    e.generica = c.generica;
    e.utiliza_rendimento = Numero(c.utiliza_rendimento);
    e.numero_lote = c.numero_lote;
    e.Peso_Gravar = c.Peso_Gravar;
    e.vPesoPadraoReal = c.vPesoPadraoReal;
    e.peso_bruto = PesoBrutoEtiqueta(c);
    e.tara = TaraEtiqueta(c);
    e.tara_embalagem = c.tara_embalagem;
    e.peso_embalagem_externa = c.peso_embalagem_externa;
    e.idioma_padrao = c.idioma_padrao;
    e.peso_minimo = c.peso_minimo;
    e.peso_maximo = c.peso_maximo;
    e.parametro_lote = c.parametro_lote;
    e.tipo_movimento = c.tipo_movimento;
    e.reprocessa = c.reprocessa;
    e.producao = c.producao;
    e.reimpressao = c.reimpressao;
    e.operacao_lote = c.operacao_lote;
    e.v_especieMovimento = c.v_especieMovimento;
    e.vLinhaProducao = c.vLinhaProducao;
    e.utilizaControlePC = c.utilizaControlePC;

    e.data_abate = Campo(item, "data_abate");
    e.dias_congelamento = Numero(Campo(item, "dias_congelamento"));
    e.qtd_minima_pecas = Numero(Campo(item, "qtd_minima_pecas"));
    e.qtd_maxima_pecas = Numero(Campo(item, "qtd_maxima_pecas"));
    e.tipo_unidade_medida = Campo(item, "tipo_unidade_medida").asText();
    e.sexo = Campo(item, "sexo");
    e.ID_ORDEM_VENDA = Campo(item, "ID_ORDEM_VENDA");
    e.ID_TABELA_PCP = Campo(item, "ID_TABELA_PCP");
    e.ID_ITEM_TABELA_PCP = Campo(item, "ID_ITEM_TABELA_PCP");
    e.sequencial_produto = Numero(Campo(item, "sequencial_produto"));
    e.CODIGO_PRODUTO = Campo(item, "CODIGO_PRODUTO");

    e.imprime_empresa = Numero(Campo(Q_Parametros, "imprime_empresa"));
    e.informar_layout_reprocesso = Numero(Campo(Q_Parametros, "informar_layout_reprocesso"));
    e.sif = Campo(Q_Parametros, "sif").asText();
    e.REPROCESSAMENTO = Campo(Q_Parametros, "REPROCESSAMENTO");
    e.RECLASSIFICACAO = Campo(Q_Parametros, "RECLASSIFICACAO");
    e.codigo_fabrica = Campo(Q_LinhaProducao, "codigo_fabrica").asText();

    e.nome_estacao = selecao.nome_estacao;
    e.id_processo = selecao.id_processo;
    return e;
}

TCaixaErroEtiqueta TCicloProducao::CaixaErroEtiqueta() const {
    return {Campo(Q_LinhaProducao, "ID_LAYOUT_PRE_ETQ_ERRO"), selecao.nome_estacao};
}

void TCicloProducao::EntregarEtiquetaCaixa(const std::string& numeroCaixa) {
    auto& c = caixa;
    TResultadoEtiqueta resultado;
    try {
        resultado = etiqueta_.ImprimirEtiquetaCaixa(CaixaEtiqueta(), 1, numeroCaixa);
    } catch (const std::exception&) {
        resultado = TResultadoEtiqueta::FalhaEntrega;
    }
    if (resultado == TResultadoEtiqueta::Impressa)
        return;
    c.vERRO = kErro9992;
    if (resultado == TResultadoEtiqueta::FalhaImpressao)
        return;  // recorded once, by the error path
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
