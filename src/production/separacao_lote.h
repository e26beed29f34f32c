// Lot separation and samples: when the box's slaughter destination asks for it, the box joins the
// current separation lot of its product and production date or opens the next one, its weight,
// lot and position go to its pre-label, it may be taken as a sample, and order weight control may
// refuse it.
//
// The lot choice and its writes run under a lock of the production date (the ERP's
// PKG_LOTE_SEPARACAO.BLOQUEAR_DATA, held to the end of the box's transaction) and under the
// connection's lock: two stations never give two lots of a date the same number, nor rewrite the
// same lot's PESO_PRODUZIDO from the same reading.
#pragma once

#include <string>

#include "common/value.h"
#include "db/query.h"
#include "production/dados_caixa.h"
#include "production/etapas_externas.h"

namespace pa::production {

// The destination's sample settings.
struct TColetaLote {
    double primeira = 0, ultima = 0, aleatoria = 0, qtde_caixa_coleta_lote = 0;
    double id_destino_abate = 0;  // named by the error of a spread that cannot be divided
};

// The destination's settings for the box's order item (Q_DestinoOP).
struct TDestino {
    double limite = 0, parada = 0, controleOP = 0, coleta = 0, quantidade_produzir = 0;
    TColetaLote amostras;
};

// A separation lot as Q_LoteSeparacao reads it; key 0 when there is none.
struct TLote {
    double chave = 0, limite = 0, produzido = 0, total_amostras = 0;
};

// The order's most recent pre-label in its latest lot of the date, with that lot's totals.
struct TOrdemNoLote {
    double total = 0, media = 0, ultima_sequencia = 0, amostras_automaticas = 0;
    TDateTime data_criacao = 0;  // 0 without a pre-label
    double lote = 0;             // the latest lot's key
};

// The box's earlier weighing: the lot its pre-label is in and the weight it counts there (lot 0:
// in none), and the order it was weighed for. A box refused once (a sample, or no sample rule
// could take it) that comes back is weighed again; its earlier weight leaves every sum the box
// joins again, so that a lot weighs each of its pre-labels once.
struct TPesagemAnterior {
    double lote = 0, peso = 0, ordem = 0;
};

struct TLugarNoLote;

class TSeparacaoLote : public TEtapaSeparacaoLote {
  public:
    TSeparacaoLote();
    // May set ERROR_0018, 0020, 0021 or 0022 in ciclo.caixa.vERRO; with 0018 and 0020 the lot
    // and the pre-label have been written.
    void SepararLote(TCicloProducao& ciclo) override;

    db::Query Q_DestinoOP, Q_LoteSeparacao, Q_PreEtiquetaQtdAmostra, Q_PreEtiqueta;
    db::Query Q_BuscaOPAtiva, Q_InsereLoteSeparacao, Q_AlteraPreEtiqueta;

  private:
    std::string ControlarPesoOP(const TDadosCaixa& c, const TDestino& destino, const TLote& L,
                                const TOrdemNoLote& ordemNoLote, double ordem, double produto,
                                double anterior);
    TLugarNoLote EscolherLote(const TDadosCaixa& c, const TDestino& destino, const TLote& L,
                              double Q, const TOrdemNoLote& ordemNoLote, TDateTime agora,
                              double produto, const TPesagemAnterior& anterior);
    TLugarNoLote ContinuarOuAbrir(const TDadosCaixa& c, const TDestino& destino, const TLote& L,
                                  double Q, const TOrdemNoLote& ordemNoLote, TDateTime agora,
                                  double produto, double anteriorEmL);
    void AlterarPreEtiqueta(TDadosCaixa& c, const TDestino& destino, const TLugarNoLote& lugar,
                            double Q, double M, TDateTime agora, double ordem, double produto);
    TLote AbrirLote(double produto, double chave, const Value& data_producao);
    void AbrirPreEtiquetas(double produto, double preEtiqueta, double ordem,
                           const Value& data_producao);
};

}  // namespace pa::production
