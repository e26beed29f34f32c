// Every program's command line as a user types it: --help and --version end with 0, a number that
// is not one, an unknown option, a stray argument and a password on the command line are refused
// with 2 and named; erp_create says in a sentence of its own where it created the ERP or why it
// could not. Nothing here opens a port.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "tests/platform/qt_app.h"

namespace pa::sim {
namespace {

struct Programa {
    const char* nome;
    const char* caminho;
    QStringList numeroRuim;  // ending with an option whose value is not a number in range
    bool usaPostgres;        // takes --sqlite FOLDER and --postgres CONNINFO
    bool usaArgumentos;      // takes arguments without an option (a file)
};

struct Saida {
    int codigo;
    std::string texto, erros;
};

Saida Executar(const char* caminho, const QStringList& argumentos) {
    test::EnsureQtApp();
    QProcess processo;
    processo.start(caminho, argumentos);
    EXPECT_TRUE(processo.waitForFinished(60000)) << caminho << " did not end";
    return {processo.exitCode(), processo.readAllStandardOutput().toStdString(),
            processo.readAllStandardError().toStdString()};
}

class LinhaDeComando : public ::testing::TestWithParam<Programa> {};

TEST_P(LinhaDeComando, HelpAndVersionEndWithZero) {
    const Programa& p = GetParam();
    const Saida ajuda = Executar(p.caminho, {"--help"});
    EXPECT_EQ(ajuda.codigo, 0) << ajuda.erros;
    EXPECT_EQ(ajuda.texto.rfind(std::string("Uso: ") + p.nome + " [opções]", 0), 0u) << ajuda.texto;
    EXPECT_NE(ajuda.texto.find("\nOpções:\n"), std::string::npos) << ajuda.texto;
    EXPECT_EQ(ajuda.texto.find("\nArguments:\n"), std::string::npos) << ajuda.texto;
    EXPECT_EQ(ajuda.texto.find("\nArgumentos:\n") != std::string::npos, p.usaArgumentos)
        << ajuda.texto;
    EXPECT_NE(ajuda.texto.find("--version"), std::string::npos) << ajuda.texto;
    EXPECT_EQ(ajuda.erros, "");

    const Saida versao = Executar(p.caminho, {"--version"});
    EXPECT_EQ(versao.codigo, 0) << versao.erros;
    EXPECT_EQ(versao.texto, std::string(p.nome) + " " PA_PROJECT_VERSION "\n");
}

TEST_P(LinhaDeComando, RefusalsEndWithTwoNamingTheCulprit) {
    const Programa& p = GetParam();
    struct Caso {
        QStringList argumentos;
        std::string nomeado;  // on stderr
    };
    std::vector<Caso> casos = {{{"--nao-existe", "1"}, "opção desconhecida: --nao-existe"},
                               {{"-x", "--nao-existe"}, "opções desconhecidas: -x, --nao-existe"}};
    if (!p.usaArgumentos)
        casos.push_back({{"sobra"}, "argumento inesperado: sobra"});
    if (!p.numeroRuim.isEmpty())
        casos.push_back({p.numeroRuim, p.numeroRuim[p.numeroRuim.size() - 2].toStdString() +
                                           " espera um número"});
    if (p.usaPostgres) {
        casos.push_back(
            {{"--postgres", "host=x password=segredo"}, "a senha não vai na linha de comando"});
        QStringList doisBancos = {"--sqlite", "/nao/existe", "--postgres", "host=x"};
        if (p.usaArgumentos)
            doisBancos << "registro.txt";
        casos.push_back({doisBancos, "use --sqlite ou --postgres, não os dois"});
    }
    for (const Caso& c : casos) {
        const Saida saida = Executar(p.caminho, c.argumentos);
        const std::string linha = c.argumentos.join(' ').toStdString();
        EXPECT_EQ(saida.codigo, 2) << linha << "\n" << saida.texto << saida.erros;
        EXPECT_NE(saida.erros.find(c.nomeado), std::string::npos) << linha << "\n" << saida.erros;
        EXPECT_NE(saida.erros.find(std::string(p.nome) + ": "), std::string::npos) << saida.erros;
        EXPECT_EQ(saida.erros.find("segredo"), std::string::npos) << saida.erros;
    }
}

TEST(CriarErp, SaysWhereItCreatedTheErpOrWhyItCouldNotInItsOwnSentence) {
    const QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString erp = pasta.filePath("erp");
    const Saida criado = Executar(PA_ERP_CREATE, {"--sqlite", erp});
    EXPECT_EQ(criado.codigo, 0) << criado.erros;
    EXPECT_EQ(criado.texto, "ERP criado em " + erp.toStdString() + "\n");

    // A folder inside a file cannot be made: the system's reason follows a sentence of ours.
    QFile arquivo(pasta.filePath("arquivo"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QString impossivel = pasta.filePath("arquivo/erp");
    const Saida falha = Executar(PA_ERP_CREATE, {"--sqlite", impossivel, "--demo"});
    EXPECT_EQ(falha.codigo, 1) << falha.texto;
    const std::string esperado =
        "erp_create: não foi possível criar o ERP em " + impossivel.toStdString() + ": ";
    EXPECT_EQ(falha.erros.rfind(esperado, 0), 0u) << falha.erros;
    EXPECT_GT(falha.erros.size(), esperado.size() + 1) << "the reason is missing: " << falha.erros;
    EXPECT_EQ(falha.texto, "");
}

INSTANTIATE_TEST_SUITE_P(
    Programas, LinhaDeComando,
    ::testing::Values(
        Programa{"sim_torfresma", PA_SIM_TORFRESMA, {"--port", "abc"}, true, false},
        Programa{"sim_aplipack", PA_SIM_APLIPACK, {"--interval-ms", "-5"}, true, false},
        Programa{"sim_reader", PA_SIM_READER, {"--tcp", "70000"}, true, false},
        Programa{"sim_asuan", PA_SIM_ASUAN, {"--bad-data", "32"}, true, false},
        Programa{
            "sim_scale", PA_SIM_SCALE, {"--tcp", "0", "--frames-per-weight", "2x"}, false, false},
        Programa{"sim_printer", PA_SIM_PRINTER, {"--port", "9100x"}, false, false},
        Programa{"erp_create", PA_ERP_CREATE, {}, true, false},
        Programa{"etiqueta", PA_ETIQUETA, {}, true, true}),
    [](const ::testing::TestParamInfo<Programa>& info) { return info.param.nome; });

}  // namespace
}  // namespace pa::sim
