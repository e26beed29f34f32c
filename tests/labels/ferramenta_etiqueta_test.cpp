// The etiqueta program run as a process on a fresh demo ERP, on both backends: the demo box
// through every step, the same box as a dry run, a second copy of a recorded box, a refused label,
// and the usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <vector>

#include "common/datetime.h"
#include "db/query.h"
#include "tests/common/temp_dir.h"
#include "tests/labels/etapas_fixture.h"

namespace pa::labels::test {
namespace {

using ::testing::HasSubstr;

// Runs the PA_ETIQUETA program as a child process against the fixture's ERP and checks its exit
// code, its merged output text, the port file and rows read back with Valor. The exit codes the
// tests expect are 0 for a finished label, 1 for a refused label or reprint, and 2 for a usage
// error. Executar puts the backend flag and ERP location before the test's arguments unless told
// not to. Gravado takes six counts before and after a run, showing that a dry run writes nothing
// and that a real run writes to every counted table. The reprint test must first record the demo
// box with a real run.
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
            // Location is prepended first and the flag second, so the command line begins
            // "--sqlite LOCATION" or "--postgres LOCATION".
            argumentos.prepend(QString::fromStdString(erp_->location()));
            argumentos.prepend(GetParam() == db::BackendKind::Sqlite ? "--sqlite" : "--postgres");
        }
        QProcess processo;
        // Merging the channels puts messages the program writes to stderr into the same text the
        // tests search.
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(PA_ETIQUETA, argumentos);
        // Waits up to 60 seconds; on timeout the expectation fails, but whatever exit code and
        // output exist are still returned.
        EXPECT_TRUE(processo.waitForFinished(60000));
        return {processo.exitCode(), processo.readAll().toStdString()};
    }
};

TEST_P(FerramentaEtiqueta, TheDemoBoxGoesThroughEveryStep) {
    // Each "--campo name=value" sets one field of the record file, and portaImpressora sends the
    // print into the temporary file.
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
    // Exactly one box carries the number assigned by the numbering step.
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada where numero_caixa = "
                    "'00000001007'")
                  .asInt(),
              1);
    EXPECT_EQ(Valor("select id_item_prateleira from ornix_pcp.item_prateleira "
                    "where id_lote_entrada = 1")
                  .asInt(),
              11);
    // The two slaughter lots summed by the run add up to four pieces, and both of their carcass
    // records are marked printed.
    EXPECT_EQ(Valor("select sum(quantidade_peca) from ornix_pcp.lote_entrada_lote_abate").asInt(),
              4);
    EXPECT_EQ(Valor("select sum(imprimiu) from ornix_pec.registro_abate").asInt(), 2);
}

// What a label run writes: the box, the account and marks of the box it reprocesses, its shelf
// slot, slaughter lots and carcass marks.
std::vector<int> Gravado() {
    // Counts are read in a fixed order, so two snapshots compare position by position.
    std::vector<int> contagens;
    for (const char* consulta :
         {"select count(*) from ornix_pcp.lote_entrada",
          "select count(*) from ornix_pcp.conta_corrente_lote",
          "select nvl(reprocessamento, 0) + 10 * nvl(cancelado, 0) from ornix_pcp.lote_entrada "
          "where id_lote_entrada = 900",
          "select count(*) from ornix_pcp.item_prateleira where id_lote_entrada is not null",
          "select count(*) from ornix_pcp.lote_entrada_lote_abate",
          "select count(*) from ornix_pec.registro_abate where imprimiu = 1"})
        contagens.push_back(Valor(consulta).asInt());
    return contagens;
}

