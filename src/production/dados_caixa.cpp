/*
 * Resets only the per-box fields before each turn. The fields kept from box to box, such as the
 * lot parameters, limits and tare, keep their last values.
 */
#include "production/dados_caixa.h"

namespace pa::production {

void TDadosCaixa::Limpar() {
    vERRO.clear();
    FCodigoProduto.clear();
    FNumeroCaixa.clear();
    FTemperatura.clear();
    FTipoLinha.clear();
    FPecas.clear();
    FPeso.clear();
    FPesoUN.clear();
    FSequencialProduto.clear();
    FRetorno.clear();
    numero_op.clear();
    layout_padrao = true;
    data_producao = Value::null();
    data_Validade = Value::null();
    data_abate = Value::null();
    vIdLoteEntrada = 0;
    vPesoPadraoReal = 0;
    vIdProcesso = 0;
}

}  // namespace pa::production
