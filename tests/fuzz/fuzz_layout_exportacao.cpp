// Any fields of an export layout, as the ERP's layout tables give them (texts without a NUL):
// the label statement composed of them renders for both backends and is valid SQL, with one
// column a field, each named by its alias; and a constant comes back as the layout wrote it, so
// no layout text reaches beyond its own value. Run on an SQLite database with the ERP's routines.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/errors.h"
#include "erp/erp.h"
#include "labels/sql_literal.h"

namespace {

using pa::labels::CampoLayout;
using pa::labels::ColunaDados;

const char* const kDados =
    "SELECT 'abc' TEXTO, 12.5 NUMERO, TO_DATE('17/12/2026', 'DD/MM/YYYY') DATA FROM DUAL";
const ColunaDados kColunas[] = {{"TEXTO", pa::db::FieldType::Text},
                                {"NUMERO", pa::db::FieldType::Float},
                                {"DATA", pa::db::FieldType::DateTime}};

sqlite3* Banco() {
    static sqlite3* banco = [] {
        sqlite3* b = nullptr;
        if (sqlite3_open(":memory:", &b) != SQLITE_OK)
            std::abort();
        erp::RegisterSqliteRoutines(b);
        // As the ERP's own file holds it.
        if (sqlite3_exec(b, "CREATE TABLE dual (dummy VARCHAR2(1)); INSERT INTO dual VALUES ('X')",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        return b;
    }();
    return banco;
}

[[noreturn]] void Falha(const char* propriedade, const std::string& sql) {
    std::fprintf(stderr, "%s: %s\n", propriedade, sql.c_str());
    std::abort();
}

std::string SemNul(std::string s) {
    std::replace(s.begin(), s.end(), '\0', ' ');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<CampoLayout> campos;
    std::vector<std::string> itens, aliases;
    bool soTexto = true;  // no format a function could refuse
    for (int n = in.ConsumeIntegralInRange(0, 5); n > 0; --n) {
        static const char* const kTipos[] = {"C", "V", "U"};
        CampoLayout c;
        c.tipo = kTipos[in.ConsumeIntegralInRange(0, 2)];
        const ColunaDados& coluna = kColunas[in.ConsumeIntegralInRange(0, 2)];
        c.conteudo = c.tipo == "C" ? SemNul(in.ConsumeRandomLengthString(40)) : coluna.nome;
        c.formato = SemNul(in.ConsumeRandomLengthString(16));
        c.tamanho = in.ConsumeIntegralInRange(0, 60);
        c.fixo = in.ConsumeBool();
        c.apara = in.ConsumeBool();
        c.ordemRegistro = SemNul(in.ConsumeRandomLengthString(12));
        const auto item = pa::labels::ItemLayout(c, coluna);
        if (!item)
            std::abort();  // every column here is of a type a label shows
        soTexto = soTexto && (c.tipo == "C" || coluna.tipo == pa::db::FieldType::Text);
        itens.push_back(*item);
        aliases.push_back("X" + c.ordemRegistro + (c.tipo == "U" ? "UNICODE" : ""));
        campos.push_back(std::move(c));
    }
    const std::string sql = pa::labels::InstrucaoLayout(itens, kDados);

    std::vector<pa::db::RenderedStatement> sqlite;
    try {
        pa::db::RenderSql(sql, pa::db::BackendKind::Postgres);
        sqlite = pa::db::RenderSql(sql, pa::db::BackendKind::Sqlite);
    } catch (const pa::db::DialectError& e) {
        Falha(e.what(), sql);
    }
    if (sqlite.size() != 1 || !sqlite[0].params.empty())
        Falha("not one statement without parameters", sql);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Banco(), sqlite[0].sql.c_str(), static_cast<int>(sqlite[0].sql.size()),
                           &st, nullptr) != SQLITE_OK)
        Falha(sqlite3_errmsg(Banco()), sqlite[0].sql);
    const int colunas = sqlite3_column_count(st);
    if (colunas != static_cast<int>(std::max<size_t>(1, campos.size())))
        std::abort();
    for (size_t i = 0; i < campos.size(); ++i)
        if (aliases[i] != sqlite3_column_name(st, static_cast<int>(i)))
            std::abort();
    const int passo = sqlite3_step(st);
    if (soTexto && passo != SQLITE_ROW)
        Falha(sqlite3_errmsg(Banco()), sqlite[0].sql);
    if (passo == SQLITE_ROW)
        for (size_t i = 0; i < campos.size(); ++i) {
            const CampoLayout& c = campos[i];
            if (c.tipo != "C" || c.apara || c.fixo)
                continue;
            const auto* texto = sqlite3_column_text(st, static_cast<int>(i));
            const std::string valor =
                texto ? std::string(reinterpret_cast<const char*>(texto),
                                    sqlite3_column_bytes(st, static_cast<int>(i)))
                      : std::string();
            if (valor != c.conteudo)
                Falha(("a constant came back as \"" + valor + "\"").c_str(), sqlite[0].sql);
        }
    sqlite3_finalize(st);
    return 0;
}
