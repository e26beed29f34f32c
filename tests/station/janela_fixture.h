// A station window shown on a fresh demo ERP, with a reading loop the test drives.
#pragma once

#include <QComboBox>
#include <QTest>
#include <functional>
#include <memory>

#include "ciclo_teste.h"
#include "dialogs/handler_guard.h"
#include "station/producao_automatizada.h"
#include "support/fresh_erp.h"

namespace pa::test {

inline constexpr const char* kLinha1 = "Linha 1 - Desossa (Torfresma)";
inline constexpr const char* kLinha2 = "Linha 2 - Miúdos (balança serial)";

// Processes events until `cond` holds; false only when it never does (a hang, not slowness).
inline bool Ate(const std::function<bool()>& cond) {
    return QTest::qWaitFor(cond, 30000);
}

class JanelaTest : public ErpTest {
  protected:
    void SetUp() override {
        ErpTest::SetUp();
        registro_ = std::make_shared<RegistroCiclos>();
        // What would reach the error dialog is kept for the test to look at.
        pa::dialogs::SetExceptionHandler(
            [this](QObject*, const std::exception& e) { erros_.push_back(e.what()); });
        NovaJanela();
    }
    void NovaJanela() {
        janela_ = std::make_unique<pa::station::TF_ProducaoAutomatizada>();
        janela_->fabricaCiclo = [r = registro_] { return std::make_unique<CicloTeste>(r); };
        janela_->nomeTerminal = [this] { return estacao_; };
    }
    void TearDown() override {
        if (janela_) {
            registro_->liberar();
            if (janela_->Executando())
                janela_->SetarEstadoProcesso(false);
            janela_.reset();  // waits for the threads still running
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pa::dialogs::SetExceptionHandler({});
        for (const std::string& e : erros_)
            ADD_FAILURE() << "unexpected error: " << e;
        ErpTest::TearDown();
    }
    void Mostrar() {
        janela_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
    }
    void Selecionar(const char* linha) {
        const int i = janela_->DBLookupComboBox1->findText(QString::fromUtf8(linha));
        ASSERT_GE(i, 0) << linha;
        janela_->DBLookupComboBox1->setCurrentIndex(i);
    }
    void F10() { QTest::keyClick(janela_->DBLookupComboBox1, Qt::Key_F10); }
    QString Status() const { return janela_->edtprogresso->text(); }
    QColor Painel() const { return janela_->pnInicio->palette().color(QPalette::Window); }

    std::shared_ptr<RegistroCiclos> registro_;
    std::unique_ptr<pa::station::TF_ProducaoAutomatizada> janela_;
    std::string estacao_ = "ESTACAO01";
    std::vector<std::string> erros_;  // a test that expects errors takes them out
};

}  // namespace pa::test
