// The conveyor link's text rules: zero padding, the Aplipack message conversion and the
// controller's bytes as text.
#include "station/link_esteira.h"

#include <gtest/gtest.h>

#include "production/mensagens_erro.h"

namespace pa::station {
namespace {

TEST(CompletarZeros, PadsOnTheLeftUpToTheWidthAndLeavesLongerTexts) {
    const struct {
        const char* texto;
        size_t largura;
        const char* esperado;
    } casos[] = {{"123456", 9, "000123456"},
                 {"", 3, "000"},
                 {"12345", 5, "12345"},
                 {"1234567890", 9, "1234567890"}};
    for (const auto& c : casos)
        EXPECT_EQ(CompletarZeros(c.texto, c.largura), c.esperado) << c.texto;
}

TEST(MensagemAplipack, BecomesTheReadingRecord) {
    const struct {
        const char* mensagem;
        const char* registro;
    } casos[] = {
        {"xx1234567x123456R02x12.34", "0001234560001234567R1R02%12340g"},
        // Leading zeros of the product code go before the padding; a zero weight is no error here.
        {"xx0000042x000077R05x00.00", "0000000770000000042R1R05%0g"},
        {"xx7654321x999999R10x123.4", "0009999990007654321R1R10%123400g"},
    };
    for (const auto& c : casos) {
        std::string erro;
        EXPECT_EQ(ConverterMensagemAplipack(c.mensagem, erro), c.registro) << c.mensagem;
        EXPECT_EQ(erro, "") << c.mensagem;
    }
}

TEST(MensagemAplipack, AWeightOfZerosKeepsTheMessageWithItsError) {
    std::string erro;
    EXPECT_EQ(ConverterMensagemAplipack("xx1234567x123456R02x00000", erro),
              "xx1234567x123456R02x00000");
    EXPECT_EQ(erro, production::kErro0002);
}

TEST(MensagemAplipack, AFieldThatIsNotANumberIsTheBoxsErrorAndKeepsTheMessage) {
    // The weight is converted first: a message too short to hold one fails before any check.
    const struct {
        const char* mensagem;
        std::string erro;
    } casos[] = {
        {"xx", production::MensagemNaoNumero("")},
        {"xx0000000x123456R02xab.cd", production::MensagemNaoNumero("ab.cd")},
        {"xx1234567x12a456R02x12.34", production::MensagemNaoInteiro("12a456")},
        {"xx1234567x-12345R02x12.34", production::MensagemNaoInteiro("-12345")},
        {"xx1234567x\xc3\xa9"
         "123456R0x12.3",
         production::MensagemNaoInteiro("\xc3\xa9"
                                        "12345")},
    };
    for (const auto& c : casos) {
        std::string erro;
        EXPECT_EQ(ConverterMensagemAplipack(c.mensagem, erro), c.mensagem) << c.mensagem;
        EXPECT_EQ(erro, c.erro) << c.mensagem;
    }
}

}  // namespace
}  // namespace pa::station
