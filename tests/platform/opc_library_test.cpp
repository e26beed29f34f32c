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

}  // namespace
}  // namespace pa::platform
