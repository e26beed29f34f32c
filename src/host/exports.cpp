// The three exports with C linkage; an error never crosses into the host as an exception.
#include <exception>
#include <stdexcept>
#include <string>

#include <QApplication>

#include "common/datetime.h"
#include "common/format_settings.h"
#include "dialogs/erro.h"
#include "dialogs/handler_guard.h"
#include "dialogs/language.h"
#include "dialogs/message_box_operator_messages.h"
#include "dialogs/textos_controles.h"
#include "host/biblioteca.h"
#include "host/data_module.h"
#include "platform/ui_thread_call.h"
#include "producao_automatizada.h"
#include "routines/rotinas_banco.h"
#include "station/abrir_estacao.h"
#include "station/figuras_dia.h"

#define PA_EXPORT extern "C" __attribute__((visibility("default")))

namespace pa {
namespace {

// Exports run on the host's UI thread only. Not thread_local: a thread-local with a destructor
// would keep the library loaded after the host's dlclose.
std::string ultimoErro;

// The error dialog (F_Erro). It is a window, so it needs the host's QApplication: created at
// load when the host already has one, else by DBSync; freed by LibExit (a plain pointer: a
// window must not be destroyed by the library's unloading after the application is gone).
dialogs::TF_Erro* F_Erro = nullptr;

// The operator's warnings of the peripheral and label routines as message boxes, installed with
// F_Erro (they need the same QApplication) and removed by LibExit.
struct MensagensOperador {
    dialogs::MessageBoxOperatorMessages caixas;
    platform::ScopedOperatorMessages instaladas{caixas};
};
MensagensOperador* mensagensOperador = nullptr;

void CriarF_Erro() {
    if (F_Erro || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    F_Erro = new dialogs::TF_Erro(dialogs::ContextoContabil{
        [] { return NomeEmpresa(EmpresaAtual().asDouble()); }, [] { return DataHoraServidor(); }});
    mensagensOperador = new MensagensOperador;
}

template <class F>
void protegido(F&& f) {
    Q_ASSERT(platform::OnUiThread());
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
    CriarF_Erro();
    FormatSettings& fs = formatSettings();
    fs.shortDateFormat = "dd/mm/yyyy";
    fs.dateSeparator = '/';
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library();
}

void FinalizarBiblioteca() {
    delete mensagensOperador;
    mensagensOperador = nullptr;
    if (auto* erro = F_Erro) {
        F_Erro = nullptr;
        dialogs::SetExceptionHandler({});
        if (QCoreApplication::instance())
            delete erro;
    }
    // The host's own texts stay as they were before DBSync.
    if (QCoreApplication::instance()) {
        dialogs::SelecionarIdioma(dialogs::IdiomaPortugues);
        dialogs::AplicarTextosControles({});
    }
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
        // The image stays mapped after the host unloads it (Qt keeps pointers into it), so a
        // library loaded again after LibExit starts here from the loaded state.
        if (!pa::DataModule_Library)
            pa::InicializarBiblioteca();
        // The error dialog handles every exception that escapes a window's handler from now on.
        pa::CriarF_Erro();
        if (pa::F_Erro)
            pa::dialogs::InstalarTranslate(*pa::F_Erro);
        pa::DataModule_Library->AdotarConexao(*handle);
        if (QCoreApplication::instance()) {
            pa::dialogs::SelecionarIdioma(pa::DataModule_Library->Idioma());
            pa::dialogs::AplicarTextosControles(pa::DataModule_Library->TextosControles());
        }
    });
}

PA_EXPORT void Ex_F_ProducaoAutomatizada(uintptr_t, uintptr_t modal) {
    pa::protegido([&] { pa::station::AbrirProducaoAutomatizada((modal & 0xFF) != 0); });
}

PA_EXPORT void LibExit(void) {
    pa::protegido([] { pa::FinalizarBiblioteca(); });
}

PA_EXPORT const char* PA_UltimoErro(void) {
    return pa::ultimoErro.c_str();
}

PA_EXPORT const char* PA_FigurasDia(double linha, const char* data, int json) {
    static std::string texto;  // as ultimoErro: valid until the next export
    texto.clear();
    pa::protegido([&] {
        const pa::TDateTime agora = pa::DataHoraServidor();
        pa::TDateTime dia = agora;
        if (data && *data) {
            const auto lida = pa::TryStrToDateTime(data);
            if (!lida)
                throw std::runtime_error(std::string("Data inválida: \"") + data +
                                         "\" (use DD/MM/AAAA)");
            dia = *lida;
        }
        pa::station::LeituraFigurasDia leitura(linha, dia);
        leitura.Atualizar();
        const pa::station::FigurasDia f = leitura.Figuras(agora);
        texto = json ? pa::station::JsonFiguras(f) : pa::station::TextoFiguras(f);
    });
    return texto.c_str();
}

PA_EXPORT int PA_IdiomaAtivo(void) {
    return pa::DataModule_Library ? pa::DataModule_Library->Idioma() : 1;
}
