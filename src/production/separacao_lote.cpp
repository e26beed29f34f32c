/*
 * Places a weighed box in a separation lot of its product and production date. SepararLote reads
 * the destination settings of the box's order item, locks the date, and reads the box's earlier
 * weighing, the product's latest lot and the order's pre-labels. Order weight control may then
 * refuse the box; otherwise the code either continues that lot or opens the next one, and rewrites
 * the box's pre-label with its lot, position and sample marks. The queries are members bound once
 * in the constructor and reopened with new parameters at each use. Q_PreEtiqueta is shared: it is
 * opened first for the order's pre-labels and later for the box's own one, so its readings must be
 * taken before it is reopened.
 */
#include "production/separacao_lote.h"

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

#include "common/number_text.h"
#include "db/session.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/dados_item.h"
#include "production/mensagens_erro.h"
#include "routines/rotinas_banco.h"

namespace pa::production {

namespace {

// The destination of the box's order item with its lot and sample settings. quantidade_produzir is
// the item's quantity as is when its unit type is 'P', and the quantity times the product's net
// weight otherwise (40 × 2.5 = 100). It is compared with weights below.
constexpr const char* kSqlDestinoOP =
    R"(select d.id_destino_abate, d.utiliza_separacao_lote, d.qtde_maxima_kg_lote,
       d.tempo_parada_lote, d.controle_lote_por_op, d.utiliza_coleta_lote,
       d.coleta_primeira_caixa_lote, d.coleta_ultima_caixa_lote, d.coleta_aleatoria_caixa_lote,
       d.qtde_caixa_coleta_lote, d.formatacao_lote, d.sigla, d.id_familia,
       case when it.tipo_unidade_medida = 'P' then it.quantidade_produzir
            else it.quantidade_produzir * pr.peso_liquido
       end quantidade_produzir
  from ornix_pec.destino_abate d
  join ornix_ven.ordem_venda ov on ov.id_destino_abate = d.id_destino_abate
  join ornix_pcp.item_tabela_pcp it on it.id_ordem_venda = ov.id_ordem_venda
  join ornix_pcp.tabela_pcp t on t.id_tabela_pcp = it.id_tabela_pcp
  join ornix_ven.produto pr on pr.sequencial_produto = it.sequencial_produto
 where t.id_tabela_pcp = :id_tabela_pcp
   and it.sequencial_produto = :sequencial_produto)";

// With id_lote_separacao 0: the last lot of the date and product; with a key: that lot.
constexpr const char* kSqlLoteSeparacao = R"(select l.*
  from ornix_pcp.lote_separacao l
 where :id_lote_separacao = 0
   and l.id_lote_separacao = (select max(u.id_lote_separacao)
                                from ornix_pcp.lote_separacao u
                               where u.data_lote = :data_producao
                                 and u.sequencial_produto = :sequencial_produto)
union all
select l.*
  from ornix_pcp.lote_separacao l
 where l.id_lote_separacao = :id_lote_separacao)";

// Counts the pre-labels of the lot marked as samples (AMOSTRA = 'S'). SepararLote compares this
// count Q with the lot's TOTAL_AMOSTRAS, the number of samples the lot was opened to hold.
constexpr const char* kSqlPreEtiquetaQtdAmostra =
    R"(select count(p.amostra) qtd_amostras
  from ornix_pcp.pre_etiqueta p
 where p.amostra = 'S'
   and p.id_lote_separacao = :id_lote_separacao)";

