/*
 * Runs one label job on its own detached thread. CriarEtq copies the TEtiqueta into a
 * TGeraEtiquetaTesteira, starts Execute, and returns a shared TEstadoEtiqueta that the caller can
 * wait on. Execute takes the process-wide port lock unless the spooler is used, primes the
 * progress and status bars, then calls ProduzirEtiqueta once per label. Each label is numbered,
 * then goes through validation, entry-lot recording, slaughter-lot and shelf updates and printing,
 * each gated on validouEtq, and ends with a window refresh. Window objects are touched through
 * SincronizarInterface; an exception ends the run, after which Terminar wakes the waiters.
 */
#include "labels/gera_etiqueta.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "labels/impressao_exportacao.h"
#include "labels/impressao_modelo.h"
#include "labels/parametros_etiqueta.h"
#include "platform/operator_messages.h"
#include "platform/ui_thread_call.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

using db::Query;

// A function-local static, so every run in the process shares this one mutex, and it is built on
// first use without a race.
std::mutex& SecaoImpressao() {
    static std::mutex secao;
    return secao;
}

bool TEstadoEtiqueta::FprocessoTerminado() const {
    std::lock_guard lock(mutex_);
    return terminado_;
}

void TEstadoEtiqueta::AguardarTermino() const {
    std::unique_lock lock(mutex_);
    // The predicate makes spurious wake-ups harmless, and a waiter that arrives after Terminar
    // returns at once.
    cv_.wait(lock, [this] { return terminado_; });
}

bool TEstadoEtiqueta::FalhaImpressao() const {
    std::lock_guard lock(mutex_);
    return falhaImpressao_;
}

std::string TEstadoEtiqueta::MotivoFalha() const {
    std::lock_guard lock(mutex_);
    return motivoFalha_;
}

void TEstadoEtiqueta::RegistrarFalhaImpressao(std::string motivo) {
    std::lock_guard lock(mutex_);
    falhaImpressao_ = true;
    motivoFalha_ = std::move(motivo);
}

void TEstadoEtiqueta::Terminar() {
    std::lock_guard lock(mutex_);
    terminado_ = true;
    // Notifying while the lock is held means a waiter cannot check terminado_ between the flag
    // being set and the wake-up.
    cv_.notify_all();
}

// For an internal-label run, the requested count moves to quantidadeEtiquetasInternas and the run
// makes a single label. Example: qtdEtiquetas 5 gives one label that carries 5 internal labels.
// Other runs drop the additional-parameters query and the internal flags, so a caller's leftovers
// cannot leak in.
TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna)
    : etiqueta(etq), estado(std::make_shared<TEstadoEtiqueta>()) {
    if (etqInterna) {
        etiqueta.etiquetaInterna = true;
        quantidadeEtiquetasInternas = etq.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
    // The trimmed connection name is used for every query of the run; a blank name falls back to
    // "data_base".
    dataBaseNameThread = Trim(etiqueta.dataBaseName);
    if (dataBaseNameThread.empty())
        dataBaseNameThread = "data_base";
}

std::shared_ptr<TEstadoEtiqueta> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq,
                                                                 bool etqInterna) {
    // The thread lambda owns the run and frees it when Execute returns. The caller keeps only the
    // shared state, which lives as long as either side holds it.
    auto run = std::make_unique<TGeraEtiquetaTesteira>(etq, etqInterna);
    std::shared_ptr<TEstadoEtiqueta> estado = run->estado;
    std::thread([run = std::move(run)] { run->Execute(); }).detach();
    return estado;
}

namespace {

// Runs `chamada` on the user-interface thread and waits for it; dropped while the interface
// closes.
void SincronizarInterface(std::function<void()> chamada) {
    // The caller blocks until the call runs, unless the interface is closing, in which case the
    // call is dropped.
    platform::RunOnUiThread(std::move(chamada), platform::OnClosing::Skip);
}

void ExibirMensagem(const std::string& texto, int fonte, bool som) {
    platform::operatorMessages().showLarge(texto, fonte, som);
}

// Shows the message on the user-interface thread without waiting for it. While one such message
// is open, the next ones are not stacked on it: the runs that post them have their failures
// recorded, and the operator closes one window, not one per box.
void AvisarSemEspera(std::string texto, int fonte, bool som) {
    // This is one flag for the whole process, shared by every run that posts without waiting.
    static std::atomic<bool> aberto{false};
    QCoreApplication* app = QCoreApplication::instance();
    // If there is no Qt application, there is no event loop to post to, so the message is shown on
    // this thread and waited for.
    if (!app) {
        ExibirMensagem(texto, fonte, som);
        return;
    }
    // Setting the flag and reading its old value in one atomic step means only one of several
    // racing runs posts. The others return at once and their text is not shown.
    if (aberto.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [texto = std::move(texto), fonte, som] {
            ExibirMensagem(texto, fonte, som);
            // The flag is cleared only after the display call returns, so the next message can
            // post only once this one is done.
            aberto = false;
        },
        Qt::QueuedConnection);
}

}  // namespace

