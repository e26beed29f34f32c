// What a box is, as its labels need it: one record the cycle reads from its state and its open
// statements, handed to the label step, which needs nothing else of the cycle.
#pragma once

#include <cstdint>
#include <string>

#include "common/datetime.h"
#include "common/value.h"

namespace pa::production {

// The recorded box, for its label.
struct CaixaEtiqueta {
    // The box (TDadosCaixa).
    std::string FCodigoProduto;
    std::string Operacao, Origem, v_origem;
    Value data_producao;
    TDateTime p_data = 0;
    Value data_validade;  // DataValidade: the item's, or computed from its days
    double generica = 0;
    double utiliza_rendimento = 0;
    std::string numero_lote;
    double Peso_Gravar = 0, vPesoPadraoReal = 0;
    double peso_bruto = 0, tara = 0;  // the label's gross weight and tare
    double tara_embalagem = 0, peso_embalagem_externa = 0;
    double idioma_padrao = 0;
    double peso_minimo = 0, peso_maximo = 0;
    double parametro_lote = 0;
    double tipo_movimento = 0;
    bool reprocessa = false, producao = false, reimpressao = false;
    std::string operacao_lote;
    std::string v_especieMovimento;
    int32_t vLinhaProducao = 0;
    bool utilizaControlePC = false;

    // The order item's details (Q_DetalhesProduto).
    Value data_abate;
    double dias_congelamento = 0;
    double qtd_minima_pecas = 0, qtd_maxima_pecas = 0;
    std::string tipo_unidade_medida;
    Value sexo;
    Value ID_ORDEM_VENDA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP;
    double sequencial_produto = 0;
    Value CODIGO_PRODUTO;

    // The company's parameters (Q_Parametros) and the line (Q_LinhaProducao).
    double imprime_empresa = 0;
    double informar_layout_reprocesso = 0;
    std::string sif;
    Value REPROCESSAMENTO, RECLASSIFICACAO;
    std::string codigo_fabrica;

    // The station.
    std::string nome_estacao;
    double id_processo = 0;
};

// The failed box, for its error label.
struct CaixaErroEtiqueta {
    Value ID_LAYOUT_PRE_ETQ_ERRO;  // the line's error-label layout
    std::string nome_estacao;
};

}  // namespace pa::production
