// The embedded ERP in the sqlite3 shell, as plant IT opens it: with the ERP's extension loaded,
// inserts and updates work and their texts convert as the station's own connection converts them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "erp/erp.h"
#include "tests/erp/shell.h"

namespace {

// Runs the sqlite3 shell on the ERP's erp.db with `comandos` as its input; the output, or the
// error when it failed.
std::string Shell(const QString& pasta, const std::string& comandos, bool* ok) {
    const auto r = pa::test::RunShell("sqlite3", {"-bail", pasta + "/erp.db"}, comandos);
    *ok = r.ok;
    return r.ok ? r.out : r.err;
}

TEST(ErpNoShellDoSqlite, TheExtensionLetsTheShellChangeTheErp) {
    QTemporaryDir pasta;
    erp::CreateSqlite(pasta.path().toStdString(), true);
    const std::string alterar =
        "UPDATE ornix_pcp.pre_etiqueta SET quantidade = '5', "
        "data_criacao = '2026-12-15 06:30:00' WHERE id_pre_etiqueta = 1234501;\n";
    bool ok = false;
    // Without the extension the conversion triggers cannot run.
    const std::string sem = Shell(
        pasta.path(),
        "ATTACH '" + pasta.filePath("ornix_pcp.db").toStdString() + "' AS ornix_pcp;\n" + alterar,
        &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(sem.find("no such function"), std::string::npos) << sem;

    // The extension attaches the schema files beside erp.db and registers the functions.
    const std::string com = Shell(pasta.path(),
                                  ".load " PA_ERP_SQLITE_EXTENSION "\n" + alterar +
                                      "SELECT quantidade, typeof(quantidade),"
                                      " to_char(data_criacao, 'DD/MM/YYYY HH24:MI')"
                                      " FROM ornix_pcp.pre_etiqueta"
                                      " WHERE id_pre_etiqueta = 1234501;\n"
                                      "SELECT nextval('ornix_pcp.sq_producao_automatica') > 0;\n",
                                  &ok);
    ASSERT_TRUE(ok) << com;
    EXPECT_EQ(com, "5|integer|15/12/2026 06:30\n1\n");
}

}  // namespace
