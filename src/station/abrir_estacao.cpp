/*
 * Opens the station window for a host program, either non-modal and freeing itself, or modal
 * behind a check of the workstation's clock against the database server's.
 */
#include "station/abrir_estacao.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>
#include <stdexcept>

#include "common/datetime.h"
#include "routines/rotinas_banco.h"
#include "station/producao_automatizada.h"

namespace pa::station {

void AbrirProducaoAutomatizada(bool modal) {
    // Widgets need a QApplication; a bare QCoreApplication is rejected with a translated message.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error(
            QCoreApplication::translate("pa::station::TF_ProducaoAutomatizada",
                                        "O programa hospedeiro não criou a QApplication.")
                .toStdString());
    if (!modal) {
        auto* janela = new TF_ProducaoAutomatizada();
        janela->setAttribute(Qt::WA_DeleteOnClose);
        F_ProducaoAutomatizada = janela;
        janela->show();
        return;
    }
    // Owned here, so the window is destroyed on every return from the modal path, the warning one
    // included.
    auto janela = std::make_unique<TF_ProducaoAutomatizada>();
    F_ProducaoAutomatizada = janela.get();
    // The server's clock first, then the local one.
    const TDateTime servidor = DataHoraServidor();
    if (!RelogiosCompativeis(servidor, Now())) {
        QMessageBox::warning(nullptr, QString(),
                             QCoreApplication::translate("pa::station::TF_ProducaoAutomatizada",
                                                         kMsgRelogioDivergente),
                             QMessageBox::Ok);
        return;
    }
    janela->setModal(true);
    // exec blocks until the window closes.
    janela->exec();
}

}  // namespace pa::station
