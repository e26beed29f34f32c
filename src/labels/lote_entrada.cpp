// The box record of a label run (GravarLoteEntrada) and its undo (DesfazerEtiqueta): the entry
// lot, the reprocessed earlier box, internal labels, the automatic-production row.
#include <cmath>

#include "common/datetime.h"
#include "common/number_text.h"
#include "db/query.h"
#include "db/transaction.h"
#include "labels/gera_etiqueta.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

using db::ParamType;
using db::Query;

namespace {

// Named parameters match the column names one to one. GravarLoteEntrada binds each of them by
// name.
constexpr const char* kInsereLoteEntrada = R"(INSERT INTO ornix_pcp.lote_entrada
  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,
   especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,
   reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,
   id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo,
   codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, id_pallet, nome_terminal,
   peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA,
   ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM,
   ID_RASTREIO_ORIGEM)
VALUES
  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,
   :especie_movimento, :id_parametro_lote, :data_validade, :quantidade, :tipo_embalagem,
   :tara_total, :reimpressao, :producao, :reprocessamento, :tara_embalagem, :tara_caixa,
   :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp, :data_impressa, :data_abate,
   :id_lote_anterior, :data_congelamento, :sexo, :codigo_sif, :id_local_producao,
   :id_linha_producao, :id_ordem_venda, :id_pallet, :nome_terminal, :peso_padrao_real,
   :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA,
   :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM,
   :ID_RASTREIO_ORIGEM))";

// A text as the ERP's server keeps it: an empty one is Null.
Value Texto(const std::string& s) {
    // An empty string is stored as Null rather than as an empty text.
    return s.empty() ? Value::null() : Value(s);
}

// A key that 0 stands for "none".
Value ChaveOuNulo(double chave) {
    // Also used for values such as pesoPadraoReal, where 0 means none.
    return chave == 0 ? Value::null() : Value(chave);
}

Value ChaveOuNulo(const Value& chave) {
    // A null value, an empty value or one whose number is 0 becomes Null; any other value passes
    // through unchanged.
    return chave.isNullOrEmpty() || chave.asDouble() == 0 ? Value::null() : chave;
}

// The automatic-production row's reading: pre-label, pieces and net weight in grams.
std::string StringPlc(const TEtiqueta& e) {
    // Pre-label reading, pieces and weight are joined with "%". The weight is in kilograms scaled
    // to grams: pesoLiquido 1.25 gives 1250 followed by "g". The product is computed in
    // pesoLiquido's own type before it is widened to double.
    return e.PreEtiquetasLeitura + "%" + FormatFloat("00", e.PreEtiquetaQtdePecas) + "%" +
           FloatToStr(static_cast<double>(e.pesoLiquido * 1000)) + "g";
}

}  // namespace

