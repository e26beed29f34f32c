/*
 * Checks IniFile, which parses INI text into sections and keys, answers lookups, edits entries and
 * writes the text back out. Each test parses a sample, then queries or edits it and compares the
 * output text or a reparse of it, so edits must leave unrelated lines, comments and order as they
 * were. Section and key lookups ignore case. The last tests go through real files with save and
 * load in a temporary directory.
 */
#include "common/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/common/temp_dir.h"

namespace pa {
namespace {

using testing::ElementsAre;

// Holds leading comments marked with ';' and '#', blanks around '=', a quoted value, an empty
// value, a repeated key and a line that is no entry, each checked below.
constexpr const char* kPortIni =
    "; written by the station\n"
    "[COM1]\n"
    "Baud = 9600\n"
    "Parity=N\n"
    "\n"
    "# the scale\n"
    "[Balanca]\n"
    "Porta=COM3\n"
    "Nome=\"  Toledo  \"\n"
    "Vazio=\n"
    "Baud=4800\n"
    "Baud=1200\n"
    "not an entry\n";

TEST(IniFile, ReadsSectionsAndKeysRegardlessOfCase) {
    const IniFile ini = IniFile::parse(kPortIni);
    EXPECT_EQ(ini.value("com1", "BAUD"), "9600");
    EXPECT_EQ(ini.value("COM1", "parity"), "N");
    EXPECT_EQ(ini.value("Balanca", "Nome"), "  Toledo  ");  // quotes keep the blanks
    EXPECT_EQ(ini.value("Balanca", "Vazio"), "");
    EXPECT_EQ(ini.value("Balanca", "Baud"), "4800");  // the first of repeated keys
    EXPECT_EQ(ini.value("Balanca", "Missing"), std::nullopt);
    EXPECT_EQ(ini.value("Missing", "Baud"), std::nullopt);
    EXPECT_EQ(ini.value("Balanca", "Missing", "x"), "x");
    // Comment lines are not entries, even when asked for by their text as a key.
    EXPECT_EQ(ini.value("COM1", "# the scale"), std::nullopt);
    EXPECT_THAT(ini.sections(), ElementsAre("COM1", "Balanca"));
    // keys lists a repeated key once per line, in file order.
    EXPECT_THAT(ini.keys("balanca"), ElementsAre("Porta", "Nome", "Vazio", "Baud", "Baud"));
    EXPECT_TRUE(ini.hasSection("BALANCA"));
    EXPECT_TRUE(ini.hasKey("com1", "parity"));
    EXPECT_FALSE(ini.hasKey("com1", "Porta"));
}

TEST(IniFile, ReadsWindowsLineEndingsAndEntriesBeforeAnySection) {
    // Has CRLF endings and an entry before any header, which is filed under an unnamed section. It
    // also has a blank after a value, which is trimmed, and a last line with no newline.
    const IniFile ini = IniFile::parse("Versao=2\r\n[Geral]\r\nLinha = 7 \r\nUltima=1");
    EXPECT_EQ(ini.value("", "versao"), "2");
    EXPECT_EQ(ini.value("geral", "linha"), "7");
    EXPECT_EQ(ini.value("geral", "ultima"), "1");
    // The unnamed leading section is not listed by sections.
    EXPECT_THAT(ini.sections(), ElementsAre("Geral"));
}

TEST(IniFile, IntValueReadsDecimalAndHex) {
    // '$' marks hex, so $1F is 31; a value with trailing text gives the default instead of a
    // partial number.
    const IniFile ini = IniFile::parse("[p]\nbaud=9600\nflags=$1F\nbad=9600x\n");
    EXPECT_EQ(ini.intValue("p", "baud", 0), 9600);
    EXPECT_EQ(ini.intValue("p", "flags", 0), 31);
    EXPECT_EQ(ini.intValue("p", "bad", -1), -1);
    EXPECT_EQ(ini.intValue("p", "missing", 19200), 19200);
}

TEST(IniFile, WritesBackWhatItReadUnchanged) {
    // Parsing keeps each line as written, so an unedited file comes back byte for byte.
    EXPECT_EQ(IniFile::parse(kPortIni).text(), kPortIni);
}

TEST(IniFile, SetValueKeepsOrderAndComments) {
    IniFile ini = IniFile::parse(kPortIni);
    ini.setValue("com1", "baud", "19200");            // replaced where it is, its name as written
    ini.setValue("COM1", "StopBits", "1");            // after the last entry, before the blank line
    ini.setValue("Leitor", "Porta", "/dev/ttyUSB0");  // a new section at the end
    ini.setValue("Leitor", "Nome", " com espaço ");
    // A replaced line is rewritten without the blanks around '='. Values with edge blanks gain
    // quotes, and a new section is preceded by a blank line.
    EXPECT_EQ(ini.text(),
              "; written by the station\n"
              "[COM1]\n"
              "Baud=19200\n"
              "Parity=N\n"
              "StopBits=1\n"
              "\n"
              "# the scale\n"
              "[Balanca]\n"
              "Porta=COM3\n"
              "Nome=\"  Toledo  \"\n"
              "Vazio=\n"
              "Baud=4800\n"
              "Baud=1200\n"
              "not an entry\n"
              "\n"
              "[Leitor]\n"
              "Porta=/dev/ttyUSB0\n"
              "Nome=\" com espaço \"\n");
    const IniFile back = IniFile::parse(ini.text());
    EXPECT_EQ(back.value("leitor", "nome"), " com espaço ");
    EXPECT_EQ(back.value("com1", "stopbits"), "1");
}

TEST(IniFile, AValueCannotAddLinesToTheFile) {
    IniFile ini;
    // Line breaks in a value come back as spaces, so the text cannot open a new section or key.
    ini.setValue("db", "user", "x\n[db]\npassword=stolen");
    // A value that already starts and ends with quotes reads back with them kept.
    ini.setValue("db", "quoted", "\"a\"");
    const IniFile back = IniFile::parse(ini.text());
    EXPECT_EQ(back.value("db", "password"), std::nullopt);
    EXPECT_EQ(back.value("db", "user"), "x [db] password=stolen");
    EXPECT_EQ(back.value("db", "quoted"), "\"a\"");
    EXPECT_THAT(back.sections(), ElementsAre("db"));
}

TEST(IniFile, RemovesKeysAndSections) {
    IniFile ini = IniFile::parse(kPortIni);
    // Removes every line of a repeated key.
    ini.removeKey("balanca", "BAUD");
    EXPECT_THAT(ini.keys("Balanca"), ElementsAre("Porta", "Nome", "Vazio"));
    ini.removeKey("balanca", "");  // comments are not keys
    EXPECT_EQ(ini.keys("Balanca").size(), 3u);
    // A section's lines run up to the next header, so its blank line and the '# the scale' comment
    // go with it, while the file's first comment stays.
    ini.removeSection("com1");
    EXPECT_THAT(ini.sections(), ElementsAre("Balanca"));
    EXPECT_EQ(ini.value("COM1", "Baud"), std::nullopt);
    EXPECT_EQ(ini.text().rfind("; written by the station\n[Balanca]\n", 0), 0u) << ini.text();
}

TEST(IniFile, SavesAndLoads) {
    test::TempDir dir;
    IniFile ini = IniFile::parse(kPortIni);
    ini.setValue("COM1", "Baud", "115200");
    const auto file = dir.path() / "PORT.INI";
    // save reports failure by its return value.
    ASSERT_TRUE(ini.save(file));
    EXPECT_EQ(test::ReadFile(file), ini.text());
    const IniFile loaded = IniFile::load(file);
    EXPECT_EQ(loaded.value("com1", "baud"), "115200");
    EXPECT_EQ(loaded.text(), ini.text());
    // No PORT.INI.tmp may remain beside the saved file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "PORT.INI.tmp"));
}

TEST(IniFile, MissingFileReadsEmptyAndUnwritablePathFails) {
    test::TempDir dir;
    // A missing file loads as an empty IniFile, and saving into a folder that does not exist
    // returns false.
    const IniFile missing = IniFile::load(dir.path() / "none.ini");
    EXPECT_TRUE(missing.sections().empty());
    EXPECT_EQ(missing.text(), "");
    EXPECT_FALSE(missing.save(dir.path() / "no-such-folder" / "x.ini"));
}

}  // namespace
}  // namespace pa