// The pre-labels weighed into separation lots of the production date, each with the totals of its
// lot over the rows the filters keep (0 in a filter: any); the latest lot and position first. A
// pre-label belongs to the date of its lot, which is the box's production date: the time stamp
// of its weighing is the server's clock, whose day is another one before the day's start hour
// or when the order item has a production date of its own.
constexpr const char* kSqlPreEtiqueta = R"(select T.*, S.DATA_LOTE,
       sum(T.PESO_LIQUIDO) over (partition by S.ID_LOTE_SEPARACAO) TOTAL_PESO_LIQUIDO,
       max(T.SEQUENCIA_ETIQUETA) over (partition by S.ID_LOTE_SEPARACAO) ULTIMA_SEQUENCIA,
       sum(T.AMOSTRA_AUTOMATICA) over (partition by S.ID_LOTE_SEPARACAO) TOTAL_AMOSTRA_AUTOMATICA,
       round(sum(T.PESO_LIQUIDO) over (partition by S.ID_LOTE_SEPARACAO)
             / count(T.ID_PRE_ETIQUETA) over (partition by S.ID_LOTE_SEPARACAO), 2)
           MEDIA_PESO_LIQUIDO,
       case when T.AMOSTRA = 'S' then 'Pesagem Selecionada para Amostra' end DESCRICAO_AMOSTRA,
       ORNIX_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.DATA_LOTE, PR.CODIGO_PRODUTO,
                                                  S.SEQUENCIA_LOTE, D.FORMATACAO_LOTE)
           ETIQUETA_LOTE,
       D.QTDE_MAXIMA_KG_LOTE, D.QTDE_CAIXA_COLETA_LOTE, PR.CODIGO_PRODUTO,
       PR.DESCRICAO DESCRICAO_PRODUTO, to_char(T.DATA_CRIACAO, 'HH24:MI') HORA_CRIACAO,
       LPAD(PR.CODIGO_PRODUTO ,  9 , '0') || LPAD(T.ID_PRE_ETIQUETA , 10 , '0') ETIQUETA
  from ornix_pcp.pre_etiqueta T
  join ornix_pcp.lote_separacao S on S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO
  join ornix_pcp.item_tabela_pcp I
       on I.ID_TABELA_PCP = T.ID_TABELA_PCP and I.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO
  join ornix_ven.ordem_venda OV on OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
  join ornix_pec.destino_abate D on D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
  join ornix_ven.produto PR on PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO
 where (T.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO or :SEQUENCIAL_PRODUTO = 0)
   and (T.ID_PRE_ETIQUETA = :ID_PRE_ETIQUETA or :ID_PRE_ETIQUETA = 0)
   and (T.ID_TABELA_PCP = :ID_TABELA_PCP or :ID_TABELA_PCP = 0)
   and S.DATA_LOTE = :DATA_PRODUCAO
 order by S.SEQUENCIA_LOTE DESC, T.SEQUENCIA_ETIQUETA DESC)";

// The orders of the line programmed for the date with an item of the product going to the
// destination, while none of their pre-labels of the product is a lot's last: how much of the
// destination's lot limit each has left.
constexpr const char* kSqlBuscaOPAtiva =
    R"(select o.*, o.qtde_maxima_kg_lote - o.peso_liquido restante
  from (select t.id_tabela_pcp, t.id_tabela_pcp op, t.descricao, t.prioridade,
               t.data_fechamento, t.usuario_fechamento, t.data_encerramento,
               t.situacao situacao_op, it.quantidade_produzir, d.programado_op,
               d.qtde_maxima_kg_lote, h.data_inicio,
               nvl((select sum(pe.peso_liquido)
                      from ornix_pcp.pre_etiqueta pe
                     where pe.id_tabela_pcp = t.id_tabela_pcp
                       and pe.sequencial_produto = it.sequencial_produto
                       and pe.id_lote_separacao is not null), 0) peso_liquido
          from ornix_pcp.tabela_pcp t
          join ornix_pcp.item_tabela_pcp it
               on it.id_tabela_pcp = t.id_tabela_pcp
              and it.sequencial_produto = :sequencial_produto
          join ornix_ven.ordem_venda ov on ov.id_ordem_venda = it.id_ordem_venda
          join ornix_pec.destino_abate d on d.id_destino_abate = ov.id_destino_abate
          left join ornix_pcp.historico_horas_tabela_pcp h
               on h.id_historico_horas = (select max(x.id_historico_horas)
                                            from ornix_pcp.historico_horas_tabela_pcp x
                                           where x.id_tabela_pcp = t.id_tabela_pcp)
         where t.id_linha_producao = :id_linha_producao
           and d.id_destino_abate = :id_destino_abate
           and trunc(t.data_programacao) = :data_producao
           and not exists (select 1
                             from ornix_pcp.pre_etiqueta u
                            where u.id_tabela_pcp = t.id_tabela_pcp
                              and u.sequencial_produto = it.sequencial_produto
                              and u.ultima_etiqueta_lote = 1)) o
 order by o.prioridade, o.data_inicio, o.id_tabela_pcp)";

