// Recording a box: the box number, the entry lot, the closing of a fulfilled order item and the
// production record of every box.
//
// The production records carry origem_automatica = 1, the mark the window's grid filters on:
// the ERP's table supplies it as the column's default, so the station's insert leaves it out.
#pragma once

#include <string>

#include "common/value.h"
#include "db/query.h"

namespace pa::production {

// One production record (ornix_pcp.producao_automatica); Null columns stay Null.
struct TRegistroProducao {
    Value id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, id_tabela_pcp;
    std::string mensagem_erro;
};

// Q_InsereLoteEntrada: one entry lot (ornix_pcp.lote_entrada) with every column of a recorded
// box.
extern const char* const kSqlInsereLoteEntrada;
// Q_InsereProducao_Automatica: one production record (ornix_pcp.producao_automatica).
extern const char* const kSqlInsereProducaoAutomatica;

// Takes a new key from ornix_pcp.sq_producao_automatica and inserts the record with `q` (a query
// of kSqlInsereProducaoAutomatica); returns the key.
double InserirProducaoAutomatica(db::Query& q, const TRegistroProducao& registro,
                                 const std::string& string_plc);

// The box number from the sequence value n: n with the picture (an empty picture is
// "00000000"), followed by the factory code as three digits when imprime_empresa; throws
// ConversionError when that code is not a number.
std::string NumeroCaixa(double n, const std::string& formato_numero_caixa, bool imprime_empresa,
                        const std::string& codigo_fabrica);

}  // namespace pa::production
