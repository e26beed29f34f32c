/*
 * Builds the statements of the station's shared queries and gives each query its statement on the
 * same database. kColunasLinha lists a line's 24 columns and ends inside a WHERE clause, so the
 * statements that append to it go on with "AND" conditions. The line list and the single-line
 * lookup therefore return the same columns in the same order. The grid statement reads the day's
 * records a page at a time by key. The other statements read a line's processes, a company's
 * parameters and the workstation's peripheral parameters.
 */
#include "station/consultas_estacao.h"

#include <string>

#include "weighing/parametrizacao_periferico.h"

namespace pa::station {
namespace {

// The 24 columns of a line, as Q_Empresa and Q_LinhaProducao give them.
constexpr const char* kColunasLinha = R"(l.id_linha_producao,
       l.codigo_empresa,
       l.descricao,
       l.codigo_almoxarifado_producao,
       l.FORNECEDOR_ESTEIRA_AUTOMAT,
       l.UTILIZA_ESTEIRA_AUTOMATIZADA,
       l.ID_LAYOUT_PRE_ETQ_PRODUTO,
       l.ID_LAYOUT_PRE_ETQ_QUANTIDADE LAYOUT_PRE_ETQ_QUANTIDADE,
       l.TIPO_PROCESSO,
       l.CODIGO_FABRICA,
       l.DESATIVAR_CONTROLE_PC_PRODUZ,
       l.PERMITE_SELECIONAR_OP,
       l.LOTE_ABATE_ETIQUETA_OP_DESTINO,
       l.INFORMAR_QTDE_PECAS,
       l.POSSUI_ETAPAS_PRODUCAO,
       l.LOCALIZA_OP_SAID_PROD_CODBARRA,
       l.IDENTIFICA_PRODUTO_PRODUZIR,
       l.PERMITE_ALT_DT_IMPRES_SD_PRD,
       l.ID_LAYOUT_ETQ_ENTRADA_DESOSSA,
       l.ID_LAYOUT_PRE_ETQ_ERRO,
       l.IMPRIME_ETIQUETA_ERRO,
       l.timeout_pesagem,
       l.host_automatizacao,
       l.port_automatizacao
  FROM ornix_pcp.linha_producao l
 WHERE l.codigo_empresa IN (SELECT e.codigo_empresa
                              FROM ornix_fis.empresa e
                              JOIN ornix.empresas_permitidas ep
                                ON ep.codigo_empresa = e.codigo_empresa)
   AND l.ativa = 1
   AND l.UTILIZA_ESTEIRA_AUTOMATIZADA = 1
)";

// The first SELECT is one row of constants in kColunasLinha's column order: id 0, description
// "TODAS", a 7000 weighing timeout and error labels printed. Under UNION the column names come
// from this branch, so its aliases must match those of kColunasLinha. UNION also drops duplicate
// rows. The appended EXISTS keeps only the lines that the current database user, TRIM(USER), is
// assigned to in usuario_linha_producao. ORDER BY 3 sorts by description, so "TODAS" takes its
// alphabetical place among the lines rather than coming first.
const std::string kEmpresa = std::string(R"(SELECT 0 id_linha_producao,
       1 codigo_empresa,
       'TODAS' descricao,
       NULL codigo_almoxarifado_producao,
       NULL FORNECEDOR_ESTEIRA_AUTOMAT,
       1 UTILIZA_ESTEIRA_AUTOMATIZADA,
       NULL ID_LAYOUT_PRE_ETQ_PRODUTO,
       NULL LAYOUT_PRE_ETQ_QUANTIDADE,
       NULL TIPO_PROCESSO,
       NULL CODIGO_FABRICA,
       NULL DESATIVAR_CONTROLE_PC_PRODUZ,
       NULL PERMITE_SELECIONAR_OP,
       NULL LOTE_ABATE_ETIQUETA_OP_DESTINO,
       NULL INFORMAR_QTDE_PECAS,
       NULL POSSUI_ETAPAS_PRODUCAO,
       NULL LOCALIZA_OP_SAID_PROD_CODBARRA,
       NULL IDENTIFICA_PRODUTO_PRODUZIR,
       NULL PERMITE_ALT_DT_IMPRES_SD_PRD,
       NULL ID_LAYOUT_ETQ_ENTRADA_DESOSSA,
       NULL ID_LAYOUT_PRE_ETQ_ERRO,
       1 IMPRIME_ETIQUETA_ERRO,
       7000 timeout_pesagem,
       NULL host_automatizacao,
       NULL port_automatizacao
  FROM DUAL
UNION
SELECT )") + kColunasLinha +
                             R"(   AND EXISTS (SELECT 1
                 FROM ornix_pcp.usuario_linha_producao u
                WHERE u.id_linha_producao = l.id_linha_producao
                  AND u.usuario = TRIM(USER))
 ORDER BY 3)";