// A new separation lot; ContinuarOuAbrir binds every column, with the key taken from
// ORNIX_PCP.SQ_LOTE_SEPARACAO.
constexpr const char* kSqlInsereLoteSeparacao = R"(insert into ornix_pcp.lote_separacao
  (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote,
   peso_limite_lote, peso_produzido, total_amostras, situacao)
values
  (:id_lote_separacao, :codigo_empresa, :data_lote, :sequencial_produto, :sequencia_lote,
   :peso_limite_lote, :peso_produzido, :total_amostras, :situacao))";

// Rewrites every weighing column of one pre-label by its key. This includes its lot, position,
// order and the ULTIMA_ETIQUETA_LOTE mark that kSqlBuscaOPAtiva uses to drop finished orders.
constexpr const char* kSqlAlteraPreEtiqueta = R"(update ornix_pcp.pre_etiqueta
   set peso_liquido = :peso_liquido, tara = :tara, pecas = :pecas,
       id_lote_separacao = :id_lote_separacao, data_criacao = :data_criacao,
       sequencia_etiqueta = :sequencia_etiqueta, id_tabela_pcp = :id_tabela_pcp,
       amostra = :amostra, amostra_automatica = :amostra_automatica,
       data_separacao_amostra = :data_separacao_amostra,
       user_separacao_amostra = :user_separacao_amostra,
       ultima_etiqueta_lote = :ultima_etiqueta_lote
 where id_pre_etiqueta = :id_pre_etiqueta)";

// Reads the current row of Q_DestinoOP. The sample settings go to amostras, whose id_destino_abate
// is also the destination key that ControlarPesoOP filters active orders on.
TDestino LerDestino(const db::Query& q) {
    TDestino d;
    d.limite = NumeroCampo(q, "QTDE_MAXIMA_KG_LOTE");
    d.parada = NumeroCampo(q, "TEMPO_PARADA_LOTE");
    d.controleOP = NumeroCampo(q, "CONTROLE_LOTE_POR_OP");
    d.coleta = NumeroCampo(q, "UTILIZA_COLETA_LOTE");
    d.quantidade_produzir = NumeroCampo(q, "QUANTIDADE_PRODUZIR");
    d.amostras.primeira = NumeroCampo(q, "COLETA_PRIMEIRA_CAIXA_LOTE");
    d.amostras.ultima = NumeroCampo(q, "COLETA_ULTIMA_CAIXA_LOTE");
    d.amostras.aleatoria = NumeroCampo(q, "COLETA_ALEATORIA_CAIXA_LOTE");
    d.amostras.qtde_caixa_coleta_lote = NumeroCampo(q, "QTDE_CAIXA_COLETA_LOTE");
    d.amostras.id_destino_abate = NumeroCampo(q, "ID_DESTINO_ABATE");
    return d;
}

// Reads the current row of Q_LoteSeparacao in the field order of TLote: key, limit, weight
// produced, planned samples.
TLote LerLote(const db::Query& q) {
    return {NumeroCampo(q, "ID_LOTE_SEPARACAO"), NumeroCampo(q, "PESO_LIMITE_LOTE"),
            NumeroCampo(q, "PESO_PRODUZIDO"), NumeroCampo(q, "TOTAL_AMOSTRAS")};
}

// Reads the current row of Q_PreEtiqueta, which right after opening is the first: the order's
// pre-label with the highest position in the highest-numbered lot, with that lot's totals. A Null
// or empty DATA_CRIACAO leaves data_criacao at 0.
TOrdemNoLote LerOrdemNoLote(const db::Query& q) {
    TOrdemNoLote o;
    o.total = NumeroCampo(q, "TOTAL_PESO_LIQUIDO");
    o.media = NumeroCampo(q, "MEDIA_PESO_LIQUIDO");
    o.ultima_sequencia = NumeroCampo(q, "ULTIMA_SEQUENCIA");
    o.amostras_automaticas = NumeroCampo(q, "TOTAL_AMOSTRA_AUTOMATICA");
    o.lote = NumeroCampo(q, "ID_LOTE_SEPARACAO");
    if (const Value v = Campo(q, "DATA_CRIACAO"); !v.isNullOrEmpty())
        o.data_criacao = v.asDateTime();
    return o;
}

