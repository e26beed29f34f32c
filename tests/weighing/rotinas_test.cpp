// Work-folder, digits-only and text-to-number helpers.
#include "weighing/rotinas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

namespace pa::weighing {
namespace {

// The non-ASCII byte and the punctuation are dropped. The literal is split so that the escape ends
// before the 5; written as "\xE95", it would be read as a single hex escape.
TEST(SomenteNumeros, KeepsOnlyTheDigitsInOrder) {
    EXPECT_EQ(SomenteNumeros("a1 b2.3-4\xE9"
                             "5"),
              "12345");
    // Text without digits, and empty text, both give an empty string.
    EXPECT_EQ(SomenteNumeros("abc"), "");
    EXPECT_EQ(SomenteNumeros(""), "");
}

// One conversion case: the text, the separators to read it with, and the expected value.
struct CasoNumero {
    const char* texto;
    char decimal;
    char grupo;
    // -1 is also the default passed to TextoParaNumero, so it marks a text that is no number.
    double esperado;
};

TEST(TextoParaNumero, WithEitherDecimalSeparator) {
    const CasoNumero casos[] = {
        {"0000123456", ',', '.', 123456},
        {"1.234.567", ',', '.', 1234567},
        {"1.234,5", ',', '.', 1234.5},
        {"12a4", ',', '.', -1},
        {"", ',', '.', -1},
        // Group separator other than '.' under a decimal comma: the points are still dropped,
        // the blank stays and makes the text no number.
        {"1 234", ',', ' ', -1},
        {"0000123456", '.', ',', 123456},
        {"1,234.5", '.', ',', 1234.5},
        {"12a4", '.', ',', -1},
    };
    for (const auto& c : casos) {
        // Labels any failure with the case's text and decimal separator.
        SCOPED_TRACE(std::string(c.texto) + " decimal " + c.decimal);
        FormatSettings fs;
        fs.decimalSeparator = c.decimal;
        fs.thousandSeparator = c.grupo;
        EXPECT_EQ(TextoParaNumero(c.texto, -1, fs), c.esperado);
    }
}

TEST(PastaTemporaria, CreatesAPrivateFolderInsideTheTemporaryOne) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string base = tmp.path().toStdString();
    ::setenv("TMPDIR", base.c_str(), 1);
    // TMPDIR points at the fresh folder, so the private folder is created there; it is unset right
    // after, so other tests see the usual location.
    const std::string pasta = PastaTemporaria();
    ::unsetenv("TMPDIR");
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(pasta.rfind(base + "/VELQUORA", 0), 0u) << pasta;
    EXPECT_EQ(pasta.back(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(pasta.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the permission bits are compared: read, write and search for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PastaTemporaria, RefusesALinkInThePlaceOfTheFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string base = tmp.path().toStdString();
    std::filesystem::create_directory(base + "/alvo");
    // The link takes the name the folder would have, VELQUORA- followed by the user id.
    std::filesystem::create_directory_symlink(base + "/alvo",
                                              base + "/VELQUORA-" + std::to_string(::getuid()));
    ::setenv("TMPDIR", base.c_str(), 1);
    EXPECT_THROW(PastaTemporaria(), std::runtime_error);
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace pa::weighing
