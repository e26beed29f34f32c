-- Settings of the ERP database for every connection to it: Oracle functions and the ERP's
-- compatibility operators resolve unqualified (before pg_catalog), dates are read day first and
-- written as ISO. CREATE DATABASE ... TEMPLATE does not copy these: run again on a copy.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = "$user", ornix_compat, oracle, '
                   'pg_catalog, public', current_database());
    EXECUTE format('ALTER DATABASE %I SET DateStyle = ''ISO, DMY''', current_database());
    EXECUTE format('ALTER DATABASE %I SET orafce.nls_date_format = ''DD/MM/YYYY HH24:MI:SS''',
                   current_database());
END
$$;
