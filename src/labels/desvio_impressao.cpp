/*
 * Keeps the single print diversion of the process in a function-local static guarded by a mutex.
 * Constructing a DesvioImpressao installs its destination and destroying it clears it, while Ativo
 * and Entregar read it under the same lock.
 */
#include "labels/desvio_impressao.h"

#include <stdexcept>

#include "common/mutex.h"

namespace pa::labels {

namespace {

struct Desvio {
    Mutex mutex;
    DesvioImpressao::Destino destino PA_GUARDED_BY(mutex);
};

Desvio& Atual() {
    static Desvio desvio;
    return desvio;
}

}  // namespace

DesvioImpressao::DesvioImpressao(Destino destino) {
    Desvio& atual = Atual();
    MutexLock lock(atual.mutex);
    // A second diversion while one is in place throws and leaves the first untouched.
    if (atual.destino)
        throw std::logic_error("another DesvioImpressao is in place");
    atual.destino = std::move(destino);
}

DesvioImpressao::~DesvioImpressao() {
    Desvio& atual = Atual();
    MutexLock lock(atual.mutex);
    atual.destino = nullptr;
}

bool DesvioImpressao::Ativo() {
    Desvio& atual = Atual();
    MutexLock lock(atual.mutex);
    return static_cast<bool>(atual.destino);
}

bool DesvioImpressao::Entregar(const std::string& impressora, std::string_view bytes) {
    Desvio& atual = Atual();
    MutexLock lock(atual.mutex);
    if (!atual.destino)
        return false;
    // The destination runs with the lock held, so concurrent Entregar calls run it one at a time.
    atual.destino(impressora, bytes);
    return true;
}

}  // namespace pa::labels
