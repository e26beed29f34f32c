/* The automated production station: the library's exports, as the host program calls them.
 *
 * Calling order: load the library, DBSync once, Ex_F_ProducaoAutomatizada whenever the user
 * opens the station, LibExit, unload. All three run on the host's user-interface thread.
 *
 * Errors: a C function cannot throw into its caller. An export that fails returns normally
 * and leaves the error's text in PA_UltimoErro(); an export that succeeds clears it. The text
 * is UTF-8 and stays valid until the next export is called.
 */
#ifndef PRODUCAO_AUTOMATIZADA_H
#define PRODUCAO_AUTOMATIZADA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Which client library the native handle belongs to. */
enum PA_TipoBanco { PA_BANCO_SQLITE = 1, PA_BANCO_POSTGRESQL = 2 };

/* The host's open database connection. The library uses that very connection (same database
 * session) and never closes it: the host keeps ownership of `nativo`, which must outlive
 * LibExit. */
typedef struct PA_HandleBanco {
    int tipo;     /* enum PA_TipoBanco */
    void* nativo; /* sqlite3* or PGconn* */
} PA_HandleBanco;

/* Adopts the host's connection, consumes the host's session parameters (the "*BDE*" rows of
 * ornix.ornix_session) and selects the user-interface language. The first and third arguments
 * are ignored. */
void DBSync(uintptr_t reservado1, const PA_HandleBanco* handle, uintptr_t reservado2);

/* Opens the station window; the low byte of `modal` non-zero opens it modally (and waits for it
 * to close). The first argument is ignored. */
void Ex_F_ProducaoAutomatizada(uintptr_t reservado, uintptr_t modal);

/* Frees the library's global objects; a second call frees nothing. */
void LibExit(void);

/* The error the last export left, or "" when it succeeded. */
const char* PA_UltimoErro(void);

/* The production day's figures of line `linha` (0: every line) as the station reads them from
 * the database DBSync adopted: boxes recorded and their kilograms, boxes refused by error code,
 * boxes per minute over the last ten minutes, the last box. `data` is "DD/MM/YYYY", or NULL or ""
 * for the server's current day; `json` non-zero gives one JSON object, zero one figure a line.
 * Returns "" on failure (the reason in PA_UltimoErro()); the text stays valid until the next
 * export is called. */
const char* PA_FigurasDia(double linha, const char* data, int json);

/* The user-interface language DBSync selected: 1 Portuguese, 2 Spanish, 3 English. */
int PA_IdiomaAtivo(void);

#ifdef __cplusplus
}
#endif

#endif