// Runs only for a validated label. The key is taken from the sequence and stored in etiqueta
// before the insert. After the box row come the reprocessed earlier box, the internal-label links
// and the automatic-production row, in that order. Any exception goes to FalhaGravacao with code
// "05-", which undoes what was written and throws EAbort.
void TGeraEtiquetaTesteira::GravarLoteEntrada() {
    if (!validouEtq)
        return;
    TEtiqueta& e = etiqueta;
    try {
        e.idLoteEntradaGerado = Value(ProximoValorSequencia("ornix_pcp.sq_lote_entrada"));
        Query lote(dataBaseNameThread, kInsereLoteEntrada);
        lote.param("id_lote_entrada").setValue(ParamType::Float, e.idLoteEntradaGerado);
        lote.param("numero_caixa").setValue(ParamType::Text, Texto(e.numeroCaixa));
        lote.param("data_producao").setAsDate(e.dataProducao);
        lote.param("sequencial_produto").setAsFloat(e.sequencialProduto);
        lote.param("peso").setAsFloat(static_cast<double>(e.pesoLiquido));
        lote.param("tipo_movimento").setAsFloat(e.tipoMovimento);
        lote.param("especie_movimento").setValue(ParamType::Text, Texto(e.especieMovimento));
        lote.param("id_parametro_lote").setAsFloat(e.idParametroLote);
        lote.param("data_validade").setAsDate(e.dataValidade);
        lote.param("quantidade").setAsInteger(e.qtdPC);
        lote.param("tipo_embalagem").setValue(ParamType::Float, e.tipoEmbalagem);
        lote.param("tara_total").setAsFloat(static_cast<double>(e.tara));
        lote.param("reimpressao").setAsInteger(e.reimpressao);
        lote.param("producao").setAsInteger(e.producao);
        lote.param("reprocessamento").setAsInteger(e.reprocessamento);
        lote.param("tara_embalagem").setAsFloat(static_cast<double>(e.taraEmbalagem));
        lote.param("tara_caixa").setAsFloat(static_cast<double>(e.taraCaixa));
        lote.param("id_tabela_pcp").setValue(ParamType::Float, e.idTabelaPcp);
        lote.param("id_idioma").setValue(ParamType::Float, e.idIdioma);
        lote.param("id_item_tabela_pcp").setValue(ParamType::Float, e.idItemTabelaPcp);
        lote.param("data_impressa").setAsDate(e.dataImpressa);
        lote.param("data_abate").setValue(ParamType::Date, e.dataAbate);
        lote.param("id_lote_anterior").setValue(ParamType::Float, e.idLoteAnteriorRep);
        lote.param("data_congelamento").setValue(ParamType::Date, e.dataCongelamento);
        lote.param("sexo").setValue(ParamType::Text, e.sexo);
        lote.param("codigo_sif").setValue(ParamType::Text, Texto(e.codigoSif));
        lote.param("id_local_producao").setValue(ParamType::Float, e.idLocalProducao);
        lote.param("id_linha_producao").setAsFloat(static_cast<double>(e.idLinhaProducao));
        lote.param("id_ordem_venda").setValue(ParamType::Float, e.idOrdemVenda);
        lote.param("id_pallet").setValue(ParamType::Float, e.idPallet);
        lote.param("nome_terminal").setValue(ParamType::Text, Texto(e.nomeTerminal));
        lote.param("peso_padrao_real").setValue(ParamType::Float, ChaveOuNulo(e.pesoPadraoReal));
        lote.param("ID_PROCESSO").setValue(ParamType::Float, ChaveOuNulo(e.idProcesso));
        lote.param("AGRUPARPROCESSO").setValue(ParamType::Text, Texto(e.agruparProcesso));
        lote.param("UTILIZA_PROCESSO_PRODUCAO").setAsInteger(e.utilizaProcessoProducao ? 1 : 0);
        lote.param("QTDE_VARA").setAsFloat(e.qtdeVara);
        lote.param("ID_RECIPIENTE_INDUSTRIAL")
            .setValue(ParamType::Float, ChaveOuNulo(e.idRecipienteIndustrial));
        lote.param("TARA_TOTAL_VARA").setAsFloat(e.taraTotalVara);
        lote.param("PESO_RECIPIENTE").setAsFloat(e.pesoRecipiente);
        lote.param("ID_RECEPCAO_ORIGEM")
            .setValue(ParamType::Float, ChaveOuNulo(e.idRecepcaoOrigem));
        lote.param("ID_RASTREIO_ORIGEM")
            .setValue(ParamType::Float, ChaveOuNulo(e.idRastreioOrigem));
        lote.execSQL();
        // Set only once the insert has succeeded. DesfazerEtiqueta deletes the box row only when
        // this flag is set, so a failed insert never deletes a row with the reserved key.
        gravado_.lote = true;

        // Only the value 1 reprocesses. Reprocessar leaves without marking anything when the
        // earlier box row does not exist.
        if (e.reprocessamento == 1)
            Reprocessar();

        // Used only when the caller's internal-label query is open. Each of its rows gets this
        // box's key through its ID field. The query is then closed and reopened so its data is
        // read again after the updates.
        if (Query* internas = e.Q_EtiquetaInterna; internas && internas->active()) {
            for (internas->first(); !internas->eof(); internas->next()) {
                Query liga(dataBaseNameThread,
                           "UPDATE ORNIX_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = "
                           ":ID_LOTE_ENTRADA WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA");
                liga.param("ID_LOTE_ENTRADA").setValue(ParamType::Float, e.idLoteEntradaGerado);
                liga.param("ID_ETIQUETA_INTERNA")
                    .setValue(ParamType::Float, internas->fieldByName("ID").value());
                liga.execSQL();
            }
            internas->close();
            internas->open();
        }

        // Creation date and user are taken on the server (SYSDATE, USER), and origem_automatica is
        // always 0.
        if (e.geraProducaoAutomatica) {
            const double chave = ProximoValorSequencia("ornix_pcp.sq_producao_automatica");
            Query producao(dataBaseNameThread,
                           "INSERT INTO ornix_pcp.producao_automatica (id_producao_automatica, "
                           "id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, "
                           "data_criacao, usuario_criacao, string_plc, mensagem_erro, "
                           "id_tabela_pcp, origem_automatica) VALUES (:id_producao_automatica, "
                           ":id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, "
                           ":data_producao, SYSDATE, USER, :string_plc, :mensagem_erro, "
                           ":id_tabela_pcp, 0)");
            producao.param("id_producao_automatica").setAsFloat(chave);
            producao.param("id_linha_producao").setAsFloat(static_cast<double>(e.idLinhaProducao));
            producao.param("id_pre_etiqueta").setAsFloat(e.PreEtiquetaID);
            producao.param("id_lote_entrada").setValue(ParamType::Float, e.idLoteEntradaGerado);
            producao.param("data_producao").setAsDateTime(e.dataProducao);
            producao.param("string_plc").setAsString(StringPlc(e));
            producao.param("mensagem_erro").setAsString("Gerado Lote Entrada (Saída de Produção)");
            producao.param("id_tabela_pcp").setValue(ParamType::Float, e.idTabelaPcp);
            producao.execSQL();
        }
    } catch (const std::exception& erro) {
        FalhaGravacao("05-", erro);
    }
}

