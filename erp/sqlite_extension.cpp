// The ERP's functions as a loadable extension of the sqlite3 shell and of SQLite browsers: the
// type-conversion triggers and the views call them, so without them an embedded ERP can be read
// but not changed. Loading it registers them on the connection and, when the connection's main
// database is an ERP's erp.db, attaches the ERP's schema files beside it under their names:
//     sqlite3 /var/lib/producao_automatizada/erp/erp.db
//     sqlite> .load /usr/lib/x86_64-linux-gnu/producao_automatizada/erp_sqlite
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "erp/erp.h"

namespace {

// Attaches each schema file that exists beside erp.db and is not attached yet.
int AttachSchemas(sqlite3* db, char** err) {
    const char* main = sqlite3_db_filename(db, "main");
    if (!main || !*main)
        return SQLITE_OK;
    const std::filesystem::path file(main);
    if (file.filename() != "erp.db")
        return SQLITE_OK;
    for (const char* schema : erp::kSchemas) {
        const std::filesystem::path path = file.parent_path() / (std::string(schema) + ".db");
        if (sqlite3_db_filename(db, schema) || !std::filesystem::exists(path))
            continue;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, (std::string("ATTACH DATABASE ?1 AS ") + schema).c_str(),
                                    -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            *err = sqlite3_mprintf("cannot attach %s: %s", path.c_str(), sqlite3_errmsg(db));
            return SQLITE_ERROR;
        }
    }
    return SQLITE_OK;
}

}  // namespace

// The entry point SQLite derives from the file name erp_sqlite.so.
extern "C" int sqlite3_erpsqlite_init(sqlite3* db, char** err, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    try {
        erp::RegisterSqliteRoutines(db);
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return AttachSchemas(db, err);
}
