-- The ERP's server-side routines whose work is plain SQL, written once for both backends.
-- Each routine starts with a line
--   --@ schema.[package.]name(type, ...) returns type
-- followed by its body: SQL statements over the routine's arguments $1, $2, ... The value of a
-- function is the first column of the first row of its last statement; "returns void" marks a
-- procedure; "returns TYPE stable" marks a function that only reads. PostgreSQL gets LANGUAGE
-- sql functions (schema.package__name); SQLite runs the body as a registered function
-- (schema__package__name). Bodies use only what both backends offer (sysdate(), instr, to_char,
-- coalesce, LIMIT). Every name in a body is qualified with its PostgreSQL schema (ornix_compat.,
-- oracle., pg_catalog., the ERP's own), so that the functions need no search_path of their own
-- and the planner can inline them; SQLite drops those three qualifiers.

--@ ornix.pkg_erro.mensagem_erro(varchar) returns varchar stable
-- The text shown to the operator for a raw database error: the translation of the first known
-- pattern found in it, else the raw text itself.
SELECT coalesce((SELECT m.mensagem
                   FROM ornix.mensagem_erro m
                  WHERE oracle.instr($1, m.padrao) > 0
                  ORDER BY m.id_mensagem_erro
                  LIMIT 1),
                trim($1));

--@ ornix_ven.pkg_layout_exp.setar_data_utilizacao(numeric) returns void
-- Records that a label layout was used now.
UPDATE ornix_ven.layout_exp SET data_utilizacao = ornix_compat.sysdate() WHERE id_layout_exp = $1;

--@ ornix_ven.peso_bruto_produto(numeric, numeric, numeric, numeric, numeric) returns numeric stable
-- Gross weight in kg of a product: (sequencial_produto, net kg, pieces, boxes, order tare kg).
-- Net weight + boxes x (box packaging + outer wrapping) + pieces x wrapping per piece + order
-- tare; no value for an unknown product.
SELECT coalesce($2, 0)
       + coalesce($4, 0) * (coalesce(e.peso, 0) + coalesce(p.embalagem_coletiva, 0))
       + coalesce($3, 0) * coalesce(p.embalagem_individual, 0)
       + coalesce($5, 0)
  FROM ornix_ven.produto p
  LEFT JOIN ornix_ven.embalagem e ON e.id_embalagem = p.id_embalagem
 WHERE p.sequencial_produto = $1;

--@ ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(numeric) returns varchar stable
-- State of the order's latest work period ('A', 'S', 'P', 'F'); no value without periods.
SELECT h.situacao
  FROM ornix_pcp.historico_horas_tabela_pcp h
 WHERE h.id_tabela_pcp = $1
 ORDER BY h.data_inicio DESC, h.id_historico_horas DESC
 LIMIT 1;

--@ ornix_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(numeric) returns varchar stable
-- The order's production state in words: 'Concluída', 'Não Iniciada', 'Iniciada', 'Parada',
-- 'Finalizada'; no value for an unknown order.
SELECT CASE
           WHEN t.situacao = 'C' THEN 'Concluída'
           WHEN h.situacao IS NULL THEN 'Não Iniciada'
           WHEN h.situacao = 'P' THEN 'Parada'
           WHEN h.situacao = 'F' THEN 'Finalizada'
           ELSE 'Iniciada'
       END
  FROM ornix_pcp.tabela_pcp t
  LEFT JOIN ornix_pcp.historico_horas_tabela_pcp h
         ON h.id_historico_horas = (SELECT x.id_historico_horas
                                      FROM ornix_pcp.historico_horas_tabela_pcp x
                                     WHERE x.id_tabela_pcp = t.id_tabela_pcp
                                     ORDER BY x.data_inicio DESC, x.id_historico_horas DESC
                                     LIMIT 1)
 WHERE t.id_tabela_pcp = $1;

--@ ornix_pcp.pkg_linha_producao.visualizaopturno(numeric, numeric, varchar) returns numeric stable
-- Whether an order (id_tabela_pcp) is visible on a line (id_linha_producao) now. Kind 'I': 1
-- when the order's shift is the line's current shift, 0 when it is another shift, no value when
-- the order has no shift or the line has none; any other kind: 1.
SELECT CASE
           WHEN $3 <> 'I' THEN 1
           WHEN t.id_turno IS NULL THEN NULL
           WHEN NOT EXISTS (SELECT 1
                              FROM ornix_pcp.turno_linha_producao x
                             WHERE x.id_linha_producao = $2) THEN NULL
           WHEN EXISTS (SELECT 1
                          FROM ornix_pcp.turno_linha_producao u
                         WHERE u.id_turno = t.id_turno
                           AND u.id_linha_producao = $2
                           AND ((u.hora_inicio < u.hora_fim
                                 AND pg_catalog.to_char(ornix_compat.sysdate(), 'HH24:MI')
                                     >= u.hora_inicio
                                 AND pg_catalog.to_char(ornix_compat.sysdate(), 'HH24:MI')
                                     < u.hora_fim)
                             OR (u.hora_inicio >= u.hora_fim
                                 AND (pg_catalog.to_char(ornix_compat.sysdate(), 'HH24:MI')
                                      >= u.hora_inicio
                                      OR pg_catalog.to_char(ornix_compat.sysdate(), 'HH24:MI')
                                      < u.hora_fim)))) THEN 1
           ELSE 0
       END
  FROM ornix_pcp.tabela_pcp t
 WHERE t.id_tabela_pcp = $1;

--@ ornix_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(numeric, varchar) returns void
-- Stores the serial port on which a scale item's scale was found.
UPDATE ornix_pcp.parametro_balanca_item
   SET porta = pg_catalog.upper(trim($2))
 WHERE id_parametro_balanca_item = $1;

--@ ornix_fis.pkg_inconsistencia_contabil.grava_inconsistencia() returns void
-- Records the pending accounting inconsistencies for listing.
INSERT INTO ornix_fis.inconsistencia_contabilizacao
       (codigo_empresa, data, chave, especie, documento, descricao_erro)
SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM ornix_fis.inconsistencia_contabil_pendente;

--@ ornix_fis.pkg_inconsistencia_contabil.zera_inconsistencia() returns void
-- Clears the pending accounting inconsistencies.
DELETE FROM ornix_fis.inconsistencia_contabil_pendente;

--@ ornix_pcp.pkg_lote_separacao.etiqueta_lote(timestamp, numeric, numeric, varchar) returns varchar stable
-- The label text of a separation lot: (lot date, product code, lot number of the date, the
-- destination's formatacao_lote). In the mask PRODUTO becomes the product code, LOTE the lot
-- number with three digits, AAAA, AA, MM and DD the lot date's year, short year, month and day;
-- anything else stays as written. Without a mask: AAAAMMDD-PRODUTO-LOTE.
SELECT pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(
           pg_catalog.replace(pg_catalog.replace(
           coalesce($4, 'AAAAMMDD-PRODUTO-LOTE'),
           'PRODUTO', oracle.to_char($2)),
           'LOTE', oracle.lpad(oracle.to_char($3), 3, '0')),
           'AAAA', pg_catalog.to_char($1, 'YYYY')),
           'AA', pg_catalog.to_char($1, 'YY')),
           'MM', pg_catalog.to_char($1, 'MM')),
           'DD', pg_catalog.to_char($1, 'DD'));

