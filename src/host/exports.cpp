// The three exports with C linkage; an error never crosses into the host as an exception.
#include <exception>
#include <string>

#include "common/format_settings.h"
#include "host/biblioteca.h"
#include "host/data_module.h"
#include "host/rotinas_banco.h"
#include "producao_automatizada.h"

#define PA_EXPORT extern "C" __attribute__((visibility("default")))

namespace pa {
namespace {

// Exports run on the host's UI thread only. Not thread_local: a thread-local with a destructor
// would keep the library loaded after the host's dlclose.
std::string ultimoErro;

template <class F>
void protegido(F&& f) {
    ultimoErro.clear();
    try {
        f();
    } catch (const std::exception& e) {
        ultimoErro = e.what();
        if (ultimoErro.empty())
            ultimoErro = "Erro desconhecido";
    } catch (...) {
        ultimoErro = "Erro desconhecido";
    }
}

}  // namespace

void InicializarBiblioteca() {
    FormatSettings& fs = formatSettings();
    fs.shortDateFormat = "dd/mm/yyyy";
    fs.dateSeparator = '/';
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library();
}

void FinalizarBiblioteca() {
    if (auto* dm = DataModule_Library) {
        DataModule_Library = nullptr;
        delete dm;
    }
}

namespace {
// Loading the library initialises it; defined after ultimoErro so that it is constructed first.
struct Carga {
    Carga() {
        protegido([] { InicializarBiblioteca(); });
    }
} carga;
}  // namespace

}  // namespace pa

PA_EXPORT void DBSync(uintptr_t, const PA_HandleBanco* handle, uintptr_t) {
    pa::protegido([&] {
        if (!handle)
            throw std::runtime_error("Handle de banco de dados não informado");
        if (!pa::DataModule_Library)
            throw std::runtime_error("Biblioteca já finalizada");
        pa::DataModule_Library->AdotarConexao(*handle);
    });
}

PA_EXPORT void Ex_F_ProducaoAutomatizada(uintptr_t, uintptr_t modal) {
    pa::protegido([&] {
        if ((modal & 0xFF) != 0 && !pa::RelogiosCompativeis(pa::DataHoraServidor(), pa::Now()))
            throw std::runtime_error(pa::kMsgRelogioDivergente);
        throw std::runtime_error(pa::kMsgJanelaIndisponivel);
    });
}

PA_EXPORT void LibExit(void) {
    pa::protegido([] { pa::FinalizarBiblioteca(); });
}

PA_EXPORT const char* PA_UltimoErro(void) {
    return pa::ultimoErro.c_str();
}

PA_EXPORT int PA_IdiomaAtivo(void) {
    return pa::DataModule_Library ? pa::DataModule_Library->Idioma() : 1;
}