// The line is picked by :id_linha_producao together with kColunasLinha's active and
// automated-conveyor conditions. The EXISTS is not tied to l: it holds when the current user has
// any row in usuario_linha_producao, whichever line that row names.
const std::string kLinhaProducao = std::string("SELECT ") + kColunasLinha +
                                   R"(   AND l.id_linha_producao = :id_linha_producao
   AND EXISTS (SELECT 1
                 FROM ornix_pcp.usuario_linha_producao u
                WHERE u.usuario = TRIM(USER)))";

// The tare shown: the product's production tare, or the entry lot's total tare when that is 0.
// A page of the day's records, newest first: at most :linhas of those after
// :id_producao_automatica (0: from the first) and before :anterior_a (0: up to the newest), so
// that a refresh after a box reads the new records alone, by the key, and the grid holds a few
// pages however long the day.
constexpr const char* kMainTable = R"(SELECT pa.id_producao_automatica,
       TO_CHAR(pa.id_pre_etiqueta) id_pre_etiqueta,
       pa.id_linha_producao,
       pa.data_criacao,
       pa.mensagem_erro mensagem,
       le.data_etiqueta,
       NVL(le.id_tabela_pcp, pa.id_tabela_pcp) op,
       le.numero_caixa,
       CASE WHEN pr.tara_producao = 0 THEN le.tara_total ELSE pr.tara_producao END tara,
       le.peso + CASE WHEN pr.tara_producao = 0 THEN le.tara_total ELSE pr.tara_producao END peso,
       NVL(le.peso, pe.peso_liquido) peso_liquido,
       pr.codigo_produto,
       pr.descricao descproduto,
       le.quantidade qtd_pecas
  FROM ornix_pcp.producao_automatica pa
  JOIN ornix_pcp.pre_etiqueta pe
    ON pe.id_pre_etiqueta = pa.id_pre_etiqueta
  JOIN ornix_ven.produto pr
    ON pr.sequencial_produto = pe.sequencial_produto
  LEFT JOIN ornix_pcp.lote_entrada le
    ON le.id_lote_entrada = pa.id_lote_entrada
 WHERE TRUNC(pa.data_criacao) = :data_criacao
   AND pa.origem_automatica = 1
   AND (:id_linha_producao = 0 OR NVL(pa.id_linha_producao, 0) = :id_linha_producao)
   AND pa.id_producao_automatica > :id_producao_automatica
   AND (:anterior_a = 0 OR pa.id_producao_automatica < :anterior_a)
UNION ALL
SELECT pa.id_producao_automatica,
       TO_CHAR(pa.id_pre_etiqueta) id_pre_etiqueta,
       pa.id_linha_producao,
       pa.data_criacao,
       pa.mensagem_erro mensagem,
       NULL data_etiqueta,
       NULL op,
       NULL numero_caixa,
       NULL tara,
       NULL peso,
       NULL peso_liquido,
       NULL codigo_produto,
       NULL descproduto,
       NULL qtd_pecas
  FROM ornix_pcp.producao_automatica pa
 WHERE TRUNC(pa.data_criacao) = :data_criacao
   AND NOT EXISTS (SELECT 1
                     FROM ornix_pcp.pre_etiqueta pe
                    WHERE pe.id_pre_etiqueta = pa.id_pre_etiqueta)
   AND (:id_linha_producao = 0 OR NVL(pa.id_linha_producao, 0) = :id_linha_producao)
   AND pa.id_producao_automatica > :id_producao_automatica
   AND (:anterior_a = 0 OR pa.id_producao_automatica < :anterior_a)
 ORDER BY 1 DESC
 FETCH FIRST :linhas ROWS ONLY)";

