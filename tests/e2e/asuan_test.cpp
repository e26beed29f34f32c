// An Asuan line end to end: the station reads its boxes over OPC from the controller simulator,
// through the OPC client library, and answers on the acknowledge item.
#include <gtest/gtest.h>

#include <fstream>

#include "estacao_e2e.h"
#include "production/mensagens_erro.h"

namespace pa::test {
namespace {

class AsuanE2E : public EstacaoE2E {
  protected:
    // The OPC client library the station loads (setting opc/client_library).
    void Biblioteca(const std::string& arquivo) {
        std::ofstream(isolada_.pasta() + "/station.ini", std::ios::app)
            << "[opc]\nclient_library=" << arquivo << "\n";
        ReloadSettings();
    }
    // The production records' lines and messages, in order.
    static std::vector<std::string> LinhasRegistros() {
        return Coluna(
            "select id_linha_producao from ornix_pcp.producao_automatica"
            " order by id_producao_automatica");
    }
};

// Without its library the line cannot start: one ERROR_9994 row on the line, the connection
// fails silently (no library to refuse it), and each of the 34 items leaves an ERROR_9996 row
// with no line yet.
TEST_P(AsuanE2E, AMissingLibraryLeavesOneTagRowAndOneRowPerItemAndTheStationStopped) {
    Biblioteca("libnao_existe.so");
    Iniciar(kLinhaAsuan);
    EXPECT_FALSE(janela_->Executando());
    std::vector<std::string> esperados(35, production::kErro9996);
    esperados[0] = production::kErro9994;
    EXPECT_EQ(Registros(), esperados);
    std::vector<std::string> linhas(35, "0");
    linhas[0] = "3";
    EXPECT_EQ(LinhasRegistros(), linhas);
    EXPECT_TRUE(isolada_.mensagens.list().empty());
    EXPECT_EQ(ciclosCriados_, 1);
}

PA_BOTH_BACKENDS(AsuanE2E);

}  // namespace
}  // namespace pa::test
