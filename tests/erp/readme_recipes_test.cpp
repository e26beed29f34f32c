// The query recipes of erp/README.md, run as plant IT runs them: each block as it stands in the
// README, in the sqlite3 shell with the ERP's extension loaded or in psql, on an ERP that holds a
// recorded box, its refused readings and a second copy of its label.
#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/erp/erp_test_util.h"
#include "tests/erp/shell.h"
#include "tests/support/fresh_erp.h"

namespace {

using pa::test::Exec;

std::string Readme() {
    std::ifstream in(PA_SOURCE_DIR "/erp/README.md");
    std::stringstream texto;
    texto << in.rdbuf();
    return texto.str();
}

// The README's recipes by name: each `<!-- recipe NAME -->` followed by an SQL block.
std::map<std::string, std::string> Recipes() {
    const std::string readme = Readme();
    static const std::regex bloco(R"(<!-- recipe (\S+) -->\n```sql\n([^`]*)```)");
    std::map<std::string, std::string> recipes;
    for (std::sregex_iterator i(readme.begin(), readme.end(), bloco), fim; i != fim; ++i)
        recipes[(*i)[1]] = (*i)[2];
    return recipes;
}

// The README's `.load` of the extension, its build folder this build's.
std::string LoadCommand() {
    static const std::regex load(R"(sqlite> \.load build/(\S+))");
    const std::string readme = Readme();
    std::smatch m;
    if (!std::regex_search(readme, m, load))
        return "the README has no .load line";
    return ".load " PA_BUILD_DIR "/" + m[1].str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

class ReceitasDoReadme : public pa::test::ErpTest {
  protected:
    void SetUp() override {
        ErpTest::SetUp();
        // Box 00990001 of pre-label 1234501, recorded after one refused reading, with a second
        // copy of its label; three more refused readings of other pre-labels of line 1.
        Exec(
            "INSERT INTO ornix_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
            "peso, id_tabela_pcp, id_linha_producao, cancelado, segunda_via, reimpressao) "
            "VALUES (990001, '00990001', SYSDATE, 12.5, 101, 1, 0, 0, 0)");
        // Today at 01:00 and 02:00, whatever the hour the test runs.
        const std::string antes = "TRUNC(SYSDATE) + 1/24", depois = "TRUNC(SYSDATE) + 2/24";
        Leitura(1, 1234501, "NULL", antes, "ERROR_0019: registro com tamanho errado");
        Leitura(2, 1234501, "990001", depois, "Gerado Lote Entrada");
        Leitura(3, 1234502, "NULL", depois, "ERROR_0018: Caixa já utilizada");
        Leitura(4, 1234503, "NULL", depois, "ERROR_0018: Caixa já utilizada");
        Leitura(5, 1234504, "NULL", depois, "ERROR_0018: Caixa já utilizada");
        Exec(
            "INSERT INTO ornix_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via, estacao, "
            "data_criacao) VALUES (990001, 2, 'ESTACAO01', SYSDATE)");
    }

    static void Leitura(int id, long preEtiqueta, const std::string& lote,
                        const std::string& quando, const std::string& mensagem) {
        Exec(
            "INSERT INTO ornix_pcp.producao_automatica (id_producao_automatica, "
            "id_linha_producao, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, "
            "data_criacao, mensagem_erro) VALUES (" +
            std::to_string(id) + ", 1, " + std::to_string(preEtiqueta) + ", " + lote + ", 101, " +
            quando + ", " + quando + ", '" + mensagem + "')");
    }

    // The recipe run by the backend's own shell; its rows as `a|b|c` lines.
    std::vector<std::string> Run(const std::string& sql) {
        const auto r =
            erp_->kind() == pa::db::BackendKind::Sqlite
                ? pa::test::RunShell(
                      "sqlite3", {"-bail", QString::fromStdString(erp_->location() + "/erp.db")},
                      LoadCommand() + "\n" + sql)
                : pa::test::RunShell("psql",
                                     {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                                      QString::fromStdString(erp_->location())},
                                     sql);
        EXPECT_TRUE(r.ok) << r.err;
        return Lines(r.out);
    }

    std::string Hoje() {
        return pa::test::Scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM dual").asText();
    }

    std::map<std::string, std::string> recipes_ = Recipes();
};

TEST_P(ReceitasDoReadme, EachRecipeFindsWhatItSays) {
    ASSERT_EQ(recipes_.size(), 4u) << "the README's recipes are not where the test looks";

    const auto caixas = Run(recipes_.at("todays-boxes"));
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].rfind("00990001|1234501|12.5", 0), 0u) << caixas[0];

    const auto ordem = Run(recipes_.at("order-boxes"));
    ASSERT_EQ(ordem.size(), 1u);
    EXPECT_EQ(ordem[0].rfind(Hoje() + "|1|12.5", 0), 0u) << ordem[0];

    EXPECT_EQ(Run(recipes_.at("errors-by-code")),
              (std::vector<std::string>{"ERROR_0018|3", "ERROR_0019|1"}));

    const auto historia = Run(recipes_.at("box-history"));
    ASSERT_EQ(historia.size(), 3u);
    EXPECT_NE(historia[0].find("|ERROR_0019: registro com tamanho errado||"), std::string::npos)
        << historia[0];
    EXPECT_NE(historia[1].find("|Gerado Lote Entrada|00990001|0|0"), std::string::npos)
        << historia[1];
    EXPECT_NE(historia[2].find("|2|ESTACAO01"), std::string::npos) << historia[2];
}

PA_BOTH_BACKENDS(ReceitasDoReadme);

}  // namespace
