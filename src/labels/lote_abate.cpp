// The slaughter-lot step of a label run: the box's pieces added per slaughter lot.
#include "db/query.h"
#include "db/transaction.h"
#include "labels/gera_etiqueta.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

namespace {

// One item of the list: its pieces added to the box's row of its lot, or a row of its own with
// the sequence value `chave` when the box has none yet.
void SomarPecas(const std::string& dataBaseName, double chave, const Value& lote,
                const TLoteAbate& item) {
    db::Transaction bloco(dataBaseName);
    db::Query soma(dataBaseName,
                   "UPDATE ORNIX_PCP.LOTE_ENTRADA_LOTE_ABATE "
                   "SET QUANTIDADE_PECA = NVL(QUANTIDADE_PECA, 0) + :QUANTIDADE_PECA "
                   "WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA AND ID_LOTE_ABATE = :ID_LOTE_ABATE");
    soma.param("QUANTIDADE_PECA").setValue(db::ParamType::Float, item.quantidadePeca);
    soma.param("ID_LOTE_ENTRADA").setValue(db::ParamType::Float, lote);
    soma.param("ID_LOTE_ABATE").setValue(db::ParamType::Float, item.idLoteAbate);
    if (soma.execSQL() == 0) {
        db::Query nova(dataBaseName,
                       "INSERT INTO ORNIX_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA_LOTE_ABATE, "
                       "ID_LOTE_ENTRADA, ID_LOTE_ABATE, QUANTIDADE_PECA) VALUES "
                       "(:ID_LOTE_ENTRADA_LOTE_ABATE, :ID_LOTE_ENTRADA, :ID_LOTE_ABATE, "
                       ":QUANTIDADE_PECA)");
        nova.param("ID_LOTE_ENTRADA_LOTE_ABATE").setAsFloat(chave);
        nova.param("ID_LOTE_ENTRADA").setValue(db::ParamType::Float, lote);
        nova.param("ID_LOTE_ABATE").setValue(db::ParamType::Float, item.idLoteAbate);
        nova.param("QUANTIDADE_PECA").setValue(db::ParamType::Float, item.quantidadePeca);
        nova.execSQL();
    }
    bloco.commit();
}

}  // namespace

void TGeraEtiquetaTesteira::AtualizarLoteAbate() {
    if (!validouEtq || !etiqueta.listaLoteAbate)
        return;
    // The list is the run's from now on: consumed whatever happens.
    const std::shared_ptr<std::vector<TLoteAbate>> lista = std::move(etiqueta.listaLoteAbate);
    etiqueta.listaLoteAbate.reset();
    try {
        if (etiqueta.idLoteEntradaGerado.isNullOrEmpty())
            throw std::runtime_error(
                "A caixa não foi gravada nesta impressão: não há lote de "
                "entrada para os lotes de abate.");
        for (const TLoteAbate& item : *lista) {
            const double chave = ProximoValorSequencia("ORNIX_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE");
            SomarPecas(dataBaseNameThread, chave, etiqueta.idLoteEntradaGerado, item);
        }
    } catch (const std::exception& e) {
        FalhaGravacao("06-", e);
    }
}

}  // namespace pa::labels
