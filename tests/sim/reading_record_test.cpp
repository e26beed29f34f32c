// The texts of one box: reader code, Torfresma record, Aplipack message; the lines of a file.
#include "tools/sim/reading_record.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/common/temp_dir.h"
#include "tools/sim/sim_cli.h"

namespace pa::sim {
namespace {

TEST(MensagemAplipack, TheControllersExample) {
    // Fields in order are product, pre-label, pieces and grams. They give 7-digit pre-label
    // 1234567, 6-digit product 123456, two-digit pieces "02" and 12340 g as "12.34" kg.
    EXPECT_EQ(AplipackMessage({123456, 1234567, 2, 12340}), "xx1234567x123456R02x12.34");
}

TEST(MensagemAplipack, WeightInFiveCharacters) {
    const struct {
        int64_t grams;
        const char* weight;
    } cases[] = {{0, "00.00"},     {9500, "09.50"},   {12346, "12.35"},
                 {99990, "99.99"}, {123400, "123.4"}, {999949, "999.9"}};
    for (const auto& c : cases) {
        const std::string m = AplipackMessage({1, 1, 1, c.grams});
        ASSERT_EQ(m.size(), 25u) << c.grams;
        EXPECT_EQ(m.substr(20), c.weight) << c.grams;
    }
}

TEST(MensagemAplipack, AFieldThatDoesNotFitIsRefused) {
    // Any field wider than its slot throws, and so do a negative pre-label and negative grams.
    const BoxReading cases[] = {
        {123456, 12345678, 2, 12340},   // pre-label of 8 digits
        {1234567, 1234567, 2, 12340},   // product of 7 digits
        {123456, 1234567, 100, 12340},  // pieces
        {123456, 1234567, 2, 1000000},  // 1000 kg
        {123456, -1, 2, 12340},        {123456, 1234567, 2, -1},
    };
    for (const BoxReading& b : cases)
        EXPECT_THROW(AplipackMessage(b), std::invalid_argument) << b.preLabel << " " << b.grams;
}

TEST(RegistroTorfresma, FieldsAtTheReadingRecordsPositions) {
    const BoxReading box{123456, 1234501, 4, 18250};
    const std::string r = TorfresmaRecord(box);
    // The record is a 9-digit product, a 10-digit pre-label, "R1R", 2-digit pieces, "%", then the
    // grams and "g".
    EXPECT_EQ(r, "0001234560001234501R1R04%18250g");
    // 1-based positions of the reading record
    EXPECT_EQ(r.substr(0, 9), "000123456");
    EXPECT_EQ(r.substr(9, 10), "0001234501");
    EXPECT_EQ(r.substr(22, 2), "04");
    EXPECT_EQ(r.substr(25), "18250g");
    // The reader code is the record up to and including "%", 25 characters.
    EXPECT_EQ(ReaderCode(box), r.substr(0, 25));
    EXPECT_EQ(ReaderCode(box).size(), 25u);
}

TEST(RegistroTorfresma, AFieldThatDoesNotFitIsRefused) {
    // A 10-digit product overflows its 9 digits and an 11-digit pre-label overflows its 10.
    // Negative grams and negative pieces are refused too.
    EXPECT_THROW(TorfresmaRecord({1234567890, 1, 1, 1}), std::invalid_argument);
    EXPECT_THROW(TorfresmaRecord({1, 12345678901, 1, 1}), std::invalid_argument);
    EXPECT_THROW(TorfresmaRecord({1, 1, 1, -5}), std::invalid_argument);
    EXPECT_THROW(ReaderCode({1, 1, -1, 1}), std::invalid_argument);
}

TEST(RegistroAsuan, TheTorfresmaRecordWhileItFitsTheDataItems) {
    // With 999999 g the record is 32 characters, and one more digit of weight is refused.
    EXPECT_EQ(AsuanRecord({100100, 12345, 4, 999999}), "0001001000000012345R1R04%999999g");
    EXPECT_THROW(AsuanRecord({100100, 12345, 4, 1000000}), std::invalid_argument);  // 33
}

TEST(LinhasDeArquivo, BytesAsTheyAreWithoutLineEnds) {
    test::TempDir dir;
    const auto file = dir.write("registros.txt", "primeiro\r\n\nS\xE3o\xFF\nultimo");
    // Both "\r\n" and "\n" end a line, and an empty line stays as "". The last line needs no
    // ending, and Latin-1 and 0xFF bytes are kept.
    EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"primeiro", "", "S\xE3o\xFF", "ultimo"}));
    EXPECT_THROW(ReadLines(dir.path() / "nao_existe.txt"), std::runtime_error);
}

TEST(Escapes, BecomeBytes) {
    EXPECT_EQ(Unescape("\\x02"), std::string(1, '\x02'));
    EXPECT_EQ(Unescape("a\\r\\n\\t\\\\b"), "a\r\n\t\\b");
    EXPECT_EQ(Unescape("\\xZ1\\x4"), "xZ1x4");  // not two hex digits: the letters stay
    // A backslash at the very end stays as it is.
    EXPECT_EQ(Unescape("fim\\"), "fim\\");
}

}  // namespace
}  // namespace pa::sim