void TGeraEtiquetaTesteira::Mensagem(const std::string& texto, int fonte, bool som) {
    if (etiqueta.avisoSemEspera)
        AvisarSemEspera(Trim(texto), fonte, som);
    else
        ExibirMensagem(Trim(texto), fonte, som);
}

void TGeraEtiquetaTesteira::Recusar(const std::string& texto, int fonte) {
    validouEtq = false;
    Mensagem(texto, fonte, true);
}

void TGeraEtiquetaTesteira::Relatar(const std::string& etapa, const std::string& relato) const {
    if (relato_)
        relato_(etapa, relato);
}

void TGeraEtiquetaTesteira::Execute() {
    // The lock is deferred, so a spooled run never takes it. A port run holds it through every
    // label and releases it when the lock object is destroyed, including after an exception.
    std::unique_lock<std::mutex> travaPorta(SecaoImpressao(), std::defer_lock);
    try {
        if (!etiqueta.usaSpoolImpressora)
            travaPorta.lock();
        etiqueta.iteracaoEtiquetas = 0;
        if (etiqueta.BarraStatus) {
            const std::string texto = "Etiquetas : 1 de " + std::to_string(etiqueta.qtdEtiquetas);
            SincronizarInterface([&] {
                etiqueta.BarraStatus->clearMessage();
                etiqueta.BarraStatus->showMessage(QString::fromStdString(texto));
            });
        }
        // The status text above was built before this clamp, so a count of 0 or less still
        // produces exactly one label.
        if (etiqueta.qtdEtiquetas <= 0)
            etiqueta.qtdEtiquetas = 1;
        if (etiqueta.BarraProgressao)
            SincronizarInterface([&] {
                etiqueta.BarraProgressao->setMaximum(etiqueta.qtdEtiquetas);
                etiqueta.BarraProgressao->setValue(0);
            });
        for (int i = 0; i < etiqueta.qtdEtiquetas; ++i)
            ProduzirEtiqueta();
    } catch (const std::exception& e) {
        // The step that failed has told the operator; the run ends here.
        etiqueta.retornoValidacaoTesteira = false;
        Relatar("fim", std::string("execução encerrada: ") + e.what());
    } catch (...) {
        etiqueta.retornoValidacaoTesteira = false;
        Relatar("fim", "execução encerrada");
    }
    // This is reached after either catch as well, so AguardarTermino also returns when a step
    // throws.
    estado->Terminar();
}

void TGeraEtiquetaTesteira::ProduzirEtiqueta() {
    ++etiqueta.iteracaoEtiquetas;
    // A given number is kept only for the first label; every later label gets a fresh one.
    // "ISENTO" in any case is never replaced. Example: qtdEtiquetas 3 with number "123" prints 123
    // and then two generated numbers.
    if (UpperCase(etiqueta.numeroCaixa) != "ISENTO" &&
        (etiqueta.numeroCaixa.empty() || etiqueta.iteracaoEtiquetas > 1))
        etiqueta.numeroCaixa = GerarNumeroCaixa();
    Relatar("numeração", "caixa " + etiqueta.numeroCaixa);
    validouEtq = true;
    // The per-box undo record and print flag are cleared so that nothing from the previous label
    // can be undone or reported twice.
    gravado_ = {};
    etiquetaImpressa = false;
    etiqueta.retornoValidacaoTesteira = true;
    if (etiqueta.validaTesteira) {
        ValidarEtiqueta();
        Relatar("validação", validouEtq ? "aprovada" : "recusada");
    }
    if (validouEtq && etiqueta.geraLoteEntrada) {
        etiqueta.producao = 1;
        GravarLoteEntrada();
        Relatar("lote de entrada",
                "gravado: id_lote_entrada " + etiqueta.idLoteEntradaGerado.asText());
    }
    if (etiqueta.atualizaLoteAbate == 1 && validouEtq && etiqueta.listaLoteAbate) {
        const size_t itens = etiqueta.listaLoteAbate->size();
        AtualizarLoteAbate();
        Relatar("lotes de abate", std::to_string(itens) + " item(ns) somado(s)");
    }
    if (validouEtq && etiqueta.atualizaPrateleira) {
        const bool naPrateleira = AtualizarPrateleira();
        Relatar("prateleira", naPrateleira ? "caixa na prateleira" : "caixa desfeita");
        // Execute catches this EAbort, so the labels that remain in the run are skipped.
        if (!naPrateleira)
            throw EAbort();
    }
    bool impressa = false;
    if (validouEtq && etiqueta.imprimeTesteira) {
        if (etiqueta.seta2ViaImpressa)
            MarcarSegundaVia(1);
        // Because of the short-circuit, the secondary layout prints only after the primary has
        // printed.
        impressa = ImprimirEtiqueta(false) && ImprimirEtiqueta(true);
        // A failed print resets the second-copy mark set just before it, so the box is not
        // recorded as a second copy that never came out.
        if (!impressa && etiqueta.seta2ViaImpressa)
            MarcarSegundaVia(0);
        Relatar("impressão", impressa ? "impressa" : "não impressa");
    }
    // The reason is the last message the printer classes reported through their avisar callback.
    if (etiqueta.imprimeTesteira && !impressa)
        estado->RegistrarFalhaImpressao(ultimoAviso_);
    if (gravado_.desfeito)
        throw EAbort();
    etiqueta.retornoValidacaoTesteira = validouEtq;
    AtualizarJanela();
    if (validouEtq && (impressa || !etiqueta.imprimeTesteira)) {
        if (QWidget* painel = etiqueta.pnlConfirmaPesagem) {
            SincronizarInterface([painel] {
                painel->setVisible(true);
                painel->repaint();
            });
            // The pause runs on the job thread, so the interface stays responsive while the
            // confirmation panel is visible.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            SincronizarInterface([painel] { painel->setVisible(false); });
        }
    } else {
        // When the label was refused or not printed, the result reported is whether the last print
        // call succeeded.
        etiqueta.retornoValidacaoTesteira = etiquetaImpressa;
    }
    Relatar("resultado",
            etiqueta.retornoValidacaoTesteira ? "etiqueta concluída" : "etiqueta não concluída");
}

