/*
 * Finds a scale's serial port when its item asks for detection, and records a newly found name
 * through a database package call. The search keeps the current port if it talks; otherwise it
 * probes COM1 to COM20 and stops at the first that does.
 */
#include "weighing/deteccao_porta.h"

#include "common/text_encoding.h"
#include "db/query.h"
#include "platform/operator_messages.h"
#include "weighing/portas.h"

namespace pa::weighing {

void DetectarPortaSerialBalanca(TParametrizacaoPeriferico parametro, platform::SerialPort& porta) {
    constexpr int kUltimaPortaCom = 20;
    if (parametro.detectar_porta_serial != 1)
        return;
    // A non-empty answer from TestarPortaSerial counts as the port talking; the current name is
    // then kept and nothing is written.
    if (!TestarPortaSerial(porta, porta.portName()).empty())
        return;
    for (int n = 1; n <= kUltimaPortaCom; ++n) {
        const std::string nome = "COM" + std::to_string(n);
        if (TestarPortaSerial(porta, nome).empty())
            continue;
        // The name is written only when it differs from the configured one, which avoids a
        // database call.
        if (nome != parametro.PortaComunicacao)
            GravarPortaSerialBalanca(parametro, nome);
        return;
    }
    // Reached only after all twenty names stayed silent.
    platform::operatorMessages().show(platform::MessageKind::Warning, "",
                                      "Atenção! Balança não localizada! Verifique se a Balança "
                                      "está ligada e conectada na Estação de Trabalho!!");
}

void GravarPortaSerialBalanca(TParametrizacaoPeriferico parametro, const std::string& porta) {
    if (Trim(porta).empty())
        return;
    db::Query q(db::kDataBase);
    q.setSQL(
        "BEGIN ornix_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca("
        ":p_id_parametro_balanca_item, :p_porta); END;");
    // The item's id is passed as a float, as the record holds it.
    q.param("p_id_parametro_balanca_item").setAsFloat(parametro.id_parametro_balanca_item);
    q.param("p_porta").setAsString(porta);
    q.execSQL();
}

}  // namespace pa::weighing
