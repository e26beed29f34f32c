/*
 * Serves the OPC client calls from one in-process map of item names to text values, all guarded by
 * a single mutex. AddOPCItem gives each name a handle that reads, writes and waits later use to
 * look up the name. Writes through WriteOPCItem or OpcMemoriaDefinir bump a version counter and
 * wake every waiter in WaitOPCItemChange. OpcMemoriaContagens reports how often an item was read
 * and how many waits were made in total. Connection and group calls just return fixed results.
 */
#include "tests/e2e/opc_memoria.h"

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/mutex.h"
#include "opc_client.h"

namespace {

struct Estado {
    pa::Mutex trava;
    pa::CondVar mudou;
    std::map<std::string, int32_t> handles PA_GUARDED_BY(trava);
    std::vector<std::string> nomes PA_GUARDED_BY(trava);  // by handle - 1
    std::map<std::string, std::string> valores PA_GUARDED_BY(trava);
    std::map<std::string, int64_t> leituras PA_GUARDED_BY(trava);
    int64_t esperas PA_GUARDED_BY(trava) = 0;
    uint64_t versao PA_GUARDED_BY(trava) = 0;  // grows at each change of a value
};

// Function-local static, so the state is built on first use and shared by every call in the
// process.
Estado& estado() {
    static Estado e;
    return e;
}

// The name of a registered item; empty for an unknown handle.
std::string Nome(Estado& e, int32_t item) PA_REQUIRES(e.trava) {
    // Handles start at 1, so handle 3 maps to nomes[2]; 0, negative or past-the-end handles give
    // an empty name, which callers treat as an error.
    return item >= 1 && static_cast<size_t>(item) <= e.nomes.size() ? e.nomes[item - 1]
                                                                    : std::string();
}

}  // namespace

extern "C" {

void OpcMemoriaDefinir(const char* item, const char* texto) {
    Estado& e = estado();
    pa::MutexLock lock(e.trava);
    e.valores[item] = texto;
    ++e.versao;
    e.mudou.NotifyAll();
}

// The read count is per item and is 0 for a never-read item; the wait count covers all items.
void OpcMemoriaContagens(const char* item, int64_t* leituras, int64_t* esperas) {
    Estado& e = estado();
    pa::MutexLock lock(e.trava);
    *leituras = e.leituras[item];
    *esperas = e.esperas;
}

int32_t ConnectOPC(const char*, const char*, int32_t) {
    return 1;
}
int32_t AddOPCGroup(int32_t, char*, int32_t*, float*) {
    return 1;
}
int32_t NumberOfOPCItems(int32_t) {
    return 0;
}
int32_t GetOPCItemName(int32_t, int32_t, char* name, int32_t size) {
    if (size > 0)
        name[0] = '\0';
    return 0;
}

int32_t AddOPCItem(int32_t, int32_t, const char* itemName) {
    Estado& e = estado();
    pa::MutexLock lock(e.trava);
    // A name seen before keeps its first handle; a new name gets size+1, so the first three
    // distinct names get 1, 2 and 3.
    auto [h, novo] = e.handles.try_emplace(itemName, static_cast<int32_t>(e.nomes.size() + 1));
    if (novo)
        e.nomes.emplace_back(itemName);
    return h->second;
}

int32_t ReadOPCItem(int32_t, int32_t, int32_t item, OpcValue* value, OpcFileTime* fileTime,
                    int32_t* quality) {
    Estado& e = estado();
    pa::MutexLock lock(e.trava);
    const std::string nome = Nome(e, item);
    if (nome.empty())
        return -1;
    ++e.leituras[nome];
    // An item never written reads as empty text and reports OPC_VALUE_EMPTY.
    const std::string& texto = e.valores[nome];
    *value = OpcValue{};
    value->kind = texto.empty() ? OPC_VALUE_EMPTY : OPC_VALUE_TEXT;
    // The value was zeroed just above and at most OPC_TEXT_SIZE-1 bytes are copied, so the text
    // always ends in a terminator; longer values are cut.
    std::strncpy(value->text, texto.c_str(), OPC_TEXT_SIZE - 1);
    *fileTime = 0;
    *quality = OPC_QUALITY_GOOD;
    return 0;
}

int32_t ConvertFileTimeToVBDate(const OpcFileTime*, double* date) {
    *date = 0;
    return 0;
}

int32_t WriteOPCItem(int32_t, int32_t, int32_t item, const OpcValue* value, int32_t) {
    Estado& e = estado();
    pa::MutexLock lock(e.trava);
    const std::string nome = Nome(e, item);
    if (nome.empty())
        return -1;
    // strnlen stops at OPC_TEXT_SIZE, so a buffer without a terminator is not read past its end.
    e.valores[nome] = std::string(value->text, strnlen(value->text, OPC_TEXT_SIZE));
    ++e.versao;
    e.mudou.NotifyAll();
    return 0;
}

int32_t RemoveOPCItem(int32_t, int32_t, int32_t) {
    return 0;
}
int32_t RemoveOPCGroup(int32_t, int32_t) {
    return 0;
}
int32_t DisconnectOPC(int32_t) {
    return 0;
}

// Wakes on a change to any item, not only the one given, and only on changes made after the call
// starts.
int32_t WaitOPCItemChange(int32_t, int32_t, int32_t item, int32_t timeoutMs) {
    Estado& e = estado();
    pa::MutexLock lock(e.trava);
    if (Nome(e, item).empty())
        return -1;
    ++e.esperas;
    const uint64_t antes = e.versao;
    // The predicate runs with the lock held.
    const auto mudou = [&]() PA_NO_THREAD_SAFETY_ANALYSIS { return e.versao != antes; };
    // Returns 1 if the version moved before the timeout, otherwise 0.
    return e.mudou.WaitFor(lock, std::chrono::milliseconds(timeoutMs), mudou) ? 1 : 0;
}

}  // extern "C"
