// The etiqueta program run as a process on a fresh demo ERP, on both backends: the demo box
// through every step, a refused label, and the usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include "db/query.h"
#include "tests/common/temp_dir.h"
#include "tests/labels/etapas_fixture.h"

namespace pa::labels::test {
namespace {

using ::testing::HasSubstr;

class FerramentaEtiqueta : public EtapasTest {
  protected:
    pa::test::TempDir pasta;
    std::string porta = (pasta.path() / "porta").string();

    struct Saida {
        int codigo;
        std::string texto;
    };
    // Runs the program on the test's ERP, or with only the arguments given.
    Saida Executar(QStringList argumentos, bool noErp = true) {
        if (noErp) {
            argumentos.prepend(QString::fromStdString(erp_->location()));
            argumentos.prepend(GetParam() == db::BackendKind::Sqlite ? "--sqlite" : "--postgres");
        }
        QProcess processo;
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(PA_ETIQUETA, argumentos);
        EXPECT_TRUE(processo.waitForFinished(60000));
        return {processo.exitCode(), processo.readAll().toStdString()};
    }
};

TEST_P(FerramentaEtiqueta, TheDemoBoxGoesThroughEveryStep) {
    const Saida saida =
        Executar({PA_CAIXA_DEMO, "--campo", QString::fromStdString("portaImpressora=" + porta)});
    EXPECT_EQ(saida.codigo, 0) << saida.texto;
    EXPECT_THAT(saida.texto, HasSubstr("  numeração: caixa 00000001007\n"
                                       "  validação: aprovada\n"
                                       "  lote de entrada: gravado: id_lote_entrada 1\n"
                                       "  lotes de abate: 2 item(ns) somado(s)\n"
                                       "  prateleira: caixa na prateleira\n"
                                       "  impressão: impressa\n"
                                       "  resultado: etiqueta concluída\n"
                                       "Resultado: etiqueta concluída\n"));
    EXPECT_THAT(pa::test::ReadFile(porta), HasSubstr("^FD00000001007^FS^XZ"));
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada where numero_caixa = "
                    "'00000001007'")
                  .asInt(),
              1);
    EXPECT_EQ(Valor("select id_item_prateleira from ornix_pcp.item_prateleira "
                    "where id_lote_entrada = 1")
                  .asInt(),
              11);
    EXPECT_EQ(Valor("select sum(quantidade_peca) from ornix_pcp.lote_entrada_lote_abate").asInt(),
              4);
    EXPECT_EQ(Valor("select sum(imprimiu) from ornix_pec.registro_abate").asInt(), 2);
}

TEST_P(FerramentaEtiqueta, ARefusedLabelEndsWithOneAndRecordsNothing) {
    const Saida saida =
        Executar({PA_CAIXA_DEMO, "--campo", QString::fromStdString("portaImpressora=" + porta),
                  "--campo", "qtdPC=0"});
    EXPECT_EQ(saida.codigo, 1);
    EXPECT_THAT(saida.texto, HasSubstr("  mensagem (fonte 35): Informe a Quantidade de Peças!\n"
                                       "  validação: recusada\n"));
    EXPECT_THAT(saida.texto, HasSubstr("Resultado: etiqueta não concluída\n"));
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada").asInt(), 0);
}

TEST_P(FerramentaEtiqueta, UsageErrorsEndWithTwo) {
    const struct {
        QStringList argumentos;
        const char* mensagem;
        bool noErp = true;
    } casos[] = {
        {{}, "informe um arquivo de registro"},
        {{PA_CAIXA_DEMO, "--campo", "bogus=1"}, "campo desconhecido: bogus"},
        {{PA_CAIXA_DEMO, "--campo", "qtdPC=quatro"}, "qtdPC: número inválido: \"quatro\""},
        {{PA_CAIXA_DEMO}, "informe um banco: --sqlite PASTA ou --postgres CONNINFO", false},
        {{PA_CAIXA_DEMO, "--postgres", "host=x password=segredo"},
         "a senha não vai na linha de comando: use PGPASSWORD ou ~/.pgpass",
         false},
    };
    for (const auto& c : casos) {
        const Saida saida = Executar(c.argumentos, c.noErp);
        EXPECT_EQ(saida.codigo, 2) << c.mensagem;
        EXPECT_THAT(saida.texto, HasSubstr(c.mensagem));
    }
}

PA_BOTH_BACKENDS(FerramentaEtiqueta);

}  // namespace
}  // namespace pa::labels::test