// It never returns normally. It shows the message, undoes with the code plus the message as the
// reason, then throws EAbort. If DesfazerEtiqueta throws, that exception escapes instead of
// EAbort.
void TGeraEtiquetaTesteira::FalhaGravacao(const std::string& codigo, const std::exception& erro) {
    const std::string mensagem =
        std::string("Problemas ao gerar Etiqueta Testeira! \r") + erro.what();
    Mensagem(mensagem, 12, true);
    DesfazerEtiqueta(codigo + mensagem);
    throw EAbort();
}

// The earlier box that this one reprocesses leaves the stock: marked reprocessed and cancelled,
// and booked out of its current account.
void TGeraEtiquetaTesteira::Reprocessar() {
    // Marking and booking share this one transaction. gravado_.reprocessado is set only after the
    // commit, so the undo reverts only a reprocess that completed.
    db::Transaction bloco(dataBaseNameThread);
    Query anterior(dataBaseNameThread,
                   "SELECT le.id_lote_entrada, le.sequencial_produto, le.numero_caixa, "
                   "le.data_producao, le.peso, le.tipo_movimento, le.especie_movimento, "
                   "NVL(le.codigo_almoxarifado, m.codigo_almoxarifado) codigo_almoxarifado "
                   "FROM ornix_pcp.lote_entrada le "
                   "LEFT JOIN ornix_ven.produto p ON p.sequencial_produto = le.sequencial_produto "
                   "LEFT JOIN ornix_mat.material m ON m.codigo_material = p.codigo_material "
                   "WHERE le.id_lote_entrada = :id_lote_entrada");
    anterior.param("id_lote_entrada").setValue(ParamType::Float, etiqueta.idLoteAnteriorRep);
    anterior.open();
    if (anterior.isEmpty())
        return;
    // The earlier box is marked before its stock movement is booked.
    MarcarReprocessamento(1);
    Query conta(dataBaseNameThread,
                "BEGIN ornix_pcp.pkg_conta_corrente_lote.incluir(:id_lote_entrada, NULL, NULL, "
                "NULL, NULL, NULL, :sequencial_produto, :codigo_almoxarifado, :numero_caixa, "
                ":data_producao, :peso, :id_lote_entrada, :tipo_movimento, :especie_movimento, "
                "NULL, 'S', 0); END;");
    conta.param("id_lote_entrada")
        .setValue(ParamType::Float, anterior.fieldByName("id_lote_entrada").value());
    conta.param("sequencial_produto")
        .setValue(ParamType::Float, anterior.fieldByName("sequencial_produto").value());
    conta.param("codigo_almoxarifado")
        .setValue(ParamType::Float, anterior.fieldByName("codigo_almoxarifado").value());
    conta.param("numero_caixa")
        .setValue(ParamType::Text, anterior.fieldByName("numero_caixa").value());
    conta.param("data_producao")
        .setValue(ParamType::DateTime, anterior.fieldByName("data_producao").value());
    conta.param("peso").setValue(ParamType::Float, anterior.fieldByName("peso").value());
    conta.param("tipo_movimento")
        .setValue(ParamType::Float, anterior.fieldByName("tipo_movimento").value());
    conta.param("especie_movimento")
        .setValue(ParamType::Text, anterior.fieldByName("especie_movimento").value());
    conta.execSQL();
    bloco.commit();
    gravado_.reprocessado = true;
}

