// The etiqueta tool's record files: what a line may give a field.
#include "tools/etiqueta/registro_etiqueta.h"

#include <gtest/gtest.h>

#include "common/datetime.h"

namespace pa::ferramenta {
namespace {

// An integer field takes the integer a line gives, and refuses a number it would cut or wrap.
TEST(RegistroEtiqueta, AnIntegerFieldTakesOnlyAnIntegerItCanHold) {
    const struct {
        const char* valor;
        bool aceito;
        int32_t qtdEtiquetas;
    } casos[] = {
        {"3", true, 3},      {"-2", true, -2}, {"2147483647", true, 2147483647},
        {"1,5", false, 0},   {".6", false, 0}, {"2147483648", false, 0},
        {"1e300", false, 0},
    };
    for (const auto& c : casos) {
        labels::TEtiqueta e;
        try {
            DefinirCampo(e, "qtdEtiquetas", c.valor);
            EXPECT_TRUE(c.aceito) << c.valor;
            EXPECT_EQ(e.qtdEtiquetas, c.qtdEtiquetas) << c.valor;
        } catch (const ErroRegistro& erro) {
            EXPECT_FALSE(c.aceito) << c.valor;
            EXPECT_STREQ(
                erro.what(),
                ("qtdEtiquetas: inteiro inválido: \"" + std::string(c.valor) + "\"").c_str());
        }
    }
    labels::TEtiqueta e;
    EXPECT_THROW(LerRegistro("banda = 0.5\n"), ErroRegistro);
    e = LerRegistro("# a box\nbanda = 2\n");
    EXPECT_EQ(e.banda, 2);
}

// "hoje" with days before or after it is a day of the years 1 to 9999, or no date.
TEST(RegistroEtiqueta, TodayWithDaysIsADayOfTheCalendarOrNone) {
    labels::TEtiqueta e;
    DefinirCampo(e, "dataProducao", "hoje+1");
    EXPECT_EQ(e.dataProducao, Date() + 1);
    for (const char* valor : {"hoje+99999999", "hoje-99999999", "hoje+1e300"})
        EXPECT_THROW(DefinirCampo(e, "dataProducao", valor), ErroRegistro) << valor;
    EXPECT_THROW(DefinirCampo(e, "dataAbate", "hoje+99999999"), ErroRegistro);
}

}  // namespace
}  // namespace pa::ferramenta
