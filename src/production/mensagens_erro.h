// The messages that end a box: each starts with its code ("ERROR_" and four digits, ": ").
#pragma once

#include <string>

namespace pa::production {

inline constexpr const char* kErro0001 = "ERROR_0001: Não leitura de pré-etiqueta na balança";
inline constexpr const char* kErro0002 = "ERROR_0002: Não leitura de peso na balança";
inline constexpr const char* kErro0003 =
    "ERROR_0003: Peso fora do range ou diferente com o primário";
inline constexpr const char* kErro0004 =
    "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)";
inline constexpr const char* kErro0005 =
    "ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)";
inline constexpr const char* kErro0006 = "ERROR_0006: Código sem ordem de produção";
inline constexpr const char* kErro0007 = "ERROR_0007: Peso médio não coincide com pesagem";
inline constexpr const char* kErro0008 = "ERROR_0008: Peso abaixo do permitido";
inline constexpr const char* kErro0009 = "ERROR_0009: Peso acima do permitido";
inline constexpr const char* kErro0010 = "ERROR_0010: Não leitura de quantidade de peças";
inline constexpr const char* kErro0011 = "ERROR_0011: Quantidade de peças abaixo do permitido";
inline constexpr const char* kErro0012 = "ERROR_0012: Quantidade de peças acima do permitido";
inline constexpr const char* kErro0013 = "ERROR_0013: Quantidade de OP acima do permitido";
inline constexpr const char* kErro0014 =
    "ERROR_0014: Linha de produção não está ativa ou não pertence a linha automática";
inline constexpr const char* kErro0015 =
    "ERROR_0015: Utilização de peso padrão fora do limite mínimo e máximo permitidos";
inline constexpr const char* kErro0016 = "ERROR_0016: Item já concluído!";
inline constexpr const char* kErro0017 =
    "ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante possível em "
    "relação a matéria prima que entrou na produção!";
inline constexpr const char* kErro0018 = "ERROR_0018: Coleta de amostra não realizada!";
// The link appends ": " and the text it read.
inline constexpr const char* kErro0019 =
    "ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.";
inline constexpr const char* kErro0020 = "ERROR_0020: Caixa selecionada para amostra.";
inline constexpr const char* kErro0021 =
    "ERROR_0021: Esta O.P já atingiu a quantidade de peso programada para este produto!";
inline constexpr const char* kErro9992 = "ERROR_9992: Erro na impressão da etiqueta testeira";
inline constexpr const char* kErro9993 =
    "ERROR_9993: Erro ao montar estrutura de leitura: Quantidade de tag's divergente";
inline constexpr const char* kErro9994 =
    "ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros";
inline constexpr const char* kErro9995 =
    "ERROR_9995: Tag referente ao servidor divergente ou não parametrizada";
inline constexpr const char* kErro9996 =
    "ERROR_9996: Tag referente ao identificador de leitura divergente ou não parametrizada";
inline constexpr const char* kErro9997 =
    "ERROR_9997: Tag referente aos dados da balança divergente ou não parametrizada";
inline constexpr const char* kErro9998 =
    "ERROR_9998: Tag referente a confirmação de leitura divergente ou não parametrizada";
inline constexpr const char* kErro9999 = "ERROR_9999: Erro geral";

// ERROR_0022: another order of the product must be finished first; the remaining weight is
// written with the picture "#,##0.00" in the current number format.
std::string MensagemErro0022(const std::string& ordem, double restanteKg);

// A field of a box's reading that is not a number ends the box with the conversion's message:
// "'12A' não é um número inteiro válido", "'ab.cd' não é um número válido".
std::string MensagemNaoInteiro(const std::string& texto);
std::string MensagemNaoNumero(const std::string& texto);

// The Torfresma controller's replies, and the message of a recorded box's production record.
inline constexpr const char* kRespostaOk = "200: Transação OK";
inline constexpr const char* kPrefixoRespostaErro = "400: ";
inline constexpr const char* kMensagemLoteGerado = "Gerado Lote Entrada";

}  // namespace pa::production
