-- The role the ERP's users enable after logging in (SET ROLE ornix_user): every privilege the
-- applications need on the ERP's objects. Roles belong to the whole server, so an existing one
-- is kept.
DO $$
BEGIN
    CREATE ROLE ornix_user NOLOGIN;
EXCEPTION
    WHEN duplicate_object OR unique_violation THEN NULL;
END
$$;

GRANT USAGE ON SCHEMA ornix, ornix_pcp, ornix_fis, ornix_ven, ornix_mat, ornix_pec, ornix_compat
    TO ornix_user;
GRANT SELECT, INSERT, UPDATE, DELETE
    ON ALL TABLES IN SCHEMA ornix, ornix_pcp, ornix_fis, ornix_ven, ornix_mat, ornix_pec
    TO ornix_user;
GRANT USAGE, SELECT, UPDATE
    ON ALL SEQUENCES IN SCHEMA ornix, ornix_pcp, ornix_fis, ornix_ven, ornix_mat, ornix_pec
    TO ornix_user;
GRANT EXECUTE
    ON ALL FUNCTIONS IN SCHEMA ornix, ornix_pcp, ornix_fis, ornix_ven, ornix_mat, ornix_pec,
                               ornix_compat
    TO ornix_user;
