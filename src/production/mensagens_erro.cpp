/*
 * Builds the error messages that carry a value: the order blocking ERROR_0022, or the text that
 * failed number conversion.
 */
#include "production/mensagens_erro.h"

#include "common/number_text.h"

namespace pa::production {

// The remaining weight always shows two decimals, e.g. 1234.5 as 1,234.50 or 1.234,50 depending on
// the current separators.
std::string MensagemErro0022(const std::string& ordem, double restanteKg) {
    return "ERROR_0022: Operação não permitida! A O.P ( " + ordem + " ), falta pesar " +
           FormatFloat("#,##0.00", restanteKg) + " Kg, é necessário concluir a mesma!";
}

std::string MensagemNaoInteiro(const std::string& texto) {
    return "'" + texto + "' não é um número inteiro válido";
}

std::string MensagemNaoNumero(const std::string& texto) {
    return "'" + texto + "' não é um número válido";
}

}  // namespace pa::production
