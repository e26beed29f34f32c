-- PostgreSQL: item_tabela_pcp.quantidade_produzida kept in the transaction that writes, deletes
-- or changes an entry lot: the item's recorded boxes (lote_entrada with producao = 1) counted
-- for a units item (tipo_unidade_medida 'U' or none), their weight summed for any other. The
-- item's row is updated in place, so the stations that record boxes of one item take their
-- turns on it until each one's transaction ends, and none loses another's box.
CREATE FUNCTION ornix_pcp.lote_entrada__quantidade_produzida() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.producao = 1
       AND OLD.id_item_tabela_pcp IS NOT NULL THEN
        UPDATE ornix_pcp.item_tabela_pcp i
           SET quantidade_produzida = coalesce(i.quantidade_produzida, 0)
                   - CASE WHEN coalesce(i.tipo_unidade_medida, 'U') = 'U' THEN 1
                          ELSE coalesce(OLD.peso, 0) END
         WHERE i.id_item_tabela_pcp = OLD.id_item_tabela_pcp;
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') AND NEW.producao = 1
       AND NEW.id_item_tabela_pcp IS NOT NULL THEN
        UPDATE ornix_pcp.item_tabela_pcp i
           SET quantidade_produzida = coalesce(i.quantidade_produzida, 0)
                   + CASE WHEN coalesce(i.tipo_unidade_medida, 'U') = 'U' THEN 1
                          ELSE coalesce(NEW.peso, 0) END
         WHERE i.id_item_tabela_pcp = NEW.id_item_tabela_pcp;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER lote_entrada__quantidade_produzida
    AFTER INSERT OR DELETE OR UPDATE OF peso, producao, id_item_tabela_pcp
    ON ornix_pcp.lote_entrada
    FOR EACH ROW EXECUTE FUNCTION ornix_pcp.lote_entrada__quantidade_produzida();

-- An item whose unit changes counts its recorded boxes again in the new unit.
CREATE FUNCTION ornix_pcp.item_tabela_pcp__produzida_unidade() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    SELECT CASE WHEN coalesce(NEW.tipo_unidade_medida, 'U') = 'U' THEN count(*)
                ELSE coalesce(sum(le.peso), 0) END
      INTO NEW.quantidade_produzida
      FROM ornix_pcp.lote_entrada le
     WHERE le.id_item_tabela_pcp = NEW.id_item_tabela_pcp AND le.producao = 1;
    RETURN NEW;
END
$$;
CREATE TRIGGER item_tabela_pcp__produzida_unidade
    BEFORE UPDATE OF tipo_unidade_medida ON ornix_pcp.item_tabela_pcp
    FOR EACH ROW
    WHEN (OLD.tipo_unidade_medida IS DISTINCT FROM NEW.tipo_unidade_medida)
    EXECUTE FUNCTION ornix_pcp.item_tabela_pcp__produzida_unidade();

-- The figure of the lots already recorded (none in a new ERP).
UPDATE ornix_pcp.item_tabela_pcp i
   SET quantidade_produzida =
           (SELECT CASE WHEN coalesce(i.tipo_unidade_medida, 'U') = 'U' THEN count(*)
                        ELSE coalesce(sum(le.peso), 0) END
              FROM ornix_pcp.lote_entrada le
             WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1);
