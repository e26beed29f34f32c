/*
 * Turns one scale frame into weight text while weighing is active, through the object's TBalanca,
 * after an optional settling delay set per workstation.
 */
#include "weighing/leitura_generica.h"

#include <chrono>
#include <exception>
#include <thread>

#include "common/number_text.h"
#include "platform/operator_messages.h"

namespace pa::weighing {

std::string LeitorPesoGenerico::LeituraGenerica(std::string_view vString) {
    std::string resultado;
    // When weighing is inactive, returns an empty string and leaves Peso_Gravar untouched.
    if (!pesagemAtiva)
        return resultado;
    // Reset first, so a failure before the weight is read leaves 0.
    Peso_Gravar = 0;
    try {
        // The scale's settling time, configured per workstation: a deliberate delay.
        if (parametroPeriferico.TempoEspera > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(parametroPeriferico.TempoEspera));
        objBalanca.processarString(vString);
        // A rejected frame still yields a weight here, because processarString then restores the
        // previous one.
        Peso_Gravar = objBalanca.Peso();
        resultado = FloatToStr(Peso_Gravar);
    } catch (const std::exception& e) {
        // Errors are shown to the operator and give an empty result.
        platform::operatorMessages().show(
            platform::MessageKind::Error, "",
            std::string("Erro na Rotina de Pesagem Genérica. Erro:") + e.what());
        resultado.clear();
    }
    return resultado;
}

}  // namespace pa::weighing
