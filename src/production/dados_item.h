// Order item data of a box and its checks: weight limits, piece limits, the standard-weight rule
// and the piece traceability against the raw material of the order.
#pragma once

#include <cstdint>
#include <string>

#include "production/dados_caixa.h"

namespace pa::production {

// Q_DetalhesProduto (:ordem_producao, :id_item_tabela_pcp, :codigo_produto, :origem): the
// product with its order item's data.
extern const char* const kSqlDetalhesProduto;
// Q_ValidarEtiqueta (:ID_ITEM_TABELA_PCP, :CODIGO_PRODUTO): QUANTIDADE_PC_RESTANTE, the pieces
// the raw material that entered the order still allows.
extern const char* const kSqlValidarEtiqueta;

// The number in a piece text; throws ConversionError when it is not a whole number.
int64_t NumeroPecas(const std::string& FPecas);

// Weight limits of an item: its own when above 0, else 70 % and 170 % of the gross weight.
struct TLimitesPeso {
    double minimo = 0, maximo = 0;
};
TLimitesPeso LimitesPeso(double limite_minimo_peso, double limite_maximo_peso, double peso_bruto);

// ERROR_0011 / ERROR_0012 or nullptr.
const char* ErroPecas(int64_t pecas, double peca_minima, double peca_maxima);

// The product's standard weight: used when permitido (permite_peso_padrao 1 and tipo "V").
struct TPesoPadrao {
    bool variavel = false;
    double peso_liquido = 0, variacao_minimo = 0, variacao_maximo = 0;
};
// The weight rule on the net weight in c.Peso_Gravar: the limits peso_minimo/peso_maximo, or the
// standard-weight window (then Peso_Gravar becomes the standard weight and vPesoPadraoReal the
// measured one). Returns ERROR_0008, 0009, 0015 or nullptr.
const char* AplicarRegraPeso(TDadosCaixa& c, const TPesoPadrao& padrao);

}  // namespace pa::production