bool TGeraEtiquetaTesteira::ImprimirEtiqueta(bool secundaria) {
    // Only the whole part counts. Example: 0.7 truncates to 0, so the secondary label is skipped
    // and reported as printed.
    const bool temSecundaria = std::trunc(etiqueta.idLayoutImpressaoSecundaria) > 0;
    if (secundaria && !temSecundaria)
        return true;
    const double chave =
        secundaria ? etiqueta.idLayoutImpressaoSecundaria : etiqueta.idLayoutImpressao;
    Query q(dataBaseNameThread,
            "SELECT ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, SQL, ATIVO, "
            "NVL(NOVO_LAYOUT, 0) NOVO_LAYOUT FROM ORNIX_VEN.LAYOUT_EXP "
            "WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP");
    q.param("ID_LAYOUT_EXP").setAsFloat(chave);
    q.open();
    if (q.isEmpty()) {
        Mensagem("Verifique a existência do Layout Informado(" + TextoChave(chave) + ")!", 20,
                 true);
        throw EAbort();
    }
    // Every print message is kept, so a failed label can record its reason in the shared state.
    const AvisoOperador avisar = [this](const std::string& texto, int fonte, bool som) {
        ultimoAviso_ = texto;
        Mensagem(texto, fonte, som);
    };
    // A value of 1 selects the model printer. Any other value goes to the export printer, which
    // can also undo the box.
    if (q.fieldByName("NOVO_LAYOUT").asFloat() == 1) {
        etiquetaImpressa =
            TImpressaoModelo(etiqueta, quantidadeEtiquetasInternas, dataBaseNameThread, avisar)
                .Imprimir(chave);
        return etiquetaImpressa;
    }
    const LayoutExportacao layout{
        q.fieldByName("ID_LAYOUT_EXP").asString(), q.fieldByName("DESCRICAO").asString(),
        q.fieldByName("SQL").asString(),
        q.fieldByName("ATIVO").isNull() ? 1 : q.fieldByName("ATIVO").asFloat()};
    const DesfazerCaixa desfazer = [this](const std::string& motivo) { DesfazerEtiqueta(motivo); };
    etiquetaImpressa = TImpressaoExportacao(etiqueta, quantidadeEtiquetasInternas,
                                            dataBaseNameThread, avisar, desfazer)
                           .Imprimir(chave, layout);
    return etiquetaImpressa;
}

void TGeraEtiquetaTesteira::MarcarSegundaVia(int valor) {
    Query marca(dataBaseNameThread,
                "update ornix_pcp.lote_entrada set segunda_via = :segunda_via "
                "where numero_caixa = :numero_caixa");
    marca.param("segunda_via").setAsInteger(valor);
    marca.param("numero_caixa").setAsString(etiqueta.numeroCaixa);
    marca.execSQL();
    // Clearing the mark writes no SEGUNDA_VIA row; only marking inserts one, with the box's entry
    // lot, the reason and this terminal.
    if (valor == 0)
        return;
    Query registro(dataBaseNameThread,
                   "INSERT INTO ORNIX_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, "
                   "ESTACAO, DATA_CRIACAO) VALUES (:ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, "
                   ":ESTACAO, SYSDATE)");
    registro.param("ID_LOTE_ENTRADA").setValue(db::ParamType::Float, etiqueta.idLoteEntrada);
    registro.param("ID_MOTIVO_SEGUNDA_VIA")
        .setValue(db::ParamType::Float, etiqueta.idMotivoSegundaVia);
    registro.param("ESTACAO").setAsString(etiqueta.nomeTerminal);
    registro.execSQL();
}

