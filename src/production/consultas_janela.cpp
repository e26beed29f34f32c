/*
 * Holds the SQL texts of the line statement and the company-parameter statement, defined once here
 * so that the station window and the production cycle bind and run the same text. The cycle reads
 * line flags from Q_LinhaProducao's row, for example DESATIVAR_CONTROLE_PC_PRODUZ in the
 * piece-control step. It reads the production day and the movement type from Q_Parametros' row.
 */
#include "production/consultas_janela.h"

namespace pa::production {

// Yields no row unless the line is active, automated and of a company listed in
// empresas_permitidas. The user check only asks that the trimmed session user has some row in
// usuario_linha_producao.
const char* const kSqlLinhaProducao = R"(select l.id_linha_producao, l.codigo_empresa, l.descricao,
       l.codigo_almoxarifado_producao, l.FORNECEDOR_ESTEIRA_AUTOMAT,
       l.UTILIZA_ESTEIRA_AUTOMATIZADA, l.ID_LAYOUT_PRE_ETQ_PRODUTO,
       l.ID_LAYOUT_PRE_ETQ_QUANTIDADE LAYOUT_PRE_ETQ_QUANTIDADE, l.TIPO_PROCESSO,
       l.CODIGO_FABRICA, l.DESATIVAR_CONTROLE_PC_PRODUZ, l.PERMITE_SELECIONAR_OP,
       l.LOTE_ABATE_ETIQUETA_OP_DESTINO, l.INFORMAR_QTDE_PECAS, l.POSSUI_ETAPAS_PRODUCAO,
       l.LOCALIZA_OP_SAID_PROD_CODBARRA, l.IDENTIFICA_PRODUTO_PRODUZIR,
       l.PERMITE_ALT_DT_IMPRES_SD_PRD, l.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, l.ID_LAYOUT_PRE_ETQ_ERRO,
       l.IMPRIME_ETIQUETA_ERRO, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao
  from ornix_pcp.linha_producao l
  join ornix_fis.empresa e on e.codigo_empresa = l.codigo_empresa
 where l.id_linha_producao = :id_linha_producao
   and l.codigo_empresa in (select ep.codigo_empresa from ornix.empresas_permitidas ep)
   and l.ativa = 1
   and l.UTILIZA_ESTEIRA_AUTOMATIZADA = 1
   and exists (select 1
                 from ornix_pcp.usuario_linha_producao u
                where u.usuario = trim(user)))";

// hora_inicio_dia and hora_transacao both come as zero-padded 'HH24:MI', so DiaProducao can
// compare them as text. The left joins keep the row when a company has no numbering, fiscal or
// livestock parameters, and habilitado_ue is then 0.
const char* const kSqlParametros = R"(select nvl(to_char(t.producao), '') PRODUCAO,
       nvl(to_char(t.reprocessamento), '') REPROCESSAMENTO,
       nvl(to_char(t.reclassificacao), '') RECLASSIFICACAO,
       t.miudos, t.desossa,
       to_char(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia,
       to_char(sysdate, 'HH24:MI') hora_transacao,
       t.atualiza_tara_embalagem, t.informar_layout_reprocesso,
       t.impressao_automatica_producao, t.impressao_automatica_miudos,
       t.impressao_automatica_tendal, t.sql_carne_com_osso, t.utiliza_estocagem_producao,
       t.utiliza_estocagem_miudos, t.tipo_mov_industrializado, t.tara_carretilha,
       t.tara_gancheira, t.desmontar_pallet_ler_etq_exp,
       nvl(pp.habilitado_ue, 0) habilitado_ue,
       t.imprime_lote_abate_testeira, t.utiliza_controle_paradas, t.id_motivo_estorno,
       p.imprime_empresa, e.sif
  from ornix_pcp.parametros t
  left join ornix_pcp.parametro_numero_etiqueta p on p.codigo_empresa = t.codigo_empresa
  left join ornix_fis.empresa e on e.codigo_empresa = t.codigo_empresa
  left join ornix_pec.parametros pp on pp.codigo_empresa = t.codigo_empresa
 where t.codigo_empresa = :codigo_empresa)";

}  // namespace pa::production
