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
#include "station/abrir_estacao.h"
#include "support/fresh_erp.h"

namespace pa::test {
namespace {

QWidget* JanelaDaEstacao() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_ProducaoAutomatizada" && w->isVisible())
            return w;
    return nullptr;
}

// The library loaded as a host loads it, with its exports; unloaded at the end.
struct Biblioteca {
    Biblioteca() {
        if (!lib)
            return;
        dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(lib, "DBSync"));
        abrir = reinterpret_cast<decltype(abrir)>(dlsym(lib, "Ex_F_ProducaoAutomatizada"));
        libExit = reinterpret_cast<decltype(libExit)>(dlsym(lib, "LibExit"));
        erro = reinterpret_cast<decltype(erro)>(dlsym(lib, "PA_UltimoErro"));
    }
    ~Biblioteca() {
        if (lib)
            dlclose(lib);
    }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
    bool carregada() const { return lib && dbSync && abrir && libExit && erro; }

    void* lib = dlopen(PA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    void (*dbSync)(uintptr_t, const PA_HandleBanco*, uintptr_t) = nullptr;
    void (*abrir)(uintptr_t, uintptr_t) = nullptr;
    void (*libExit)() = nullptr;
    const char* (*erro)() = nullptr;
};

class Exports : public ErpTest {};

TEST_P(Exports, OpensTheStationInTheSessionsLanguage) {
    db::Query ins(db::kDataBase,
                  "insert into ornix.ornix_session (name, c_value, n_value) "
                  "values ('*BDE*LANGUAGE', '3', 1)");
    ins.execSQL();

    Biblioteca b;
    ASSERT_TRUE(b.carregada()) << dlerror();

    const PA_HandleBanco h = erp_->handle();
    b.dbSync(0, &h, 0);
    ASSERT_STREQ(b.erro(), "");

    // Non-modal: the window stays open after the call and frees itself when closed.
    b.abrir(0, 0x100);
    ASSERT_STREQ(b.erro(), "");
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
    b.abrir(0, 1);
    EXPECT_STREQ(b.erro(), "");
    EXPECT_TRUE(vista);
    EXPECT_EQ(JanelaDaEstacao(), nullptr);

    b.libExit();
    EXPECT_STREQ(b.erro(), "");
}

// The control-texts file beside the host's executable replaces the toolkit's own texts from DBSync
// until LibExit, in the file's second language; the station's own texts stay.
TEST_P(Exports, ControlTextsFileReplacesTheToolkitsTexts) {
    // The file beside the executable is one for every test process: the backends' runs in
    // parallel would write and remove it under each other, and the texts do not depend on them.
    if (GetParam() != pa::db::BackendKind::Sqlite)
        GTEST_SKIP() << "runs once, on SQLite";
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

    Biblioteca b;
    ASSERT_TRUE(b.carregada()) << dlerror();
    const PA_HandleBanco h = erp_->handle();
    b.dbSync(0, &h, 0);
    EXPECT_EQ(textos(), "Confirmar|Desistir");
    b.abrir(0, 0x100);
    QPointer<QWidget> janela = JanelaDaEstacao();
    ASSERT_TRUE(janela);
    EXPECT_EQ(janela->findChild<QPushButton*>("btnInicio")->text(), "Iniciar");
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    b.libExit();
    EXPECT_EQ(textos(), antes);
    std::filesystem::remove(arquivo);
}

PA_BOTH_BACKENDS(Exports);

TEST(RelogiosCompativeis, ThreeHoursEitherWayWithExclusiveLimits) {
    const TDateTime servidor = EncodeDateTime({2026, 12, 15, 12, 0, 0, 0});
    const double segundo = 1.0 / 86400;
    EXPECT_TRUE(station::RelogiosCompativeis(servidor, servidor + 0.125));
    EXPECT_TRUE(station::RelogiosCompativeis(servidor, servidor - 0.125));
    EXPECT_FALSE(station::RelogiosCompativeis(servidor, servidor + 0.125 + segundo));
    EXPECT_FALSE(station::RelogiosCompativeis(servidor, servidor - 0.125 - segundo));
    EXPECT_TRUE(station::RelogiosCompativeis(servidor, servidor));
}

}  // namespace
}  // namespace pa::test
