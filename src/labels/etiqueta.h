// The label record a caller hands to a label run (TEtiqueta), and one slaughter-lot item of a box
// (TLoteAbate). Window objects are the caller's; the run touches them on the UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/value.h"

// Declared only, because the record holds pointers to these and never their full types.
class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

namespace pa::db {
class Query;
}

namespace pa::labels {

struct TLoteAbate {
    Value idLoteAbate;
    Value quantidadePeca;
};

// The run copies the whole record, so its pointer fields still point at the caller's window
// objects and queries.
struct TEtiqueta {
    // After each label, the run advances these bars and reopens these queries on the interface
    // thread. If all of them are null, the refresh is skipped.
    QProgressBar* BarraProgressao = nullptr;
    QStatusBar* BarraStatus = nullptr;
    db::Query* Q_Rastreabilidade = nullptr;
    db::Query* Q_Resumo = nullptr;
    db::Query* Q_BuscaPallet = nullptr;
    db::Query* Q_SaldoProducao = nullptr;
    // Execute resets this to 0 and each label adds 1. From the second label on, a new box number
    // is generated.
    int32_t iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    // Set before printing and cleared again if the print fails, together with a SEGUNDA_VIA row
    // that uses idLoteEntrada and idMotivoSegundaVia.
    bool seta2ViaImpressa = false;
    Value idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    // When false, the run holds the process-wide port lock for all of its labels.
    bool usaSpoolImpressora = false;
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    // A value of 0 or less still makes one label. An internal-label run moves this count to the
    // printers and prints once.
    int32_t qtdEtiquetas = 0;
    bool validaQtdMinima = false;
    int32_t qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    int32_t qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    long double pesoMinimo = 0;
    long double pesoMaximo = 0;
    bool ImprimePallet = false;
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    std::string PreEtiquetasLeitura;
    Value idLoteEntradaGerado;
    std::string origemProcessoLinha;
    std::string operacaoProcessoTela;
    double sequencialProduto = 0;
    std::string codigoProduto;
    std::string unidadeMedidaProduto;
    std::string tipoPrateleira;
    std::string portaImpressora;
    int32_t qtdPC = 0;
    bool validaTara = false;
    long double tara = 0;
    long double taraEmbalagem = 0;
    long double taraCaixa = 0;
    bool validaPeso = false;
    long double pesoLiquido = 0;
    long double pesoBruto = 0;
    TDateTime dataProducao = 0;
    TDateTime dataImpressa = 0;
    bool validarDataValidade = false;
    TDateTime dataValidade = 0;
    Value dataAbate;
    Value dataCongelamento;
    Value sexo;
    int32_t producao = 0;
    int32_t reimpressao = 0;
    int32_t reprocessamento = 0;
    int32_t reclassificacao = 0;
    double tipoMovimento = 0;
    std::string especieMovimento;
    // An empty value, or any label after the first, gets a generated number. "ISENTO" is always
    // kept.
    std::string numeroCaixa;
    std::string codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    Value idLocalProducao;
    Value tipoEmbalagem;
    Value idOrdemVenda;
    Value idTabelaPcp;
    Value idItemTabelaPcp;
    Value idLoteAnteriorRep;
    std::string cracha;
    Value idCarcacaPesagem;
    Value idLoteEntrada;
    int32_t banda = 0;
    long double idLinhaProducao = 0;
    Value codigoEmpresa;
    bool validaIdiomaProduto = false;
    Value idIdioma;
    // If the layout row is missing, the operator is told and the run aborts. The secondary layout
    // is printed only when its whole part is above 0.
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    std::string codigoFabricaCodBar;
    std::string sqlFixaImpressao;
    Value codigoCliente;
    Value codigoProdutoSimilar;
    Value sequencialProdutoSimilar;
    Value idPallet;
    Value idGancheira;
    // The slaughter lots are updated only when this is exactly 1 and listaLoteAbate is set.
    int16_t atualizaLoteAbate = 0;
    std::string nomeTerminal;
    // Passes to the run with the record; the run consumes it.
    std::shared_ptr<std::vector<TLoteAbate>> listaLoteAbate;
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    std::string agruparProcesso;
    // Shown for 800 ms after each completed label, then hidden again.
    QWidget* pnlConfirmaPesagem = nullptr;
    QTimer* TimerConfirmaPesagem = nullptr;
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    db::Query* Q_EtiquetaInterna = nullptr;
    std::string rastreabilidade;
    // A run that is not an internal-label run clears this field and the two flags after it.
    db::Query* Q_ParametrosAdicionais = nullptr;
    bool etiquetaInterna = false;
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;
    // Trimmed; when it is blank, the run uses "data_base".
    std::string dataBaseName;
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    std::string codigoBarrasEtiquetaInterna;
    Value idRecepcaoOrigem;
    Value idRastreioOrigem;
    // The caller waits for the run on a thread that must not wait for the operator (the reading
    // thread): the run's messages are posted to the user-interface thread, not waited for.
    bool avisoSemEspera = false;
};

}  // namespace pa::labels
