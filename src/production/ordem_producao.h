// Production order resolution: the candidate orders of a box (company default or priority list,
// under key 9 of ornix.clausula_in) and the box's order row.
#pragma once

namespace pa::production {

// Candidate list key of the order statements in ornix.clausula_in.
inline constexpr int kChaveOrdensCandidatas = 9;

// Q_OrdemProducaoDefault (:codigo_produto, '0' for any; :id_linha_producao; :codigo_empresa;
// :id_processo, 0 for any; :data, the production day): the company's default order and the
// orders programmed for the day.
extern const char* const kSqlOrdemProducaoDefault;
// Q_Prioridade_OP (:codigo_produto, :id_linha_producao, :id_processo): open orders of the line
// visible in the current shift, by priority.
extern const char* const kSqlPrioridadeOP;
// Q_OrdemProducao (:codigo_produto): the candidate orders visible in the current shift, by
// priority, with the product's item (only the first item row among them unless the line lets the
// operator choose the order).
extern const char* const kSqlOrdemProducao;

}  // namespace pa::production
