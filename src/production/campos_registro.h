// The fields of a box's reading record (FRetorno), read by their positions in its 8-bit text, as
// the cycle reads them before and after it looks the pre-label up. A field that does not convert
// is the box's error (vERRO), never the station's; each step runs only while vERRO is empty.
#pragma once

#include "production/dados_caixa.h"

namespace pa::production {

// Characters 1 to 9, the product code (FCodigoProduto, leading zeros gone; empty or 0 gives
// ERROR_0001, a text that is no integer its conversion message), 10 to 19, the pre-label number
// (FNumeroCaixa; empty or all zeros gives ERROR_0001), and the temperature and line-type
// indicators of characters 20 and 21 (read whatever the error).
void LerIdentificacao(TDadosCaixa& caixa);

// Characters 26 to the end, the weight in grams with its "g" (FPeso, Peso_Gravar in kg; a text
// that is no number, or a weight not above 0, gives ERROR_0002), then 23 and 24, the pieces
// (FPecas; on an Asuan line empty or "00" gives ERROR_0010; a text that is no integer its
// conversion message).
void LerPesoPecas(TDadosCaixa& caixa, bool asuan);

}  // namespace pa::production