// DECODE maps 'A' to "Automática" and every other value, NULL included, to "Manual". Since only
// PESAGEM_SAIDA = 'M' rows are kept, DESCRICAO_SAIDA is always "Manual" here.
// POSSUI_PROCESSO_IRMAO counts the line's processes that share this row's AGRUPAR, the row itself
// included: a process alone in its group gives 1. A NULL AGRUPAR gives 0, because NULL = NULL is
// not true.
constexpr const char* kProcesso = R"(SELECT lp.ID_LINHA_PRODUCAO_PROCESSO,
       lp.ID_LINHA_PRODUCAO,
       lp.ID_PROCESSO,
       p.DESCRICAO DESCRICAO_PROCESSO,
       lp.SEQUENCIA,
       lp.PESAGEM_ENTRADA,
       DECODE(lp.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,
       lp.PESAGEM_SAIDA,
       DECODE(lp.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,
       lp.AGRUPAR,
       lp.IMPRIMIR_ETIQUETA,
       lp.CODIGO_ALMOXARIFADO,
       (SELECT COUNT(*)
          FROM ornix_pcp.linha_producao_processo irmao
         WHERE irmao.ID_LINHA_PRODUCAO = lp.ID_LINHA_PRODUCAO
           AND irmao.AGRUPAR = lp.AGRUPAR) POSSUI_PROCESSO_IRMAO
  FROM ornix_pcp.linha_producao_processo lp
  JOIN ornix_pcp.processo p
    ON p.ID_PROCESSO = lp.ID_PROCESSO
 WHERE lp.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND lp.PESAGEM_SAIDA = 'M'
 ORDER BY lp.SEQUENCIA)";

// The inner joins mean that a company without a parametro_numero_etiqueta row or an empresa row
// yields no row at all. The LEFT JOIN to ornix_pec.parametros still yields a row when that table
// has none for the company, with habilitado_ue set to 0. hora_transacao is the database server's
// clock at the query's execution, not the workstation's.
constexpr const char* kParametros = R"(SELECT NVL(TO_CHAR(t.PRODUCAO), '') PRODUCAO,
       NVL(TO_CHAR(t.REPROCESSAMENTO), '') REPROCESSAMENTO,
       NVL(TO_CHAR(t.RECLASSIFICACAO), '') RECLASSIFICACAO,
       t.miudos,
       t.desossa,
       TO_CHAR(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia,
       TO_CHAR(SYSDATE, 'HH24:MI') hora_transacao,
       t.atualiza_tara_embalagem,
       t.informar_layout_reprocesso,
       t.impressao_automatica_producao,
       t.impressao_automatica_miudos,
       t.impressao_automatica_tendal,
       t.sql_carne_com_osso,
       t.utiliza_estocagem_producao,
       t.utiliza_estocagem_miudos,
       t.tipo_mov_industrializado,
       t.tara_carretilha,
       t.tara_gancheira,
       t.desmontar_pallet_ler_etq_exp,
       NVL(pec.habilitado_ue, 0) habilitado_ue,
       t.imprime_lote_abate_testeira,
       t.utiliza_controle_paradas,
       t.id_motivo_estorno,
       p.imprime_empresa,
       e.sif
  FROM ornix_pcp.parametros t
  JOIN ornix_pcp.parametro_numero_etiqueta p
    ON p.codigo_empresa = t.codigo_empresa
  JOIN ornix_fis.empresa e
    ON e.codigo_empresa = t.codigo_empresa
  LEFT JOIN ornix_pec.parametros pec
    ON pec.codigo_empresa = t.codigo_empresa
 WHERE t.codigo_empresa = :codigo_empresa)";

}  // namespace

// The initializers follow the members' declaration order in the header. kEmpresa and
// kLinhaProducao are std::string objects built during this file's static initialization, so they
// must already be built when a ConsultasEstacao is constructed.
ConsultasEstacao::ConsultasEstacao()
    : Q_Empresa(pa::db::kDataBase, kEmpresa),
      MainTable(pa::db::kDataBase, kMainTable),
      Q_Processo(pa::db::kDataBase, kProcesso),
      Q_Parametros(pa::db::kDataBase, kParametros),
      Q_ParametrosProducao(pa::db::kDataBase, pa::weighing::SqlParametrizacaoPerifericoPadrao()),
      Q_LinhaProducao(pa::db::kDataBase, kLinhaProducao) {}

}  // namespace pa::station
