-- PostgreSQL: what belongs to one database session. Scratch tables keep their rows per session:
-- a base table with the session's key (ornix.sessao_atual(), default of the key column) behind
-- a view of the same name as the ERP's table that shows and changes only the session's rows.

-- The session's key: backend process id and the backend's start, unique for the server's life.
-- The server shows a backend's start only to its login role, not to ornix_user once the session
-- enabled it (SET ROLE): the session's set-up fixes the key in the setting ornix.sessao
-- (ornix.fixar_sessao) before it enables the role; a new backend starts without the setting.
-- PL/pgSQL, whose plan the session keeps: an SQL function with a subquery is not inlined, and
-- every statement that reads a scratch table would plan it again.
CREATE FUNCTION ornix.sessao_atual() RETURNS varchar
    LANGUAGE plpgsql STABLE
    AS $$
BEGIN
    RETURN coalesce(nullif(pg_catalog.current_setting('ornix.sessao', true), ''),
                    (SELECT (a.pid || ':' || extract(epoch FROM a.backend_start))::varchar
                       FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a));
END
$$;
CREATE FUNCTION ornix.fixar_sessao() RETURNS void
    LANGUAGE sql
    AS $$ SELECT set_config('ornix.sessao', coalesce(ornix.sessao_atual(), ''), false) $$;

CREATE TABLE ornix.clausula_in_sessao (
    sessao varchar(60) DEFAULT ornix.sessao_atual() NOT NULL,
    chave numeric(10),
    numero numeric,
    data timestamp(0),
    caracter varchar(4000)
);
CREATE INDEX clausula_in_sessao_chave ON ornix.clausula_in_sessao (sessao, chave);
CREATE VIEW ornix.clausula_in AS
    SELECT chave, numero, data, caracter
      FROM ornix.clausula_in_sessao
     WHERE sessao = ornix.sessao_atual();

CREATE TABLE ornix.ornix_session_sessao (
    sessao varchar(60) DEFAULT ornix.sessao_atual() NOT NULL,
    name varchar(100),
    c_value varchar(4000),
    n_value numeric
);
CREATE INDEX ornix_session_sessao_sessao ON ornix.ornix_session_sessao (sessao);
CREATE VIEW ornix.ornix_session AS
    SELECT name, c_value, n_value
      FROM ornix.ornix_session_sessao
     WHERE sessao = ornix.sessao_atual();

-- The companies the session's user may work with.
CREATE VIEW ornix.empresas_permitidas AS
    SELECT ue.codigo_empresa
      FROM ornix.usuario_empresa ue
     WHERE ue.usuario = upper(session_user);

-- The session's company: a session setting, else the configured default company.
CREATE FUNCTION ornix.pkg_ornix__set_empresa(p_empresa numeric) RETURNS void
    LANGUAGE sql
    AS $$ SELECT set_config('ornix.empresa', coalesce(p_empresa::text, ''), false) $$;
CREATE FUNCTION ornix.pkg_ornix__get_empresa() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT coalesce(nullif(current_setting('ornix.empresa', true), '')::numeric,
                          (SELECT c.codigo_empresa_padrao FROM ornix.config_ornix c)) $$;

-- Date and number formats of the session: dates read as day/month/year, written as ISO (what the
-- clients parse), Oracle-style date texts for orafce.
CREATE FUNCTION ornix.set_nls_parameters() RETURNS void
    LANGUAGE sql
    AS $$
        SELECT set_config('DateStyle', 'ISO, DMY', false);
        SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
    $$;

-- The separation lots of a production date are chosen by one session at a time: the lot number
-- is the date's highest plus one and the last lot's weight is read and rewritten. The lock is the
-- transaction's (advisory, keyed by the date) and ends with its commit or rollback.
CREATE FUNCTION ornix_pcp.pkg_lote_separacao__bloquear_data(p_data timestamp) RETURNS void
    LANGUAGE sql
    AS $$ SELECT pg_advisory_xact_lock(3606, (p_data::date - DATE '1899-12-30')::integer) $$;

-- ornix_pcp.pkg_lote_entrada's package variables, kept per session: v_cancelando_impressao (1
-- while a box is deleted because its label was not printed) and v_motivo_nao_impressao (the
-- reason). Session settings, so the ERP's own code reads them while the deletion runs.
CREATE FUNCTION ornix_pcp.pkg_lote_entrada__set_cancelando_impressao(p_valor numeric)
    RETURNS void
    LANGUAGE sql
    AS $$ SELECT set_config('ornix.v_cancelando_impressao', coalesce(p_valor::text, ''), false) $$;
CREATE FUNCTION ornix_pcp.pkg_lote_entrada__get_cancelando_impressao() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT coalesce(nullif(current_setting('ornix.v_cancelando_impressao', true), '')::numeric,
                          0) $$;
CREATE FUNCTION ornix_pcp.pkg_lote_entrada__set_motivo_nao_impressao(p_motivo varchar)
    RETURNS void
    LANGUAGE sql
    AS $$ SELECT set_config('ornix.v_motivo_nao_impressao', coalesce(p_motivo, ''), false) $$;
CREATE FUNCTION ornix_pcp.pkg_lote_entrada__get_motivo_nao_impressao() RETURNS varchar
    LANGUAGE sql STABLE
    AS $$ SELECT nullif(current_setting('ornix.v_motivo_nao_impressao', true), '') $$;

-- A box deleted while its label is being cancelled leaves its reason behind.
CREATE FUNCTION ornix_pcp.lote_entrada__cancelado() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF ornix_pcp.pkg_lote_entrada__get_cancelando_impressao() = 1 THEN
        INSERT INTO ornix_pcp.lote_entrada_cancelado (id_lote_entrada, numero_caixa, motivo,
                                                      data_exclusao, usuario)
        VALUES (OLD.id_lote_entrada, OLD.numero_caixa,
                ornix_pcp.pkg_lote_entrada__get_motivo_nao_impressao(), localtimestamp(0),
                upper(session_user));
    END IF;
    RETURN OLD;
END
$$;
CREATE TRIGGER lote_entrada__cancelado AFTER DELETE ON ornix_pcp.lote_entrada
    FOR EACH ROW EXECUTE FUNCTION ornix_pcp.lote_entrada__cancelado();
