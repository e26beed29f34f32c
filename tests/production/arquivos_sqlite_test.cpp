// The embedded ERP is one file per schema, and in WAL mode a transaction commits each file on its
// own: a crash between two files' commits leaves some files with the box and the others without.
// Every such mix of one recorded box must leave an ERP whose next box is recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/query.h"
#include "db/session.h"
#include "erp/erp.h"
#include "production/ciclo_producao.h"
#include "production/mensagens_erro.h"
#include "production/separacao_lote.h"
#include "routines/rotinas_banco.h"
#include "tests/common/temp_dir.h"
#include "tests/production/destino_lotes.h"
#include "tests/production/roteiro.h"
#include "tests/support/fresh_erp.h"

namespace pa::production {
namespace {

namespace fs = std::filesystem;
using test::Registro;
using test::TAmbienteRoteiro;

constexpr long kPrimeira = 7300001;

// A box label that, as the label run does, stamps its layout's last use (ornix_ven).
class TEtiquetaComLayout : public TEtapaEtiqueta {
  public:
    explicit TEtiquetaComLayout(double layout) : layout_(layout) {}
    ResultadoEtiqueta ImprimirEtiquetaCaixa(const CaixaEtiqueta&, int,
                                            const std::string&) override {
        RegistrarUsoLayout(db::kDataBase, layout_);
        return ResultadoEtiqueta::Impressa;
    }

  private:
    double layout_;
};

double Numero(const std::string& sql) {
    db::Query q(db::kDataBase, sql);
    q.open();
    return q.field(0).isNull() ? 0 : q.field(0).asFloat();
}

// The ERP of `pasta` as "Data_Base" while it lives; closing it leaves no -wal file behind.
class ErpAberto {
  public:
    explicit ErpAberto(const fs::path& pasta) {
        db::Session::instance().attach(db::kDataBase, db::OwnSqlite(erp::OpenSqlite(pasta)));
    }
    ~ErpAberto() { db::Session::instance().clear(); }
    ErpAberto(const ErpAberto&) = delete;
    ErpAberto& operator=(const ErpAberto&) = delete;
};

// One box of order 101, which separates lots, through the cycle; its outcome.
std::string RegistrarCaixa(long preEtiqueta, TAmbienteRoteiro& ambiente) {
    TEtiquetaComLayout etiqueta(Numero("select min(id_layout_exp) from ornix_ven.layout_exp"));
    TSeparacaoLote separacao;
    ambiente.leituras.emplace_back(Registro(123456, preEtiqueta, "04", "18930"));
    TCicloProducao ciclo(ambiente, {1, 0, 0, "ESTACAO01", FornecedorEsteira::Torfresma}, etiqueta,
                         separacao);
    ciclo.Execute();
    return ambiente.respostas.empty() ? std::string() : ambiente.respostas.back();
}

std::string Conteudo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ArquivosSqlite, EveryKeyABoxTakesLivesInTheFileOfTheRowItKeys) {
    pa::test::FreshErp erp(db::BackendKind::Sqlite);
    db::Session::instance().attach(db::kDataBase, erp.connection());
    // Each sequence's schema is the one of the tables it keys; its counter must be in that file.
    db::Query q(db::kDataBase,
                "select nome from ornix_pcp.sequencia where nome not like 'ornix\\_pcp.%' "
                "escape '\\'");
    q.open();
    EXPECT_TRUE(q.isEmpty()) << q.field(0).asString();
    EXPECT_GT(Numero("select count(*) from ornix_pcp.sequencia where nome = "
                     "'ornix_pcp.sq_lote_entrada'"),
              0);
    for (const char* schema : erp::kSchemas)
        if (std::string(schema) != "ornix_pcp")
            EXPECT_EQ(Numero(std::string("select count(*) from ") + schema +
                             ".sequencia where nome like 'ornix\\_pcp.%' escape '\\'"),
                      0)
                << schema;
    db::Session::instance().clear();
}

TEST(ArquivosSqlite, ACrashBetweenTheFilesOfABoxLeavesAnErpWhoseNextBoxIsRecorded) {
    pa::test::TempDir pasta;
    const fs::path antes = pasta.path() / "antes", depois = pasta.path() / "depois";
    erp::CreateSqlite(antes, true);
    {
        ErpAberto aberto(antes);
        test::DestinoComLotes("coleta_primeira_caixa_lote = 0");
        pa::test::CaixasEsperando(kPrimeira, 2);
    }
    fs::copy(antes, depois);
    {
        ErpAberto aberto(depois);
        TAmbienteRoteiro ambiente;
        ASSERT_EQ(RegistrarCaixa(kPrimeira, ambiente), kRespostaOk);
    }
    std::vector<std::string> mudados;
    for (const char* schema : erp::kSchemas) {
        const std::string arquivo = std::string(schema) + ".db";
        ASSERT_FALSE(fs::exists(depois / (arquivo + "-wal"))) << arquivo;
        if (Conteudo(antes / arquivo) != Conteudo(depois / arquivo))
            mudados.push_back(arquivo);
    }
    ASSERT_GE(mudados.size(), 2u) << "a box writes to one file only";

    // Each file as it was before the box or after it, in every combination.
    for (unsigned mistura = 0; mistura < (1u << mudados.size()); ++mistura) {
        const fs::path erpMisto = pasta.path() / ("misto" + std::to_string(mistura));
        fs::copy(antes, erpMisto);
        std::string nome;
        for (size_t k = 0; k < mudados.size(); ++k) {
            const bool comACaixa = mistura & (1u << k);
            nome += mudados[k] + (comACaixa ? " com a caixa; " : " sem a caixa; ");
            if (comACaixa)
                fs::copy_file(depois / mudados[k], erpMisto / mudados[k],
                              fs::copy_options::overwrite_existing);
        }
        ErpAberto aberto(erpMisto);
        TAmbienteRoteiro ambiente;
        EXPECT_EQ(RegistrarCaixa(kPrimeira + 1, ambiente), kRespostaOk) << nome;
        EXPECT_EQ(ambiente.falhas, 0) << nome;
        EXPECT_EQ(Numero("select count(*) from ornix_pcp.pre_etiqueta where id_pre_etiqueta = " +
                         std::to_string(kPrimeira + 1) + " and id_lote_separacao is not null"),
                  1)
            << nome;
    }
}

}  // namespace
}  // namespace pa::production
