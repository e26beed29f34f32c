// An OPC client library held in memory, for the station's tests: every item a server could name
// exists, with the text the test gives it (empty until then); reads and waits are counted. It
// exports the entry points of opc_client.h and these; a test loads it with dlopen at the path the
// station is given (setting opc/client_library), so both share its one state.
#pragma once

#include <stdint.h>

extern "C" {
// Gives the item named `item` the text `texto` (empty: no value), waking the waits.
void OpcMemoriaDefinir(const char* item, const char* texto);
// The reads of the item named `item` and the waits on any item, both taken at one moment.
void OpcMemoriaContagens(const char* item, int64_t* leituras, int64_t* esperas);
}