// The box's pre-label as it stands before this weighing, returned only when it already belongs to
// a lot. A pre-label with no lot, or no row at all, gives all zeros, so nothing is subtracted
// later.
TPesagemAnterior LerPesagemAnterior(double preEtiqueta) {
    db::Query q(db::kDataBase,
                "select id_lote_separacao, peso_liquido, id_tabela_pcp from ornix_pcp.pre_etiqueta "
                "where id_pre_etiqueta = :id_pre_etiqueta and id_lote_separacao is not null");
    q.param("id_pre_etiqueta").setAsFloat(preEtiqueta);
    q.open();
    if (q.isEmpty())
        return {};
    return {NumeroCampo(q, "ID_LOTE_SEPARACAO"), NumeroCampo(q, "PESO_LIQUIDO"),
            NumeroCampo(q, "ID_TABELA_PCP")};
}

// Must run before any lot of the date is read, so that the readings SepararLote acts on cannot be
// changed by another station between reading and writing.
void BloquearData(const Value& data) {
    db::Query q(db::kDataBase,
                "BEGIN ORNIX_PCP.PKG_LOTE_SEPARACAO.BLOQUEAR_DATA(:data_lote); END;");
    q.param("data_lote").setValue(db::ParamType::Date, data);
    q.execSQL();
}

// Whether the box is a spread sample: the k-th spread sample (k from the samples the station
// already took in the lot, A) is taken once the lot holds k steps of its limit; P is the lot's
// weight before the box. A destination whose settings leave no step (a divisor of 0) is named.
bool AmostraEspalhada(const TColetaLote& coleta, double peso_limite_lote, double A, double P) {
    // The lot's limit is split into n parts for the samples between the first and the last. For
    // example, 3 collection boxes with the first and last both taken give n = 3 + 1 + 1 - 1 = 4.
    const double n = coleta.qtde_caixa_coleta_lote + coleta.primeira + coleta.ultima - 1;
    if (n == 0)
        throw std::domain_error(
            "Separação de lote: o destino de abate " + FloatToStr(coleta.id_destino_abate) +
            " reparte o lote em QTDE_CAIXA_COLETA_LOTE + COLETA_PRIMEIRA_CAIXA_LOTE + "
            "COLETA_ULTIMA_CAIXA_LOTE - 1 = 0 partes para as amostras aleatórias; corrija a "
            "quantidade de caixas de coleta do destino.");
    // The step is truncated to whole units: a limit of 1000 over 4 parts gives 250.
    const double passo = std::trunc(peso_limite_lote / n);
    // k numbers the spread samples by taking the first-box sample out of A. With primeira 1 and A
    // = 2, k = 2 and the threshold is 500; a k of 1 or less uses a single step.
    const double k = A - coleta.primeira + 1;
    const double limiar = k > 1 ? k * passo : passo;
    // The lot weight is truncated before the comparison: P = 499.9 gives 499 and misses a
    // threshold of 500, while P = 512.7 takes the sample.
    return std::trunc(P) >= limiar;
}

}  // namespace

// Each query is bound to its SQL once; the methods close and reopen it with fresh parameters for
// each box.
TSeparacaoLote::TSeparacaoLote()
    : Q_DestinoOP(db::kDataBase, kSqlDestinoOP),
      Q_LoteSeparacao(db::kDataBase, kSqlLoteSeparacao),
      Q_PreEtiquetaQtdAmostra(db::kDataBase, kSqlPreEtiquetaQtdAmostra),
      Q_PreEtiqueta(db::kDataBase, kSqlPreEtiqueta),
      Q_BuscaOPAtiva(db::kDataBase, kSqlBuscaOPAtiva),
      Q_InsereLoteSeparacao(db::kDataBase, kSqlInsereLoteSeparacao),
      Q_AlteraPreEtiqueta(db::kDataBase, kSqlAlteraPreEtiqueta) {}

// The box's place in the lot the lot choice gave: the lot (its reading after the choice), the
// box's position, A the station's samples already in the lot and P its weight before the box.
struct TLugarNoLote {
    TLote lote;
    double posicao = 0, A = 0, P = 0;
};

