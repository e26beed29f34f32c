// Row colours of the station's grid by the code a record's message starts with.
#include "station/grade_producao.h"

#include <gtest/gtest.h>

namespace pa::station {
namespace {

// One table row: a record's message and the row colour expected for it, std::nullopt meaning the
// row is left uncoloured.
struct Caso {
    Value mensagem;
    std::optional<QColor> cor;
};

TEST(CorLinhaPorMensagem, FollowsTheCodeAfterError) {
    // Read from the rows: ERROR_0005 has a colour of its own, the other codes listed all take
    // kCorErro9999, blanks before the code are allowed, and a null message, plain text, letters, a
    // zero code or a bare prefix get no colour.
    const Caso casos[] = {
        {Value::null(), std::nullopt},
        {Value("Gerado Lote Entrada"), std::nullopt},
        {Value("ERROR_0005: Código com etiqueta de caixa gerada"), kCorErro0005},
        {Value("  ERROR_0005: com brancos antes"), kCorErro0005},
        {Value("ERROR_0001: Não leitura de pré-etiqueta na balança"), kCorErro9999},
        {Value("ERROR_0004: Caixa não existe"), kCorErro9999},
        {Value("ERROR_0006: Código sem ordem de produção"), kCorErro9999},
        {Value("ERROR_0014: Linha de produção não está ativa"), kCorErro9999},
        {Value("ERROR_9999: Erro geral"), kCorErro9999},
        {Value("ERROR_ABCD: letras no lugar dos dígitos"), std::nullopt},
        {Value("ERROR_0000: código zero"), std::nullopt},
        {Value("ERROR_"), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.asText());
        EXPECT_EQ(CorLinhaPorMensagem(c.mensagem), c.cor);
    }
}

}  // namespace
}  // namespace pa::station