void TGeraEtiquetaTesteira::AtualizarJanela() {
    TEtiqueta& e = etiqueta;
    // With no window objects, the trip to the interface thread is skipped entirely.
    if (!e.BarraProgressao && !e.BarraStatus && !e.Q_Rastreabilidade && !e.Q_Resumo &&
        !e.Q_BuscaPallet && !e.Q_SaldoProducao)
        return;
    // Refresh errors are swallowed, so a failing grid cannot end a run whose label is already
    // done.
    auto reabrir = [](Query* q) {
        if (!q)
            return;
        try {
            q->close();
            q->open();
        } catch (const std::exception&) {
        }
    };
    SincronizarInterface([&] {
        if (e.BarraProgressao)
            e.BarraProgressao->setValue(e.BarraProgressao->value() + 1);
        if (e.BarraStatus)
            e.BarraStatus->showMessage(QString::fromStdString(
                "Etiquetas Impressas: " + std::to_string(e.iteracaoEtiquetas) + " de " +
                std::to_string(e.qtdEtiquetas)));
        reabrir(e.Q_Rastreabilidade);
        reabrir(e.Q_Resumo);
        if (e.Q_BuscaPallet) {
            try {
                e.Q_BuscaPallet->close();
                e.Q_BuscaPallet->open();
            } catch (const std::exception&) {
                Mensagem("Problemas com a impressão da Etiqueta Pallet!", 20, true);
            }
        }
        if (Query* saldo = e.Q_SaldoProducao) {
            try {
                std::string codigo;
                // The current product is remembered before the reopen and located again
                // afterwards, so the grid stays on it. An empty result is closed.
                if (saldo->active() && !saldo->eof())
                    codigo = saldo->fieldByName("CODIGO_PRODUTO").asString();
                saldo->close();
                saldo->open();
                if (!codigo.empty())
                    saldo->locate("CODIGO_PRODUTO", Value(codigo));
                if (saldo->isEmpty())
                    saldo->close();
            } catch (const std::exception&) {
            }
        }
    });
}

std::string TGeraEtiquetaTesteira::GerarNumeroCaixa() {
    // If the factory lookup fails, the previous codigoFabricaCodBar is kept.
    try {
        Query fabrica(dataBaseNameThread,
                      "select codigo_fabrica from ornix_pcp.linha_producao "
                      "where id_linha_producao = :id_linha_producao");
        fabrica.param("id_linha_producao")
            .setAsFloat(static_cast<double>(etiqueta.idLinhaProducao));
        fabrica.open();
        if (!fabrica.isEmpty())
            etiqueta.codigoFabricaCodBar = fabrica.field(0).asString();
    } catch (const std::exception&) {
    }
    try {
        const Value empresa =
            BuscarCampo("ORNIX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO",
                        Value(static_cast<double>(etiqueta.idLinhaProducao)));
        Query parametros(dataBaseNameThread,
                         "select * from ornix_pcp.parametro_numero_etiqueta p "
                         "join ornix_fis.empresa e on e.codigo_empresa = p.codigo_empresa "
                         "where p.codigo_empresa = :codigo_empresa");
        parametros.param("codigo_empresa").setValue(db::ParamType::Float, empresa);
        parametros.open();
        const double n = ProximoValorSequencia("ORNIX_PCP.SQ_NUMERO_CAIXA");
        std::string formato;
        bool imprimeEmpresa = false;
        if (!parametros.isEmpty()) {
            formato = parametros.fieldByName("formato_numero_caixa").asString();
            const db::Field imprime = parametros.fieldByName("imprime_empresa");
            imprimeEmpresa = !imprime.isNull() && imprime.asFloat() == 1;
        }
        // If there is no parameter row or no format, the default is 8 digits. Example: sequence
        // value 42 with factory code "7" and imprime_empresa 1 gives "00000042" + "007" =
        // "00000042007".
        if (formato.empty())
            formato = "00000000";
        std::string numero = FormatFloat(formato, n);
        if (imprimeEmpresa)
            numero += FormatFloat("000", Value(etiqueta.codigoFabricaCodBar).asDouble());
        return numero;
    } catch (const std::exception&) {
        // Any failure yields an empty number. The label goes on with it, and a later label of the
        // run generates again.
        return {};
    }
}

}  // namespace pa::labels