void TSeparacaoLote::SepararLote(TCicloProducao& ciclo) {
    auto& c = ciclo.caixa;
    // The order comes from the ORDEM_PRODUCAO parameter the production-details query was opened
    // with, not from a field of its row.
    const double ordem = Numero(ciclo.Q_DetalhesProduto.param("ORDEM_PRODUCAO").value());
    const double produto = Numero(Value(c.FSequencialProduto));

    Q_DestinoOP.close();
    Q_DestinoOP.param("id_tabela_pcp").setAsFloat(ordem);
    Q_DestinoOP.param("sequencial_produto").setAsFloat(produto);
    Q_DestinoOP.open();
    // If no destination is found for the order and product, or the destination does not use lot
    // separation, the box is left untouched: no lock, no write, no error.
    if (Q_DestinoOP.isEmpty() || NumeroCampo(Q_DestinoOP, "UTILIZA_SEPARACAO_LOTE") != 1)
        return;
    const TDestino destino = LerDestino(Q_DestinoOP);
    // The date is checked before the lock because it keys the lock, the lot and every pre-label
    // query.
    if (c.data_producao.isNullOrEmpty())
        throw std::runtime_error("Separação de lote: a caixa da ordem " + c.numero_op +
                                 " não tem data de produção");

    // Until the box's transaction ends no other station chooses a lot of this date, and until
    // the step ends no other thread of this process does.
    const auto conexao = db::Session::instance().connection(db::kDataBase);
    const RecursiveMutexLock umaEstacao(conexao->mutex());
    BloquearData(c.data_producao);

    // The pre-label key comes from the box number. Its earlier weighing is read before any lot so
    // that its weight can be taken out of the sums that already count it.
    const double preEtiqueta = NumeroPreEtiqueta(c.FNumeroCaixa);
    const TPesagemAnterior anterior = LerPesagemAnterior(preEtiqueta);
    // Key 0 reads the product's highest-keyed lot of the date; when there is none, L has key 0.
    const TLote L = AbrirLote(produto, 0, c.data_producao);
    // Q counts the samples already marked in L, before this box.
    Q_PreEtiquetaQtdAmostra.close();
    Q_PreEtiquetaQtdAmostra.param("ID_LOTE_SEPARACAO").setAsFloat(L.chave);
    Q_PreEtiquetaQtdAmostra.open();
    const double Q = NumeroCampo(Q_PreEtiquetaQtdAmostra, "QTD_AMOSTRAS");
    // With the order filter set and the pre-label filter at 0, this reads every pre-label of the
    // order and product on the date.
    AbrirPreEtiquetas(produto, 0, ordem, c.data_producao);
    TOrdemNoLote ordemNoLote = LerOrdemNoLote(Q_PreEtiqueta);
    // When the box was earlier weighed into this same lot and is among the order's rows, the lot
    // total already includes it, so its earlier weight is removed to count it only once.
    if (anterior.lote != 0 && anterior.lote == ordemNoLote.lote &&
        Q_PreEtiqueta.locate("ID_PRE_ETIQUETA", Value(preEtiqueta)))
        ordemNoLote.total -= anterior.peso;
    // locate may have moved the cursor; the readings are already taken, and the cursor goes back
    // to the latest row.
    Q_PreEtiqueta.first();

    if (destino.controleOP == 1) {
        // Only an earlier weighing made for this same order counts in that order's remaining
        // weight; one made for another order is passed as 0.
        const double anteriorDaOrdem = anterior.ordem == ordem ? anterior.peso : 0;
        c.vERRO = ControlarPesoOP(c, destino, L, ordemNoLote, ordem, produto, anteriorDaOrdem);
        // A refusal by weight control returns before any lot or pre-label is written.
        if (!c.vERRO.empty())
            return;
    }
    // One server time stamp serves both the idle-time test of the lot choice and the pre-label's
    // creation and sample time.
    const TDateTime agora = DataHoraServidor();
    const TLugarNoLote lugar =
        EscolherLote(c, destino, L, Q, ordemNoLote, agora, produto, anterior);
    // The order's lot average goes in as M, the size of the average box that the closing and
    // last-box tests add ahead.
    AlterarPreEtiqueta(c, destino, lugar, Q, ordemNoLote.media, agora, ordem, produto);
}

