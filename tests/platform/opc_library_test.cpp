// Loading the OPC client library: each way it can fail says what the operator's IT must fix.
#include "platform/opc_library.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "tests/platform/qt_app.h"

namespace pa::platform {
namespace {

std::string Falha(const std::string& nome) {
    try {
        OpcLibrary::Load(nome);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "loaded";
}

TEST(OpcLibrary, EachFailureToLoadHasItsOwnMessage) {
    test::EnsureQtApp();
    QTemporaryDir pasta;
    // A missing file, named as the setting names it.
    EXPECT_EQ(Falha("libnao_existe.so"),
              "Ocorreu uma falha na carga da biblioteca dinâmica \"libnao_existe.so\"!");
    // A file that is no library: the system's message, which names the file.
    const std::string lixo = pasta.filePath("libwtclient.so").toStdString();
    std::ofstream(lixo) << "not a shared object";
    const std::string semCarga = Falha(lixo);
    EXPECT_NE(semCarga.find(lixo), std::string::npos) << semCarga;
    EXPECT_EQ(semCarga.find("Ocorreu uma falha"), std::string::npos) << semCarga;
    // A library that is not an OPC client.
    EXPECT_EQ(Falha("/lib/x86_64-linux-gnu/libz.so.1"),
              "A biblioteca dinâmica \"/lib/x86_64-linux-gnu/libz.so.1\" não oferece a função "
              "ConnectOPC.");
}

// A text to write that does not fit a value is cut, never inside a character.
TEST(OpcTextValue, ATextTooLongIsCutAtACharacter) {
    const OpcValue v = OpcTextValue(std::string(OPC_TEXT_SIZE - 2, 'a') + "\xc3\xa9");
    EXPECT_EQ(v.kind, OPC_VALUE_TEXT);
    EXPECT_EQ(std::string(v.text), std::string(OPC_TEXT_SIZE - 2, 'a'));
}

// The data items' texts make the record: the codes of the controller's 8-bit text, empty items
// skipped, a code 0 as "?"; a text that is no code ends the record before it.
TEST(OpcRecordOfItems, TheCodesAreLatin1CharactersAndAnythingElseEndsTheRecord) {
    const struct {
        std::vector<std::string> textos;
        bool valido;
        std::string registro;
    } casos[] = {
        {{"48", "48", "49"}, true, "001"},
        {{"", "65", ""}, true, "A"},
        {{"233", "0", "103"}, true, "\xc3\xa9?g"},
        {{}, true, ""},
        {{"65", "4A", "66"}, false, "A"},
        {{"256"}, false, ""},
        {{"-1"}, false, ""},
        {{"1.5"}, false, ""},
    };
    for (const auto& c : casos) {
        std::string registro = "x";
        EXPECT_EQ(OpcRecordOfItems(c.textos, registro), c.valido) << c.registro;
        EXPECT_EQ(registro, c.registro);
    }
}

}  // namespace
}  // namespace pa::platform
