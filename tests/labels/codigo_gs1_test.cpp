// The GS1-128 barcodes of a filled label checked before printing: a table of fields, each with
// what the check says of it (nothing for a sound one).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "labels/codigo_gs1.h"

namespace pa::labels {
namespace {

// A label with one Code 128 field in UCC/EAN mode holding `dados`.
std::string ModoD(const std::string& dados) {
    // The last `^BC` parameter, D, selects UCC/EAN mode. Here the data carries its AIs in
    // parentheses, and the check reads them as GS1.
    return "^XA^FO60,290^BY3^BCN,200,Y,N,N,D^FD" + dados + "^FS^XZ";
}

// The same barcode in the automatic mode, its data as written after the ^FD.
std::string Automatico(const std::string& dados) {
    // With no mode parameter, only an explicit FNC1 (`>8`) after the start code makes the check
    // treat the data as GS1.
    return "^XA^FO40,20^BCN,150,Y,N,N^FD" + dados + "^FS^XZ";
}

struct Caso {
    const char* nome;
    std::string zpl;
    // The text is compared with `HasSubstr`, so each case pins only the part of the message that
    // matters to it.
    std::string problema;  // a part of the text; empty for a sound label
};

// GoogleTest calls this to print a failing parameter, so the ZPL shows up in the report instead of
// raw bytes.
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.zpl;
}

class CodigoGs1 : public ::testing::TestWithParam<Caso> {};

// A sound or non-GS1 label must give `nullopt`. Any other result must contain the expected text.
TEST_P(CodigoGs1, TheCheckSaysWhatIsWrongAndWhere) {
    const Caso& c = GetParam();
    const auto problema = ProblemaCodigosGs1(c.zpl);
    if (c.problema.empty()) {
        EXPECT_EQ(problema, std::nullopt) << c.zpl;
    } else {
        // This is an ASSERT so that `*problema` is never dereferenced when the check found
        // nothing.
        ASSERT_TRUE(problema.has_value()) << c.zpl;
        EXPECT_THAT(*problema, ::testing::HasSubstr(c.problema));
    }
}

// Some cases come in pairs: the same data, once right and once wrong. For example, GTIN
// `0789123456789` with check digit 5 passes, and with 4 it fails and the message names 5 as the
// right digit.
const std::vector<Caso> kCasos = {
    // Sound data.
    {"GtinWeightDateLot", ModoD("(01)07891234567895(3103)018930(11)251217(10)L1234"), ""},
    {"Fnc1BetweenElementsInUccEanMode", ModoD("(10)L1>8(21)S9"), ""},
    {"SpacesLeftOutByThePrinter", ModoD("(01) 07891234567895 (10) L1"), ""},
    {"DayZeroStandsForTheMonth", ModoD("(01)07891234567895(17)250200"), ""},
    {"LeapDay", ModoD("(11)240229"), ""},
    {"Sscc", ModoD("(00)378912345678901232"), ""},
    {"Fnc1AfterStartCodeC", Automatico(">;>80107891234567895172512003103018930>610LOTE1>821S9"),
     ""},
    {"CheckDigitAddedByThePrinter", "^XA^FO25,25^BCN,150,N,N,Y^FD>;>80012345123451234512^FS^XZ",
     ""},
    {"EscapedCharacter", "^XA^FO1,1^BCN,100,Y,N,N,D^FH_^FD(01)07891234567895(10)A_2DB^FS^XZ", ""},
    // Not GS1: a plain Code 128, another symbology.
    {"PlainCode128", "^XA^FO60,290^BY3^BCN,200,Y,N,N^FD00000001007^FS^XZ", ""},
    {"PlainCode128InParentheses", Automatico("(01)07891234567894"), ""},
    {"Ean13", "^XA^FO10,10^BEN,100,Y,N^FD7891234567894^FS^XZ", ""},
    // Faults.
    {"WrongGtinCheckDigit", ModoD("(01)07891234567894(10)L1"),
     "campo em ^FO60,290: AI (01) com dígito verificador errado em \"07891234567894\": o certo "
     "é 5"},
    {"WrongContentCheckDigit", ModoD("(02)07891234567890(37)12"),
     "AI (02) com dígito verificador errado"},
    {"WrongSsccCheckDigit", ModoD("(00)378912345678901234"),
     "AI (00) com dígito verificador errado em \"378912345678901234\": o certo é 2"},
    {"SsccWithoutTheCheckDigitThePrinterWouldAdd",
     "^XA^FO25,25^BCN,150,N,N,N^FD>;>80012345123451234512^FS^XZ",
     "AI (00) com 17 caractere(s) em \"12345123451234512\", deve ter 18"},
    {"WrongGtinCheckDigitAfterFnc1", Automatico(">;>8010789123456789310>6L1"),
     "campo em ^FO40,20: AI (01) com dígito verificador errado"},
    {"DayThatDoesNotExist", ModoD("(01)07891234567895(17)250230"),
     "AI (17) com data inexistente \"250230\""},
    {"NoLeapDay", ModoD("(11)250229"), "AI (11) com data inexistente"},
    {"MonthThirteen", ModoD("(15)251301"), "AI (15) com data inexistente"},
    {"TooLong", ModoD("(01)07891234567895(3103)001250(10)ABCDEFGHIJKLMNOPQRST(21)12345678"),
     "dados com 59 caracteres, acima do limite de 48 do GS1-128 a partir do AI (10)"},
    {"UnknownAi", ModoD("(01)07891234567895(89)12"), "AI (89) desconhecido"},
    {"UnknownAiAfterFnc1", Automatico(">;>8891234"), "AI desconhecido no início de \"891234\""},
    {"WeightWithSixDecimals", ModoD("(3106)018930"), "AI (3106) desconhecido"},
    {"ShortGtin", ModoD("(01)0789123456789"),
     "AI (01) com 13 caractere(s) em \"0789123456789\", deve ter 14"},
    {"LetterInAWeight", ModoD("(3103)01893A"), "AI (3103) aceita apenas dígitos"},
    {"LotTooLong", ModoD("(10)ABCDEFGHIJKLMNOPQRSTU"),
     "AI (10) com 21 caracteres, acima do máximo de 20"},
    {"CharacterOutsideTheSet", ModoD("(10)Lç1"), "AI (10) com caractere não permitido"},
    {"EscapedCaret", "^XA^FO1,1^BCN,100,Y,N,N,D^FH_^FD(10)A_5EB^FS^XZ",
     "AI (10) com caractere não permitido"},
    {"NoFnc1AfterAFixedLengthThatReadersDoNotKnow", Automatico(">;>84220761725120"),
     "AI (422) sem o FNC1 (>8) depois dos seus dados"},
    {"NoAiInUccEanMode", ModoD("07891234567895"), "AI desconhecido no início de"},
    {"UnknownInvocationCode", Automatico(">;>801078912345678>Z95"),
     "código de controle \">Z\" não reconhecido"},
    {"CountryCodeRefusedByTheEncoder", ModoD("(01)07891234567895(422)999"),
     "dados recusados pelo codificador GS1-128 (Error 261: AI (422)"},
    {"SecondFieldChecked",
     "^XA^FO10,10^BCN,100,Y,N,N,D^FD(01)07891234567895^FS"
     "^FO10,200^BCN,100,Y,N,N,D^FD(00)378912345678901234^FS^XZ",
     "campo em ^FO10,200: AI (00)"},
};

// Each `nome` becomes a test name, so it must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Campos, CodigoGs1, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace pa::labels