// Order weight control: ERROR_0021 when the order has its weight, ERROR_0022 naming another
// order of the product, destination, line and date that has started and must be finished first.
// The order's pre-labels already count `anterior`, the box's earlier weighing for it.
std::string TSeparacaoLote::ControlarPesoOP(const TDadosCaixa& c, const TDestino& destino,
                                            const TLote& L, const TOrdemNoLote& ordemNoLote,
                                            double ordem, double produto, double anterior) {
    // When a lot exists, the order's weight there plus this box may not pass the item's weight to
    // produce: 980 + 30 > 1000 gives ERROR_0021.
    if (L.chave != 0 && ordemNoLote.total + c.Peso_Gravar > destino.quantidade_produzir)
        return kErro0021;
    auto& ativas = Q_BuscaOPAtiva;
    ativas.close();
    ativas.param("id_destino_abate").setAsFloat(destino.amostras.id_destino_abate);
    ativas.param("id_linha_producao").setAsFloat(c.vLinhaProducao);
    ativas.param("sequencial_produto").setAsFloat(produto);
    ativas.param("DATA_PRODUCAO").setValue(db::ParamType::Date, c.data_producao);
    ativas.open();
    // RESTANTE is the destination's lot limit less all the order's pre-labels in lots, which still
    // count the earlier weighing. Adding that weighing back, e.g. 20 left + 10 earlier - 25 box =
    // 5, lets the box through.
    if (ativas.locate("ID_TABELA_PCP", Value(ordem)) &&
        NumeroCampo(ativas, "RESTANTE") + anterior - c.Peso_Gravar < 0)
        return kErro0021;
    std::string erro;
    // Another order blocks this one when it has begun (it has weight) and still has room for more
    // than an average box. With several such orders, the message names the last one in the query's
    // order of priority, start time and key.
    for (ativas.first(); !ativas.eof(); ativas.next()) {
        const double outra = NumeroCampo(ativas, "ID_TABELA_PCP");
        if (NumeroCampo(ativas, "RESTANTE") - ordemNoLote.media > 0 &&
            NumeroCampo(ativas, "peso_liquido") > 0 && outra != ordem)
            erro = MensagemErro0022(FloatToStr(outra), NumeroCampo(ativas, "RESTANTE"));
    }
    return erro;
}

// The lot choice: the box continues L, or L is closed and the date's next lot opened for it. A lot
// that held the box's earlier weighing and does not get the box again no longer counts it.
TLugarNoLote TSeparacaoLote::EscolherLote(const TDadosCaixa& c, const TDestino& destino,
                                          const TLote& L, double Q, const TOrdemNoLote& ordemNoLote,
                                          TDateTime agora, double produto,
                                          const TPesagemAnterior& anterior) {
    // L's produced weight counts the earlier weighing only when that weighing was in L; otherwise
    // 0 is passed.
    TLugarNoLote lugar = ContinuarOuAbrir(c, destino, L, Q, ordemNoLote, agora, produto,
                                          anterior.lote == L.chave ? anterior.peso : 0);
    // The earlier weighing leaves whichever lot held it once the box ends up elsewhere, including
    // L itself when L is closed and a new lot is opened. A box continuing in the same lot is
    // already handled by ContinuarOuAbrir.
    if (anterior.lote != 0 && anterior.lote != lugar.lote.chave) {
        db::Query sair(
            db::kDataBase,
            "UPDATE ORNIX_PCP.LOTE_SEPARACAO SET PESO_PRODUZIDO = PESO_PRODUZIDO - :PESO "
            "WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO");
        sair.param("PESO").setAsFloat(anterior.peso);
        sair.param("ID_LOTE_SEPARACAO").setAsFloat(anterior.lote);
        sair.execSQL();
    }
    return lugar;
}

