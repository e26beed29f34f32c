/*
 * Waits on the reader channel for each barcode reading and reports it in the monitoring text. It
 * then clears the box data and presses the refresh, and goes back to waiting until the thread
 * terminates.
 */
#include "ciclo_espera.h"

#include <QCoreApplication>

#include "station/canais_estacao.h"
#include "station/thread_leitura.h"

namespace pa::station {

void CicloEspera::Executar(TThreadLeitura& thread) {
    thread.Aguardando();
    while (!thread.Terminated()) {
        const auto leitura =
            thread.Canais().AguardarTexto(Canal::ComPortLeitor, thread.SinalParada());
        // No value means the stop signal ended the wait.
        if (!leitura)
            break;
        thread.Sincronizar();
        thread.Monitoragem(
            QCoreApplication::translate("pa::station::TThreadLeitura", "Leitura recebida: %1")
                .arg(QString::fromStdString(*leitura))
                .toStdString());
        thread.LimparDadosCaixa();
        thread.ExecutaBotaoAtualizar();
        thread.Aguardando();
    }
}

}  // namespace pa::station