// The demo box, reprocessing an earlier box, as a dry run: each step and the label shown, nothing
// written, the printer untouched; the same run for real then writes.
TEST_P(FerramentaEtiqueta, ADryRunShowsEveryStepAndTheLabelAndWritesNothing) {
    // Box 900 is the earlier box that the run reprocesses, dated three days back.
    pa::labels::test::Executar(
        "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, tipo_movimento, especie_movimento) values "
        "(900, 'ANTIGA', :d, 1001, 17.5, 10, 'EP')",
        {{"d", Value::dateTime(Date() - 3)}});
    const QStringList argumentos = {PA_CAIXA_DEMO,
                                    "--campo",
                                    QString::fromStdString("portaImpressora=" + porta),
                                    "--campo",
                                    "reprocessamento=1",
                                    "--campo",
                                    "idLoteAnteriorRep=900"};
    const std::vector<int> antes = Gravado();
    // The same arguments plus --simular, so the real run afterwards can be compared with it
    // exactly.
    const Saida saida = Executar(argumentos + QStringList{"--simular"});
    EXPECT_EQ(saida.codigo, 0) << saida.texto;
    EXPECT_THAT(saida.texto, HasSubstr("Simulação: nada é gravado nem enviado à impressora\n"));
    EXPECT_THAT(saida.texto, HasSubstr("  lote de entrada: gravado: id_lote_entrada 1\n"
                                       "  lotes de abate: 2 item(ns) somado(s)\n"
                                       "  prateleira: caixa na prateleira\n"
                                       "  etiqueta para " +
                                       porta + ":\n^XA"));
    EXPECT_THAT(saida.texto, HasSubstr("^FD00000001007^FS^XZ\r\n\n"
                                       "  impressão: impressa\n"
                                       "  resultado: etiqueta concluída\n"
                                       "Resultado: etiqueta concluída\n"
                                       "Simulação desfeita: nada foi gravado\n"));
    EXPECT_FALSE(std::filesystem::exists(porta)) << "the printer was written to";
    // Every count, including box 900's flags, is unchanged after the dry run.
    EXPECT_EQ(Gravado(), antes);
    // The same run for real writes every one of them, and prints.
    EXPECT_EQ(Executar(argumentos).codigo, 0);
    const std::vector<int> depois = Gravado();
    ASSERT_EQ(depois.size(), antes.size());
    // Each count must grow, so the real run also marks box 900 through its flags value.
    for (size_t i = 0; i < antes.size(); ++i)
        EXPECT_GT(depois[i], antes[i]) << "count " << i;
    EXPECT_TRUE(std::filesystem::exists(porta));
}

