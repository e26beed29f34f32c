-- SQLite: item_tabela_pcp.quantidade_produzida kept in the statement (and so the transaction)
-- that writes, deletes or changes an entry lot: the item's recorded boxes (lote_entrada with
-- producao = 1) counted for a units item (tipo_unidade_medida 'U' or none), their weight summed
-- for any other; rounded to the column's three decimals, as the NUMBER column keeps it exactly.
CREATE TRIGGER ornix_pcp.lote_entrada__produzida_ins AFTER INSERT ON lote_entrada
    WHEN NEW.producao = 1 AND NEW.id_item_tabela_pcp IS NOT NULL
BEGIN
    UPDATE item_tabela_pcp
       SET quantidade_produzida = round(coalesce(quantidade_produzida, 0)
               + CASE WHEN coalesce(tipo_unidade_medida, 'U') = 'U' THEN 1
                      ELSE coalesce(NEW.peso, 0) END, 3)
     WHERE id_item_tabela_pcp = NEW.id_item_tabela_pcp;
END;

CREATE TRIGGER ornix_pcp.lote_entrada__produzida_del AFTER DELETE ON lote_entrada
    WHEN OLD.producao = 1 AND OLD.id_item_tabela_pcp IS NOT NULL
BEGIN
    UPDATE item_tabela_pcp
       SET quantidade_produzida = round(coalesce(quantidade_produzida, 0)
               - CASE WHEN coalesce(tipo_unidade_medida, 'U') = 'U' THEN 1
                      ELSE coalesce(OLD.peso, 0) END, 3)
     WHERE id_item_tabela_pcp = OLD.id_item_tabela_pcp;
END;

CREATE TRIGGER ornix_pcp.lote_entrada__produzida_upd
    AFTER UPDATE OF peso, producao, id_item_tabela_pcp ON lote_entrada
BEGIN
    UPDATE item_tabela_pcp
       SET quantidade_produzida = round(coalesce(quantidade_produzida, 0)
               - CASE WHEN coalesce(tipo_unidade_medida, 'U') = 'U' THEN 1
                      ELSE coalesce(OLD.peso, 0) END, 3)
     WHERE id_item_tabela_pcp = OLD.id_item_tabela_pcp AND OLD.producao = 1;
    UPDATE item_tabela_pcp
       SET quantidade_produzida = round(coalesce(quantidade_produzida, 0)
               + CASE WHEN coalesce(tipo_unidade_medida, 'U') = 'U' THEN 1
                      ELSE coalesce(NEW.peso, 0) END, 3)
     WHERE id_item_tabela_pcp = NEW.id_item_tabela_pcp AND NEW.producao = 1;
END;

-- An item whose unit changes counts its recorded boxes again in the new unit.
CREATE TRIGGER ornix_pcp.item_tabela_pcp__produzida_unidade
    AFTER UPDATE OF tipo_unidade_medida ON item_tabela_pcp
    WHEN OLD.tipo_unidade_medida IS NOT NEW.tipo_unidade_medida
BEGIN
    UPDATE item_tabela_pcp
       SET quantidade_produzida =
               (SELECT CASE WHEN coalesce(NEW.tipo_unidade_medida, 'U') = 'U' THEN count(*)
                            ELSE round(coalesce(sum(le.peso), 0), 3) END
                  FROM lote_entrada le
                 WHERE le.id_item_tabela_pcp = NEW.id_item_tabela_pcp AND le.producao = 1)
     WHERE id_item_tabela_pcp = NEW.id_item_tabela_pcp;
END;

-- The figure of the lots already recorded (none in a new ERP).
UPDATE ornix_pcp.item_tabela_pcp
   SET quantidade_produzida =
           (SELECT CASE WHEN coalesce(ornix_pcp.item_tabela_pcp.tipo_unidade_medida, 'U') = 'U'
                        THEN count(*) ELSE round(coalesce(sum(le.peso), 0), 3) END
              FROM ornix_pcp.lote_entrada le
             WHERE le.id_item_tabela_pcp = ornix_pcp.item_tabela_pcp.id_item_tabela_pcp
               AND le.producao = 1);