--@ ornix_pcp.pkg_conta_corrente_lote.incluir(numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric, varchar, timestamp, numeric, numeric, numeric, varchar, varchar, varchar, numeric) returns void
-- Books a movement in a box's current account: (box, invoice, invoice item, sales order, sales
-- order item, pallet, product, store, box number, movement date, weight kg, box of origin,
-- movement type, movement kind, remark, 'E' in or 'S' out, pieces).
INSERT INTO ornix_pcp.conta_corrente_lote
       (id_conta_corrente_lote, id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal,
        id_ordem_venda, id_item_ordem_venda, id_pallet, sequencial_produto, codigo_almoxarifado,
        numero_caixa, data_movimento, peso, id_lote_entrada_origem, tipo_movimento,
        especie_movimento, observacao, entrada_saida, quantidade, data_criacao, usuario_criacao)
VALUES (pg_catalog.nextval('ornix_pcp.sq_conta_corrente_lote'), $1, $2, $3, $4, $5, $6, $7, $8,
        $9, $10, $11, $12, $13, $14, $15, $16, $17, ornix_compat.sysdate(),
        ornix_compat.ora_user());

--@ ornix_pcp.pkg_item_tabela_pcp.mantem_quantidade_produzida() returns numeric stable
-- 1: this ERP keeps item_tabela_pcp.quantidade_produzida itself, in the transaction of every
-- entry lot written, deleted or changed (the triggers of sql/*/quantidade_produzida.sql). An
-- ERP without this function leaves the figure to whoever reads it.
SELECT 1;
