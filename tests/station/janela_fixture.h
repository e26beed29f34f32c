// A station window shown on a fresh demo ERP, with a reading loop the test drives.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "ciclo_teste.h"
#include "controles.h"
#include "dialogs/handler_guard.h"
#include "station/grade_producao.h"
#include "station/producao_automatizada.h"
#include "support/fresh_erp.h"

namespace pa::test {

inline constexpr const char* kLinha1 = "Linha 1 - Desossa (Torfresma)";
inline constexpr const char* kLinha2 = "Linha 2 - Miúdos (balança serial)";
inline constexpr const char* kLinha3 = "Linha 3 - Desossa (Asuan)";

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
        const int i = Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")
                          ->findText(QString::fromUtf8(linha));
        ASSERT_GE(i, 0) << linha;
        Controle<QComboBox>(janela_.get(), "DBLookupComboBox1")->setCurrentIndex(i);
    }
    void F10() {
        QTest::keyClick(Controle<QComboBox>(janela_.get(), "DBLookupComboBox1"), Qt::Key_F10);
    }
    QString Status() const { return Controle<QLineEdit>(janela_.get(), "edtprogresso")->text(); }
    // The day's records, as the grid shows them.
    const pa::station::ModeloGradeProducao* Grade() const {
        return static_cast<const pa::station::ModeloGradeProducao*>(
            Controle<QTableView>(janela_.get(), "cxGrid1")->model());
    }
    QColor Painel() const {
        return Controle<QFrame>(janela_.get(), "pnInicio")->palette().color(QPalette::Window);
    }

    std::shared_ptr<RegistroCiclos> registro_;
    std::unique_ptr<pa::station::TF_ProducaoAutomatizada> janela_;
    std::string estacao_ = "ESTACAO01";
    std::vector<std::string> erros_;  // a test that expects errors takes them out
};

}  // namespace pa::test
