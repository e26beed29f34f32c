// Loads the library as the host does and drives its exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "db/query.h"
#include "host/biblioteca.h"
#include "producao_automatizada.h"
#include "support/fresh_erp.h"

namespace pa {
namespace {

struct Biblioteca {
    void* lib = dlopen(PA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Biblioteca() {
        if (lib)
            dlclose(lib);
    }
    template <class F>
    F* fn(const char* name) {
        return reinterpret_cast<F*>(dlsym(lib, name));
    }
};

class Exports : public test::ErpTest {};

TEST_P(Exports, HostSequenceConsumesSessionRowsAndSelectsTheLanguage) {
    db::Query ins(db::kDataBase,
                  "insert into ornix.ornix_session (name, c_value, n_value) "
                  "values (:n, :c, :o)");
    for (auto [n, c, o] :
         {std::tuple{"*BDE*USER NAME", "OPERADOR", 2.0}, std::tuple{"*BDE*LANGUAGE", "3", 1.0}}) {
        ins.param("n").setAsString(n);
        ins.param("c").setAsString(c);
        ins.param("o").setAsFloat(o);
        ins.execSQL();
    }

    Biblioteca b;
    ASSERT_NE(b.lib, nullptr) << dlerror();
    auto dbSync = b.fn<void(uintptr_t, const PA_HandleBanco*, uintptr_t)>("DBSync");
    auto abrir = b.fn<void(uintptr_t, uintptr_t)>("Ex_F_ProducaoAutomatizada");
    auto libExit = b.fn<void()>("LibExit");
    auto erro = b.fn<const char*()>("PA_UltimoErro");
    auto idioma = b.fn<int()>("PA_IdiomaAtivo");
    auto figuras = b.fn<const char*(double, const char*, int)>("PA_FigurasDia");
    ASSERT_TRUE(dbSync && abrir && libExit && erro && idioma && figuras);

    const PA_HandleBanco h = erp_->handle();
    dbSync(0xDEAD, &h, 0xBEEF);
    EXPECT_STREQ(erro(), "");
    EXPECT_EQ(idioma(), 3);
    db::Query q(db::kDataBase, "select count(*) as n from ornix.ornix_session");
    q.open();
    EXPECT_EQ(q.fieldByName("n").asInteger(), 0);

    // This host has no QApplication: both openings refuse through the error channel (the window
    // itself is tested in the station's tests).
    abrir(0, 0x101);
    EXPECT_STREQ(erro(), "O programa hospedeiro não criou a QApplication.");
    abrir(0, 0x100);  // low byte zero: not modal
    EXPECT_STREQ(erro(), "O programa hospedeiro não criou a QApplication.");

    // The day's figures need no window; a date that is not one is refused through the channel.
    EXPECT_EQ(std::string(figuras(1, "10/03/2026", 0))
                  .rfind("Linha 1, produção de 10/03/2026\ncaixas gravadas: 0\n", 0),
              0u);
    EXPECT_STREQ(erro(), "");
    EXPECT_STREQ(figuras(1, "31/02/2026", 1), "");
    EXPECT_STREQ(erro(), "Data inválida: \"31/02/2026\" (use DD/MM/AAAA)");

    libExit();
    EXPECT_STREQ(erro(), "");
    libExit();
    EXPECT_STREQ(erro(), "");
    // The library stays mapped after an unload: a later DBSync starts it again.
    dbSync(0, &h, 0);
    EXPECT_STREQ(erro(), "");
    libExit();
    EXPECT_STREQ(erro(), "");

    // The host's connection is still open after the library let go of it.
    if (GetParam() == db::BackendKind::Postgres)
        EXPECT_EQ(PQstatus(static_cast<PGconn*>(h.nativo)), CONNECTION_OK);
    else
        EXPECT_EQ(
            sqlite3_exec(static_cast<sqlite3*>(h.nativo), "select 1", nullptr, nullptr, nullptr),
            SQLITE_OK);
}

PA_BOTH_BACKENDS(Exports);

}  // namespace
}  // namespace pa
