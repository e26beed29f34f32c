// A PostgreSQL server whose disk is full, for the station's ERP: the inserts of a box (its entry
// lot, its production record) are answered as the server answers them when it cannot extend a
// file, SQLSTATE 53100 "No space left on device", until space returns.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

namespace pa::production::test {

// Runs one statement on a raw session of the test's own.
inline void ExecNativo(PGconn* conexao, const char* sql) {
    PGresult* r = PQexec(conexao, sql);
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
}

inline constexpr const char* kMotivoServidorSemEspaco =
    "could not extend file \"base/1/2\": No space left on device";

inline void ServidorSemEspaco(PGconn* erp) {
    ExecNativo(erp, (std::string("create function ornix_pcp.pa_disco_cheio() returns trigger"
                                 " language plpgsql as $$ begin raise exception '") +
                     kMotivoServidorSemEspaco + "' using errcode = 'disk_full'; end $$")
                        .c_str());
    for (const std::string tabela : {"lote_entrada", "producao_automatica"})
        ExecNativo(erp, ("create trigger pa_disco_cheio before insert on ornix_pcp." + tabela +
                         " for each row execute function ornix_pcp.pa_disco_cheio()")
                            .c_str());
}

inline void ServidorComEspaco(PGconn* erp) {
    ExecNativo(erp, "drop function ornix_pcp.pa_disco_cheio() cascade");
}

}  // namespace pa::production::test
