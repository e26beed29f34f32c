// The library's exports as a Qt host calls them: the language of the session, the window opened
// non-modally and modally.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "db/query.h"
#include "grabs.h"
#include "producao_automatizada.h"
#include "support/fresh_erp.h"

namespace pa::test {
namespace {

QWidget* JanelaDaEstacao() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_ProducaoAutomatizada" && w->isVisible())
            return w;
    return nullptr;
}

class Exports : public ErpTest {};

TEST_P(Exports, OpensTheStationInTheSessionsLanguage) {
    db::Query ins(db::kDataBase,
                  "insert into ornix.ornix_session (name, c_value, n_value) "
                  "values ('*BDE*LANGUAGE', '3', 1)");
    ins.execSQL();

    void* lib = dlopen(PA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(uintptr_t, const PA_HandleBanco*, uintptr_t)>(
        dlsym(lib, "DBSync"));
    auto abrir =
        reinterpret_cast<void (*)(uintptr_t, uintptr_t)>(dlsym(lib, "Ex_F_ProducaoAutomatizada"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    auto erro = reinterpret_cast<const char* (*)()>(dlsym(lib, "PA_UltimoErro"));
    ASSERT_TRUE(dbSync && abrir && libExit && erro);

    const PA_HandleBanco h = erp_->handle();
    dbSync(0, &h, 0);
    ASSERT_STREQ(erro(), "");

    // Non-modal: the window stays open after the call and frees itself when closed.
    abrir(0, 0x100);
    ASSERT_STREQ(erro(), "");
    QPointer<QWidget> janela = JanelaDaEstacao();
    ASSERT_TRUE(janela);
    EXPECT_EQ(janela->findChild<QPushButton*>("btnInicio")->text(), "Start");
    EXPECT_EQ(janela->windowTitle(), "Automatic Production - Serial Scale/Reader Connection");
    SaveGrab(janela, "estacao_ingles");
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());

    // Modal: the call returns once the window closes (the clocks agree here).
    bool vista = false;
    WhenModalOpens([&](QWidget* w) {
        vista = w->objectName() == "F_ProducaoAutomatizada";
        w->close();
    });
    abrir(0, 1);
    EXPECT_STREQ(erro(), "");
    EXPECT_TRUE(vista);
    EXPECT_EQ(JanelaDaEstacao(), nullptr);

    libExit();
    EXPECT_STREQ(erro(), "");
    dlclose(lib);
}

// The control-texts file beside the host's executable replaces the toolkit's own texts from DBSync
// until LibExit, in the file's second language; the station's own texts stay.
TEST_P(Exports, ControlTextsFileReplacesTheToolkitsTexts) {
    const auto arquivo =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "traducaodevexpress.ini";
    {
        std::ofstream(arquivo) << "[English]\nOK=Okay\n"
                                  "[Portuguese (Brazil)]\nOK=Confirmar\nCancel=Desistir\n"
                                  "Iniciar=Começar\n";
    }
    auto textos = [] {
        QDialogButtonBox caixa(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return (caixa.button(QDialogButtonBox::Ok)->text() + "|" +
                caixa.button(QDialogButtonBox::Cancel)->text())
            .toStdString();
    };
    const std::string antes = textos();

    void* lib = dlopen(PA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(uintptr_t, const PA_HandleBanco*, uintptr_t)>(
        dlsym(lib, "DBSync"));
    auto abrir =
        reinterpret_cast<void (*)(uintptr_t, uintptr_t)>(dlsym(lib, "Ex_F_ProducaoAutomatizada"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && abrir && libExit);
    const PA_HandleBanco h = erp_->handle();
    dbSync(0, &h, 0);
    EXPECT_EQ(textos(), "Confirmar|Desistir");
    abrir(0, 0x100);
    QPointer<QWidget> janela = JanelaDaEstacao();
    ASSERT_TRUE(janela);
    EXPECT_EQ(janela->findChild<QPushButton*>("btnInicio")->text(), "Iniciar");
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    libExit();
    EXPECT_EQ(textos(), antes);
    dlclose(lib);
    std::filesystem::remove(arquivo);
}

PA_BOTH_BACKENDS(Exports);

}  // namespace
}  // namespace pa::test
