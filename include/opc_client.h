/* The OPC client library that an Asuan line talks through: a shared object in the folder of the
 * host's executable (setting opc/client_library, default libwtclient.so), loaded at run time.
 * Its entry points have C linkage and these names; texts are zero-terminated, 8-bit (UTF-8).
 * Any library that exports them serves; the one this project ships speaks OPC UA (the server
 * name is the endpoint "opc.tcp://host:port", an item name a node id such as "ns=1;s=Ident"). */
#ifndef PA_OPC_CLIENT_H
#define PA_OPC_CLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The value of an item: what an OLE variant held on the library's original platform. */
enum OpcValueKind {
    OPC_VALUE_EMPTY = 0,
    OPC_VALUE_TEXT = 1,
    OPC_VALUE_INTEGER = 2,
    OPC_VALUE_REAL = 3
};

#define OPC_TEXT_SIZE 256

typedef struct OpcValue {
    int32_t kind; /* an OpcValueKind */
    int64_t integer;
    double real;
    char text[OPC_TEXT_SIZE]; /* zero-terminated */
} OpcValue;

/* 100-nanosecond intervals since 1601-01-01 00:00 UTC. */
typedef uint64_t OpcFileTime;

/* OPC DA's quality of a good value. */
#define OPC_QUALITY_GOOD 192

/* The connection's handle, -1 when the server cannot be reached. enableBuffering -1 (true):
 * reads are served from the values the server last reported, with no round trip. */
int32_t ConnectOPC(const char* machineName, const char* serverName, int32_t enableBuffering);
/* The group's handle, -1 on failure; the arguments come back as the server took them. */
int32_t AddOPCGroup(int32_t connection, char* groupName, int32_t* updateRate, float* deadBand);
/* How many items the server offers (0 on failure). */
int32_t NumberOfOPCItems(int32_t connection);
/* The index-th (0-based) item name, at most size - 1 characters and a zero. 0 = done. */
int32_t GetOPCItemName(int32_t connection, int32_t index, char* name, int32_t size);
/* The item's handle, -1 when the server has no such item. */
int32_t AddOPCItem(int32_t connection, int32_t group, const char* itemName);
/* The item's value, its time stamp and quality. 0 = done, anything else = the read failed. */
int32_t ReadOPCItem(int32_t connection, int32_t group, int32_t item, OpcValue* value,
                    OpcFileTime* fileTime, int32_t* quality);
/* A file time as days since 1899-12-30 (a date of the original platform). 0 = done. */
int32_t ConvertFileTimeToVBDate(const OpcFileTime* fileTime, double* date);
/* Writes the item; flags 0. 0 = done, anything else = the write failed. */
int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const OpcValue* value,
                     int32_t flags);
/* 0 = done. */
int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t item);
int32_t RemoveOPCGroup(int32_t connection, int32_t group);
int32_t DisconnectOPC(int32_t connection);

/* Optional (this project's library has it): waits until the server reports a new value of the
 * item, or timeoutMs pass. 1 = a new value, 0 = none in time, -1 = failure. A station on a
 * library without it reads again after a short pause. */
int32_t WaitOPCItemChange(int32_t connection, int32_t group, int32_t item, int32_t timeoutMs);

#ifdef __cplusplus
}
#endif

#endif