// L's PESO_PRODUZIDO counts `anteriorEmL` of the box already.
TLugarNoLote TSeparacaoLote::ContinuarOuAbrir(const TDadosCaixa& c, const TDestino& destino,
                                              const TLote& L, double Q,
                                              const TOrdemNoLote& ordemNoLote, TDateTime agora,
                                              double produto, double anteriorEmL) {
    using db::ParamType;
    // T is the order's lot weight with this box.
    const double T = ordemNoLote.total + c.Peso_Gravar;
    // Weight alone opens a new lot only once all planned samples are taken (Q equal to
    // TOTAL_AMOSTRAS). A lot whose order's last pre-label is older than the destination's stop
    // time is replaced regardless. With no lot, the limit and planned samples are 0, so with Q
    // also 0 any box with weight opens one.
    const bool novoLote = (T > L.limite && Q == L.total_amostras) ||
                          agora - ordemNoLote.data_criacao > destino.parada;
    if (!novoLote) {
        // PESO_PRODUZIDO is rewritten from the reading, not incremented: the box's earlier weight
        // in L is removed and the new weight added, e.g. 600 - 20 + 25 = 605.
        const double semACaixa = L.produzido - anteriorEmL;
        db::Query continuar(db::kDataBase,
                            "UPDATE ORNIX_PCP.LOTE_SEPARACAO SET PESO_PRODUZIDO = :PESO_PRODUZIDO, "
                            "SITUACAO = :SITUACAO WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO");
        continuar.param("PESO_PRODUZIDO").setAsFloat(semACaixa + c.Peso_Gravar);
        // The lot is marked F once one more average box would pass the limit. T of 980 with an
        // average of 25 gives 1005 > 1000, so the lot is closed even though this box joins it.
        continuar.param("SITUACAO").setAsString(T + ordemNoLote.media > L.limite ? "F" : "A");
        continuar.param("ID_LOTE_SEPARACAO").setAsFloat(L.chave);
        continuar.execSQL();
        // The box takes the position after the order's last pre-label, and A starts from the lot's
        // automatic samples; P is the lot's weight without the box.
        return {L, ordemNoLote.ultima_sequencia + 1, ordemNoLote.amostras_automaticas, semACaixa};
    }
    db::Query fechar(db::kDataBase,
                     "UPDATE ORNIX_PCP.LOTE_SEPARACAO SET SITUACAO = 'F' "
                     "WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO");
    fechar.param("ID_LOTE_SEPARACAO").setAsFloat(L.chave);
    fechar.execSQL();
    // The next lot number counts the lots of every product on the date, so numbers stay unique per
    // date; the date lock keeps two stations from reading the same maximum.
    db::Query maior(db::kDataBase,
                    "select max(l.sequencia_lote) sequencia_lote "
                    "from ornix_pcp.lote_separacao l where l.data_lote = :data_lote");
    maior.param("data_lote").setValue(ParamType::Date, c.data_producao);
    maior.open();
    const double chave = ProximoValorSequencia("ORNIX_PCP.SQ_LOTE_SEPARACAO");

    auto& q = Q_InsereLoteSeparacao;
    q.close();
    q.param("id_lote_separacao").setAsFloat(chave);
    q.param("codigo_empresa").setAsFloat(c.codigo_empresa);
    q.param("data_lote").setValue(ParamType::Date, c.data_producao);
    q.param("sequencial_produto").setAsFloat(produto);
    q.param("sequencia_lote").setAsFloat(NumeroCampo(maior, "sequencia_lote") + 1);
    // Under order control, the lot's limit is the item's weight to produce instead of the
    // destination's lot limit.
    q.param("peso_limite_lote")
        .setAsFloat(destino.controleOP != 1 ? destino.limite : destino.quantidade_produzir);
    // The new lot starts with this box's weight alone; any earlier weighing is taken from its own
    // lot by EscolherLote.
    q.param("peso_produzido").setAsFloat(c.Peso_Gravar);
    // Planned samples are the first and last boxes when set plus the collection boxes, e.g. 1 + 1
    // + 3 = 5.
    q.param("total_amostras")
        .setAsFloat(destino.amostras.primeira + destino.amostras.ultima +
                    destino.amostras.qtde_caixa_coleta_lote);
    q.param("situacao").setAsString("A");
    q.execSQL();
    // Reading the inserted lot back by its key gives the same TLote shape as L; the box becomes
    // position 1 with no automatic samples yet.
    const TLote novo = AbrirLote(produto, chave, c.data_producao);
    return {novo, 1, 0, novo.produzido};
}

