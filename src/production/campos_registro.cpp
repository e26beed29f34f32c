/*
 * Cuts a box's reading record into its fields by character position and stores them in the box.
 * LerIdentificacao runs before the pre-label look-up and LerPesoPecas after it. Both write the
 * first failure into vERRO and skip their later checks once it is set.
 */
#include "production/campos_registro.h"

#include <limits>
#include <string>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "production/mensagens_erro.h"

namespace pa::production {
namespace {

// Characters of the record's 8-bit text from the 1-based position, as many as there are, as
// UTF-8.
std::string Trecho(const TDadosCaixa& c, long long posicao,
                   long long quantos = std::numeric_limits<long long>::max()) {
    // Converting to Latin-1 before cutting makes each position one character, so an accented
    // character earlier in the record does not shift the later fields.
    return Latin1ToUtf8(Copy(Utf8ToLatin1(c.FRetorno), posicao, quantos));
}

}  // namespace

void LerIdentificacao(TDadosCaixa& c) {
    if (!c.vERRO.empty())
        return;
    // For example, "000001234" becomes "1234". A blank code is not converted, so the check below
    // gives ERROR_0001 when FCodigoProduto is empty.
    const std::string codigo(TrimChars(Trecho(c, 1, 9), " "));
    if (!codigo.empty()) {
        if (const auto numero = TryStrToInt(codigo))
            c.FCodigoProduto = std::to_string(*numero);
        else
            c.vERRO = MensagemNaoInteiro(codigo);
    }
    if (c.vERRO.empty() && (c.FCodigoProduto.empty() || c.FCodigoProduto == "0"))
        c.vERRO = kErro0001;

    if (c.vERRO.empty()) {
        c.FNumeroCaixa = Trecho(c, 10, 10);
        if (c.FNumeroCaixa.empty() || c.FNumeroCaixa == "0000000000")
            c.vERRO = kErro0001;
    }
    c.FTemperatura = Trecho(c, 20, 1);
    c.FTipoLinha = Trecho(c, 21, 1);
}

void LerPesoPecas(TDadosCaixa& c, bool asuan) {
    if (c.vERRO.empty()) {
        // For example, "12500g" loses its first "g", converts to 12500 grams and gives a
        // Peso_Gravar of 12.5.
        c.FPeso = Trecho(c, 26);
        if (const auto g = c.FPeso.find('g'); g != std::string::npos)
            c.FPeso.erase(g, 1);
        const auto gramas = TryStrToFloat(c.FPeso);
        c.Peso_Gravar = gramas ? *gramas / 1000 : 0;
        if (!gramas || c.Peso_Gravar <= 0)
            c.vERRO = kErro0002;
    }

    if (c.vERRO.empty()) {
        c.FPecas = Trecho(c, 23, 2);
        if (asuan && (c.FPecas.empty() || c.FPecas == "00"))
            c.vERRO = kErro0010;
        else if (!TryStrToInt(c.FPecas))
            c.vERRO = MensagemNaoInteiro(c.FPecas);
    }
}

}  // namespace pa::production