// REPROCESSAMENTO and CANCELADO of the earlier box always get the same value: 1 when reprocessing,
// 0 when undoing.
void TGeraEtiquetaTesteira::MarcarReprocessamento(int valor) {
    Query marca(dataBaseNameThread,
                "UPDATE ornix_pcp.lote_entrada SET REPROCESSAMENTO = :valor, CANCELADO = :valor "
                "WHERE id_lote_entrada = :id_lote_entrada");
    marca.param("valor").setAsInteger(valor);
    marca.param("id_lote_entrada").setValue(ParamType::Float, etiqueta.idLoteAnteriorRep);
    marca.execSQL();
}

// The box key, the earlier box and the account row of the day name records this run may never
// have written (its own insert failed, or the box was already taken back): the undo touches only
// what the run wrote, once.
void TGeraEtiquetaTesteira::DesfazerEtiqueta(const std::string& motivo) {
    // Once an undo has reverted something, later calls do nothing. When nothing was recorded,
    // desfeito stays false, so a later call after a successful write can still undo it.
    if (gravado_.desfeito)
        return;
    Relatar("desfazer", motivo);
    const Value& lote = etiqueta.idLoteEntradaGerado;
    // The box row counts as written only when this run inserted it and the label generates entry
    // lots at all.
    const bool loteGravado = gravado_.lote && etiqueta.geraLoteEntrada;
    const bool reprocessado = gravado_.reprocessado && etiqueta.reprocessamento == 1;
    // Set before any statement runs, so an undo that throws partway is not retried by a later
    // call.
    gravado_.desfeito = loteGravado || reprocessado;
    // Shelf slots holding this box are freed first, outside the transaction below.
    if (etiqueta.atualizaPrateleira && loteGravado) {
        Query vaga(dataBaseNameThread,
                   "UPDATE ornix_pcp.item_prateleira SET id_lote_entrada = NULL "
                   "WHERE id_lote_entrada = :id_lote_entrada");
        vaga.param("id_lote_entrada").setValue(ParamType::Float, lote);
        vaga.execSQL();
    }
    if (loteGravado) {
        // The ERP reads why the box goes from its package while the row is deleted.
        db::Transaction bloco(dataBaseNameThread);
        // The package flag is 1 only around the delete. It is reset to 0 both when the delete
        // fails, before the rethrow, and when it succeeds, before the commit.
        auto cancelando = [this](int valor) {
            Query q(dataBaseNameThread,
                    "BEGIN ornix_pcp.pkg_lote_entrada.set_cancelando_impressao(:valor); END;");
            q.param("valor").setAsInteger(valor);
            q.execSQL();
        };
        cancelando(1);
        Query razao(dataBaseNameThread,
                    "BEGIN ornix_pcp.pkg_lote_entrada.set_motivo_nao_impressao(:motivo); END;");
        razao.param("motivo").setAsString(motivo);
        razao.execSQL();
        try {
            Query exclui(dataBaseNameThread,
                         "DELETE FROM ornix_pcp.lote_entrada WHERE id_lote_entrada = "
                         ":id_lote_entrada");
            exclui.param("id_lote_entrada").setValue(ParamType::Float, lote);
            exclui.execSQL();
        } catch (const std::exception&) {
            cancelando(0);
            throw;
        }
        cancelando(0);
        bloco.commit();
    }
    // Puts the earlier box back: REPROCESSAMENTO and CANCELADO return to 0, and the newest account
    // row created today for that box is removed. That row is taken to be the one Reprocessar
    // booked. TRUNC(SYSDATE) + 0.99999 ends the window about one second before midnight.
    if (reprocessado) {
        db::Transaction bloco(dataBaseNameThread);
        MarcarReprocessamento(0);
        Query conta(dataBaseNameThread,
                    "DELETE FROM ornix_pcp.conta_corrente_lote WHERE id_conta_corrente_lote = "
                    "(SELECT MAX(c.id_conta_corrente_lote) FROM ornix_pcp.conta_corrente_lote c "
                    "WHERE c.id_lote_entrada = :id_lote_entrada AND c.data_criacao BETWEEN "
                    "TRUNC(SYSDATE) AND TRUNC(SYSDATE) + 0.99999)");
        conta.param("id_lote_entrada").setValue(ParamType::Float, etiqueta.idLoteAnteriorRep);
        conta.execSQL();
        bloco.commit();
    }
}

}  // namespace pa::labels