// The box's pre-label: its weight, lot and position, its sample marks and whether it ends the
// lot; written also when the box is refused as a sample (ERROR_0020) or for want of a sample rule
// (ERROR_0018).
void TSeparacaoLote::AlterarPreEtiqueta(TDadosCaixa& c, const TDestino& destino,
                                        const TLugarNoLote& lugar, double Q, double M,
                                        TDateTime agora, double ordem, double produto) {
    using db::ParamType;
    const double preEtiqueta = NumeroPreEtiqueta(c.FNumeroCaixa);
    auto& altera = Q_AlteraPreEtiqueta;
    altera.close();
    altera.param("peso_liquido").setAsFloat(c.Peso_Gravar);
    altera.param("tara").setAsFloat(c.p_tara);
    altera.param("pecas").setAsFloat(static_cast<double>(NumeroPecas(c.FPecas)));
    altera.param("id_lote_separacao").setAsFloat(lugar.lote.chave);
    altera.param("data_criacao").setAsDateTime(agora);
    altera.param("sequencia_etiqueta").setAsFloat(lugar.posicao);
    altera.param("id_tabela_pcp").setAsFloat(ordem);
    // amostra starts as 'N' and becomes 'S' only when a sample rule below takes the box.
    altera.param("amostra").setAsString("N");
    // Reopens the shared Q_PreEtiqueta on the box's own pre-label, with order 0 meaning any, so
    // that its existing automatic sample mark, separation date and user are written back unchanged
    // unless this box is taken as a sample.
    AbrirPreEtiquetas(produto, preEtiqueta, 0, c.data_producao);
    altera.param("amostra_automatica")
        .setValue(ParamType::Float, Campo(Q_PreEtiqueta, "AMOSTRA_AUTOMATICA"));
    altera.param("data_separacao_amostra")
        .setValue(ParamType::DateTime, Campo(Q_PreEtiqueta, "DATA_SEPARACAO_AMOSTRA"));
    altera.param("user_separacao_amostra")
        .setValue(ParamType::Text, Campo(Q_PreEtiqueta, "USER_SEPARACAO_AMOSTRA"));

    const TLote& L = lugar.lote;
    const double P = lugar.P;
    if (destino.coleta == 1) {
        const auto& amostras = destino.amostras;
        // W is the lot weight after one more average box. The last-box sample falls when W hits
        // the lot limit exactly or reaches the item's weight to produce.
        const double W = P + M;
        bool amostra =
            (amostras.primeira == 1 && lugar.posicao == 1) ||
            (amostras.ultima == 1 && (W == L.limite || W >= destino.quantidade_produzir));
        // A box that is neither first nor last, with random sampling off, gets ERROR_0018 and is
        // still written without a sample.
        if (!amostra && amostras.aleatoria != 1)
            c.vERRO = kErro0018;
        else if (!amostra)
            amostra = AmostraEspalhada(amostras, L.limite, lugar.A, P);
        // A sample is marked automatic with the time and the current user and reported as
        // ERROR_0020; the pre-label is still written.
        if (amostra) {
            altera.param("amostra").setAsString("S");
            altera.param("amostra_automatica").setAsFloat(1);
            altera.param("data_separacao_amostra").setAsDateTime(agora);
            altera.param("user_separacao_amostra").setAsString(UsuarioAtual());
            c.vERRO = kErro0020;
        }
    }
    // The pre-label ends the lot once the samples counted before this box equal the planned ones,
    // or once the lot weight plus an average box reaches the item's weight. kSqlBuscaOPAtiva then
    // drops the order.
    const bool ultima = Q == L.total_amostras || P + M >= destino.quantidade_produzir;
    altera.param("ultima_etiqueta_lote").setAsFloat(ultima ? 1 : 0);
    altera.param("id_pre_etiqueta").setAsFloat(preEtiqueta);
    altera.execSQL();
}

// Key 0 selects through the first branch the product's latest lot of the date; any other key
// selects that lot through the second branch.
TLote TSeparacaoLote::AbrirLote(double produto, double chave, const Value& data_producao) {
    Q_LoteSeparacao.close();
    Q_LoteSeparacao.param("sequencial_produto").setAsFloat(produto);
    Q_LoteSeparacao.param("id_lote_separacao").setAsFloat(chave);
    Q_LoteSeparacao.param("data_producao").setValue(db::ParamType::Date, data_producao);
    Q_LoteSeparacao.open();
    return LerLote(Q_LoteSeparacao);
}

// A 0 in the product, pre-label or order filter matches any value; the production date always
// filters, by the lot's date.
void TSeparacaoLote::AbrirPreEtiquetas(double produto, double preEtiqueta, double ordem,
                                       const Value& data_producao) {
    Q_PreEtiqueta.close();
    Q_PreEtiqueta.param("SEQUENCIAL_PRODUTO").setAsFloat(produto);
    Q_PreEtiqueta.param("ID_PRE_ETIQUETA").setAsFloat(preEtiqueta);
    Q_PreEtiqueta.param("ID_TABELA_PCP").setAsFloat(ordem);
    Q_PreEtiqueta.param("DATA_PRODUCAO").setValue(db::ParamType::Date, data_producao);
    Q_PreEtiqueta.open();
}

}  // namespace pa::production
