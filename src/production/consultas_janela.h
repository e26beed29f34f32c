// The station window's line and company-parameter statements, which the cycle also runs: one
// text for the window and the cycle.
#pragma once

namespace pa::production {

// Q_LinhaProducao (:id_linha_producao): the line when it is active, automated, of a permitted
// company, and the session user is assigned to some line; the 24 columns of Q_Empresa's lines.
extern const char* const kSqlLinhaProducao;
// Q_Parametros (:codigo_empresa): the company's production parameters, hora_inicio_dia and the
// server's hora_transacao as 'HH24:MI', imprime_empresa and sif.
extern const char* const kSqlParametros;

}  // namespace pa::production
