// An ERP that does not keep its items' produced quantity: the demo ERP stripped of the triggers
// that keep item_tabela_pcp.quantidade_produzida and of the routine that says it does, so the
// cycle sums the item's entry lots itself.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "db/query.h"
#include "tests/support/fresh_erp.h"

namespace pa::production::test {

inline void SemQuantidadeMantida(pa::test::FreshErp& erp) {
    const auto exec = [](const std::string& sql) { db::Query(db::kDataBase, sql).execSQL(); };
    if (erp.kind() == db::BackendKind::Sqlite) {
        if (sqlite3_create_function_v2(
                static_cast<sqlite3*>(erp.handle().nativo),
                "ornix_pcp__pkg_item_tabela_pcp__mantem_quantidade_produzida", 0, SQLITE_UTF8,
                nullptr, nullptr, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("the routine stays");
        for (const char* t : {"lote_entrada__produzida_ins", "lote_entrada__produzida_del",
                              "lote_entrada__produzida_upd"})
            exec(std::string("drop trigger ornix_pcp.") + t);
    } else {
        exec("drop trigger lote_entrada__quantidade_produzida on ornix_pcp.lote_entrada");
        exec("drop function ornix_pcp.pkg_item_tabela_pcp__mantem_quantidade_produzida()");
    }
}

}  // namespace pa::production::test
