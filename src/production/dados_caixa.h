// The reading thread's per-box state: the fields the cycle and its steps read and write, named
// as the thread declares them.
#pragma once

#include <cstdint>
#include <string>

#include "common/value.h"

namespace pa::production {

struct TDadosCaixa {
    // Cleared by LimparDadosCaixa at the start of every turn.
    std::string FRetorno;  // the reading record, stored as string_plc
    std::string vERRO;     // the current error message; every later step runs only while empty
    std::string FCodigoProduto;
    std::string FNumeroCaixa;  // 10-character pre-label number
    std::string FTemperatura, FTipoLinha;
    std::string FPecas;  // 2-character piece count
    std::string FPeso;   // grams, as text
    std::string FPesoUN;
    std::string FSequencialProduto;
    std::string numero_op;  // the box's order, as text
    bool layout_padrao = true;
    Value data_producao, data_Validade, data_abate;  // Null after the reset
    double vIdLoteEntrada = 0;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;

    // Kept from box to box until set again.
    int32_t vLinhaProducao = 0;
    int32_t vImprimiEtiquetaErro = 0;
    std::string Operacao, v_origem, Origem;
    double codigo_empresa = 0;  // company of the pre-label's line
    double codigo_almoxarifado = 0;
    bool producao = false, reprocessa = false, reimpressao = false;
    Value utiliza_rendimento;  // read once from the configuration; 0 when absent
    double generica = 0;       // 1: the box's order has no programming date
    double Peso_Gravar = 0;    // kg: read weight, then net of tare, then maybe the standard
    double peso_minimo = 0, peso_maximo = 0;
    double peca_minima = 0, peca_maxima = 0;
    double pesopadraoMinimo = 0, pesopadraoMaximo = 0;
    double idioma_padrao = 0;
    double parametro_lote = 0;
    std::string operacao_lote, numero_lote, sexo;
    bool utilizaControlePC = false;
    // Dates (days since 1899-12-30).
    TDateTime p_data = 0;
    Value data_impressa;
    double tipo_movimento = 0;
    // Tare, kg.
    double p_tara = 0, tara_embalagem = 0, peso_embalagem_externa = 0;
    double vUtilizaEmbalagemPlastica = 0, peso_embalagem_agregado = 0, taraAgregada = 0;
    double p_pesoCarretilha = 0, p_pesoGancheira = 0;
    std::string v_especieMovimento;

    // The per-box part of LimparDadosCaixa.
    void Limpar();
};

}  // namespace pa::production
