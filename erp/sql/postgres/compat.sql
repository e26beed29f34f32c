-- Oracle behaviour that orafce leaves out, for every connection to the ERP database (the
-- database's search_path puts ornix_compat first, then orafce's oracle schema, then pg_catalog).
CREATE SCHEMA IF NOT EXISTS ornix_compat;

-- Oracle's DATE arithmetic: date +/- number of days, number + date, date - date in days.
CREATE FUNCTION ornix_compat.data_mais_dias(timestamp, double precision) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 + $2 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.dias_mais_data(double precision, timestamp) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.data_menos_dias(timestamp, double precision) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 - $2 * interval '1 day' $$;
CREATE OPERATOR ornix_compat.+ (LEFTARG = timestamp, RIGHTARG = double precision,
                                FUNCTION = ornix_compat.data_mais_dias);
CREATE OPERATOR ornix_compat.+ (LEFTARG = double precision, RIGHTARG = timestamp,
                                FUNCTION = ornix_compat.dias_mais_data);
CREATE OPERATOR ornix_compat.- (LEFTARG = timestamp, RIGHTARG = double precision,
                                FUNCTION = ornix_compat.data_menos_dias);
CREATE FUNCTION ornix_compat.data_mais_dias(timestamp, numeric) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 + $2 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.dias_mais_data(numeric, timestamp) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.data_menos_dias(timestamp, numeric) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 - $2 * interval '1 day' $$;
CREATE OPERATOR ornix_compat.+ (LEFTARG = timestamp, RIGHTARG = numeric,
                                FUNCTION = ornix_compat.data_mais_dias);
CREATE OPERATOR ornix_compat.+ (LEFTARG = numeric, RIGHTARG = timestamp,
                                FUNCTION = ornix_compat.dias_mais_data);
CREATE OPERATOR ornix_compat.- (LEFTARG = timestamp, RIGHTARG = numeric,
                                FUNCTION = ornix_compat.data_menos_dias);
CREATE FUNCTION ornix_compat.data_mais_dias(timestamp, integer) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 + $2 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.dias_mais_data(integer, timestamp) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.data_menos_dias(timestamp, integer) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 - $2 * interval '1 day' $$;
CREATE OPERATOR ornix_compat.+ (LEFTARG = timestamp, RIGHTARG = integer,
                                FUNCTION = ornix_compat.data_mais_dias);
CREATE OPERATOR ornix_compat.+ (LEFTARG = integer, RIGHTARG = timestamp,
                                FUNCTION = ornix_compat.dias_mais_data);
CREATE OPERATOR ornix_compat.- (LEFTARG = timestamp, RIGHTARG = integer,
                                FUNCTION = ornix_compat.data_menos_dias);
CREATE FUNCTION ornix_compat.data_mais_dias(timestamp, bigint) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 + $2 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.dias_mais_data(bigint, timestamp) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE FUNCTION ornix_compat.data_menos_dias(timestamp, bigint) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 - $2 * interval '1 day' $$;
CREATE OPERATOR ornix_compat.+ (LEFTARG = timestamp, RIGHTARG = bigint,
                                FUNCTION = ornix_compat.data_mais_dias);
CREATE OPERATOR ornix_compat.+ (LEFTARG = bigint, RIGHTARG = timestamp,
                                FUNCTION = ornix_compat.dias_mais_data);
CREATE OPERATOR ornix_compat.- (LEFTARG = timestamp, RIGHTARG = bigint,
                                FUNCTION = ornix_compat.data_menos_dias);
CREATE FUNCTION ornix_compat.dias_entre(timestamp, timestamp) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT (extract(epoch FROM $1) - extract(epoch FROM $2)) / 86400 $$;
CREATE FUNCTION ornix_compat.dias_entre(oracle.date, oracle.date) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT (extract(epoch FROM $1) - extract(epoch FROM $2)) / 86400 $$;
CREATE OPERATOR ornix_compat.- (LEFTARG = timestamp, RIGHTARG = timestamp,
                                FUNCTION = ornix_compat.dias_entre);
CREATE OPERATOR ornix_compat.- (LEFTARG = oracle.date, RIGHTARG = oracle.date,
                                FUNCTION = ornix_compat.dias_entre);

-- NVL of texts (also of two untyped literals), of two numerics (the exact match keeps the mixed
-- overloads below from making it ambiguous), and of a numeric with a double precision or bigint.
CREATE FUNCTION ornix_compat.nvl(text, text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, $2) $$;
CREATE FUNCTION ornix_compat.nvl(numeric, numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, $2) $$;
CREATE FUNCTION ornix_compat.nvl(numeric, double precision) RETURNS numeric
    LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, $2::numeric) $$;
CREATE FUNCTION ornix_compat.nvl(double precision, numeric) RETURNS double precision
    LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, $2::double precision) $$;
CREATE FUNCTION ornix_compat.nvl(numeric, bigint) RETURNS numeric
    LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, $2::numeric) $$;
CREATE FUNCTION ornix_compat.nvl(timestamp, date) RETURNS timestamp
    LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, $2::timestamp) $$;

-- ROUND and TRUNC of a double precision to a number of decimals.
CREATE FUNCTION ornix_compat.round(double precision, integer) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round($1::numeric, $2) $$;
CREATE FUNCTION ornix_compat.trunc(double precision, integer) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT trunc($1::numeric, $2) $$;

-- SYSDATE and USER as functions, for the ERP's own SQL (routines, seed) that both backends run.
CREATE FUNCTION ornix_compat.sysdate() RETURNS timestamp
    LANGUAGE sql STABLE AS $$ SELECT localtimestamp(0)::timestamp $$;
CREATE FUNCTION ornix_compat.ora_user() RETURNS varchar
    LANGUAGE sql STABLE AS $$ SELECT upper(session_user)::varchar $$;
