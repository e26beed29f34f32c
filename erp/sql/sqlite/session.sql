-- SQLite: the per-session tables and views. An SQLite ERP is a single-station embedded database
-- opened by one process, so these are plain tables. Views in an attached file name their tables
-- unqualified (SQLite resolves them in the view's own file).
CREATE TABLE ornix.clausula_in (
    chave NUMBER(10),
    numero NUMBER,
    data DATE,
    caracter VARCHAR2(4000)
);
CREATE INDEX ornix.clausula_in_chave ON clausula_in (chave);

CREATE TABLE ornix.ornix_session (
    name VARCHAR2(100),
    c_value VARCHAR2(4000),
    n_value NUMBER
);

CREATE VIEW ornix.empresas_permitidas AS
    SELECT ue.codigo_empresa
      FROM usuario_empresa ue
     WHERE ue.usuario = ora_user();

CREATE TABLE main.dual (dummy VARCHAR2(1));
INSERT INTO main.dual (dummy) VALUES ('X');

-- A box deleted while its label is being cancelled leaves its reason behind, read from
-- ornix_pcp.pkg_lote_entrada's package variables (connection state, registered in C++).
CREATE TRIGGER ornix_pcp.lote_entrada__cancelado AFTER DELETE ON lote_entrada
    WHEN ornix_pcp__pkg_lote_entrada__get_cancelando_impressao() = 1
BEGIN
    INSERT INTO lote_entrada_cancelado (id_lote_entrada, numero_caixa, motivo, data_exclusao,
                                        usuario)
    VALUES (OLD.id_lote_entrada, OLD.numero_caixa,
            ornix_pcp__pkg_lote_entrada__get_motivo_nao_impressao(), sysdate(), ora_user());
END;