// A recorded box's label printed again with a reason: the same label, the box and its carcass
// records marked second copy, one copy recorded, and no stock written.
TEST_P(FerramentaEtiqueta, ASecondCopyReprintsTheBoxAndRecordsWhyWithoutStock) {
    const QString registro = QString::fromStdString("portaImpressora=" + porta);
    // The reprint needs a recorded box, so a real run first records 00000001007.
    ASSERT_EQ(Executar({PA_CAIXA_DEMO, "--campo", registro}).codigo, 0);
    const std::string original = pa::test::ReadFile(porta);
    // Removing the file lets the comparison see only the reprint's output.
    std::filesystem::remove(porta);
    const std::vector<int> antes = Gravado();

    const Saida saida = Executar(
        {PA_CAIXA_DEMO, "--campo", registro, "--reimprimir", "00000001007", "--motivo", "3"});
    EXPECT_EQ(saida.codigo, 0) << saida.texto;
    EXPECT_THAT(saida.texto, HasSubstr("  numeração: caixa 00000001007\n"
                                       "  impressão: impressa\n"
                                       "  resultado: etiqueta concluída\n"));
    EXPECT_EQ(pa::test::ReadFile(porta), original);
    EXPECT_EQ(Gravado()[0], antes[0]) << "no new box";
    // A second copy writes no new box and no account movement.
    EXPECT_EQ(Gravado()[1], antes[1]) << "no stock movement";
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.segunda_via").asInt(), 1);
    // The || concatenation gives box id, reason and station in one text, here box 1, reason 3.
    EXPECT_EQ(Valor("select id_lote_entrada || '/' || id_motivo_segunda_via || '/' || estacao "
                    "from ornix_pcp.segunda_via where data_criacao is not null")
                  .asText(),
              "1/3/ESTACAO01");
    EXPECT_EQ(
        Valor("select segunda_via from ornix_pcp.lote_entrada where id_lote_entrada = 1").asInt(),
        1);
    // The two carcass records whose cracha starts with "0001" are each marked second copy.
    EXPECT_EQ(Valor("select sum(segunda_via) from ornix_pec.registro_abate "
                    "where cracha like '0001%'")
                  .asInt(),
              2);

    // A box never recorded, recorded twice or cancelled gets no copy.
    const struct {
        const char* caixa;
        // These statements accumulate: the duplicate box is inserted while the original is already
        // cancelled.
        const char* antes;  // run on the ERP before the reprint
        const char* mensagem;
    } recusas[] = {
        {"999", "select 1", "a caixa 999 não está gravada"},
        {"00000001007", "update ornix_pcp.lote_entrada set cancelado = 1",
         "a caixa 00000001007 foi cancelada"},
        {"00000001007",
         "insert into ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
         "values (901, '00000001007')",
         "mais de uma caixa gravada tem o número 00000001007"},
    };
    for (const auto& r : recusas) {
        pa::labels::test::Executar(r.antes);
        const Saida recusada = Executar(
            {PA_CAIXA_DEMO, "--campo", registro, "--reimprimir", r.caixa, "--motivo", "3"});
        // Each refusal ends with 1, and the count check after the loop shows that none of them
        // added a copy.
        EXPECT_EQ(recusada.codigo, 1) << r.mensagem;
        EXPECT_THAT(recusada.texto, HasSubstr(r.mensagem));
    }
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.segunda_via").asInt(), 1);
}

TEST_P(FerramentaEtiqueta, ARefusedLabelEndsWithOneAndRecordsNothing) {
    const Saida saida =
        Executar({PA_CAIXA_DEMO, "--campo", QString::fromStdString("portaImpressora=" + porta),
                  "--campo", "qtdPC=0"});
    EXPECT_EQ(saida.codigo, 1);
    EXPECT_THAT(saida.texto, HasSubstr("  mensagem (fonte 35): Informe a Quantidade de Peças!\n"
                                       "  validação: recusada\n"));
    EXPECT_THAT(saida.texto, HasSubstr("Resultado: etiqueta não concluída\n"));
    // A refused label writes no box.
    EXPECT_EQ(Valor("select count(*) from ornix_pcp.lote_entrada").asInt(), 0);
}

TEST_P(FerramentaEtiqueta, UsageErrorsEndWithTwo) {
    const struct {
        QStringList argumentos;
        const char* mensagem;
        // Cases with false pass only their own arguments, so the program is given no database.
        bool noErp = true;
    } casos[] = {
        {{}, "informe um arquivo de registro"},
        {{PA_CAIXA_DEMO, "--campo", "bogus=1"}, "campo desconhecido: bogus"},
        {{PA_CAIXA_DEMO, "--campo", "qtdPC=quatro"}, "qtdPC: número inválido: \"quatro\""},
        {{PA_CAIXA_DEMO}, "informe um banco: --sqlite PASTA ou --postgres CONNINFO", false},
        {{PA_CAIXA_DEMO, "--reimprimir", "00000001007"},
         "--reimprimir CAIXA e --motivo ID vão juntos"},
        {{PA_CAIXA_DEMO, "--motivo", "3"}, "--reimprimir CAIXA e --motivo ID vão juntos"},
        {{PA_CAIXA_DEMO, "--reimprimir", "00000001007", "--motivo", "0"}, "--motivo"},
        {{PA_CAIXA_DEMO, "--reimprimir", " ", "--motivo", "3"},
         "informe o número da caixa em --reimprimir"},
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
