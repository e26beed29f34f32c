// The station window's queries that the window and the reading thread share, with their
// statements.
#pragma once

#include "db/query.h"

namespace pa::station {

struct ConsultasEstacao {
    ConsultasEstacao();  // every query on "Data_Base" with its statement, closed

    // The lines the operator may run, by description, with the pseudo-line "TODAS".
    pa::db::Query Q_Empresa;
    // The grid: one production day (:data_criacao) of one line (:id_linha_producao, 0 = all),
    // the records after :id_producao_automatica (0 = the whole day), newest first.
    pa::db::Query MainTable;
    // The line's processes weighed manually at the exit (:ID_LINHA_PRODUCAO).
    pa::db::Query Q_Processo;
    // The production parameters of one company (:codigo_empresa).
    pa::db::Query Q_Parametros;
    // The workstation's peripheral parameters (:CODIGO_EMPRESA, :NOME_ESTACAO).
    pa::db::Query Q_ParametrosProducao;
    // One line by :id_linha_producao, when the user may run automated lines.
    pa::db::Query Q_LinhaProducao;
};

}  // namespace pa::station
