// The library's entry points (include/opc_client.h) over the one Client of the process.
#include <algorithm>
#include <cstring>
#include <string>

#include "opc_client.h"
#include "opcua/client/client.h"

using pa::opcua::Client;

namespace {

// A null C string becomes an empty string.
std::string Text(const char* text) {
    return text ? text : "";
}

// Maps success to 0 and failure to -1.
int32_t Done(bool done) {
    return done ? 0 : -1;
}

}  // namespace

extern "C" {

// machineName is not used; serverName is passed on as the endpoint.
int32_t ConnectOPC(const char* machineName, const char* serverName, int32_t enableBuffering) {
    return Client::instance().connect(Text(serverName), enableBuffering != 0);
}

// groupName and deadBand are not used. updateRate carries the requested rate in and the granted
// one back out.
int32_t AddOPCGroup(int32_t connection, char* groupName, int32_t* updateRate, float* deadBand) {
    return Client::instance().addGroup(connection, updateRate);
}

int32_t NumberOfOPCItems(int32_t connection) {
    return Client::instance().browse(connection);
}

int32_t GetOPCItemName(int32_t connection, int32_t index, char* name, int32_t size) {
    std::string found;
    if (!name || size <= 0 || !Client::instance().itemName(connection, index, &found))
        return -1;
    // Copies at most size - 1 bytes and always terminates; for example, size 4 and the name
    // "Temp1" give "Tem".
    const size_t n = std::min(found.size(), static_cast<size_t>(size) - 1);
    std::memcpy(name, found.data(), n);
    name[n] = '\0';
    return 0;
}

int32_t AddOPCItem(int32_t connection, int32_t group, const char* itemName) {
    return Client::instance().addItem(connection, group, Text(itemName));
}

int32_t ReadOPCItem(int32_t connection, int32_t group, int32_t item, OpcValue* value,
                    OpcFileTime* fileTime, int32_t* quality) {
    return Done(Client::instance().read(connection, group, item, value, fileTime, quality));
}

// Converts 100 ns ticks counted from 1601-01-01 into days counted from 1899-12-30, with the time
// of day as the fraction. For example, kTicksTo1899 + kTicksPerDay / 2 gives 0.5.
int32_t ConvertFileTimeToVBDate(const OpcFileTime* fileTime, double* date) {
    constexpr int64_t kTicksPerDay = 864'000'000'000;         // 100 ns ticks
    constexpr int64_t kTicksTo1899 = 109'205 * kTicksPerDay;  // 1601-01-01 to 1899-12-30
    if (!fileTime || !date)
        return -1;
    *date = static_cast<double>(static_cast<int64_t>(*fileTime) - kTicksTo1899) /
            static_cast<double>(kTicksPerDay);
    return 0;
}

// flags is not used; a null value gives -1.
int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const OpcValue* value,
                     int32_t flags) {
    return value ? Done(Client::instance().write(connection, group, item, *value)) : -1;
}

int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t item) {
    return Done(Client::instance().removeItem(connection, group, item));
}

int32_t RemoveOPCGroup(int32_t connection, int32_t group) {
    return Done(Client::instance().removeGroup(connection, group));
}

int32_t DisconnectOPC(int32_t connection) {
    return Done(Client::instance().disconnect(connection));
}

// Passes waitChange's -1, 0 or 1 through unchanged.
int32_t WaitOPCItemChange(int32_t connection, int32_t group, int32_t item, int32_t timeoutMs) {
    return Client::instance().waitChange(connection, group, item, timeoutMs);
}

}  // extern "C"
