/*
 * Writes a recorded box and its cycle outcome to the database. MontarNumeroCaixa builds the box
 * number from a sequence, the company's label-number format and, optionally, the line's factory
 * code. InserirLoteEntrada inserts the entry lot from the box state and the order item that
 * Q_DetalhesProduto was opened with. VerificaQuantidadeProduzida concludes that item once its
 * produced quantity reaches the planned one, counted either by the ERP or from the entry lots.
 * InserirProducaoAutomatica logs a cycle's outcome and keeps its key in registroDoTurno_.
 */
#include "production/registro_producao.h"

#include <exception>
#include <stdexcept>

#include "common/number_text.h"
#include "db/errors.h"
#include "db/session.h"
#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "production/dados_item.h"
#include "routines/rotinas_banco.h"

namespace pa::production {

// Constants fill the flags: producao is 1, which the lot sum in VerificaQuantidadeProduzida
// filters on, and estorno, segunda_via and liberado are 0. The database user is recorded as the
// creator, and a peso_padrao_real or id_processo of 0 is stored as null.
const char* const kSqlInsereLoteEntrada = R"(insert into ornix_pcp.lote_entrada
  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,
   especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, estorno,
   segunda_via, reprocessamento, reimpressao, producao, liberado, codigo_almoxarifado,
   tara_embalagem, tara_caixa, data_etiqueta, usuario_criacao, id_idioma, data_impressa, sexo,
   origem, nome_terminal, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote,
   id_linha_producao, codigo_sif, utiliza_processo_producao, peso_recipiente, qtde_vara,
   tara_total_vara, id_ordem_venda, data_abate, peso_padrao_real, id_processo)
values
  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,
   :especie_movimento, :data_validade, :quantidade, :tipo_embalagem, :tara_total, 0,
   0, :reprocessamento, :reimpressao, 1, 0, :codigo_almoxarifado,
   :tara_embalagem, :tara_caixa, :data_etiqueta, user, :id_idioma, :data_impressa, :sexo,
   :origem, :nome_terminal, :id_tabela_pcp, :id_item_tabela_pcp, :id_parametro_lote,
   :id_linha_producao, :codigo_sif, 0, 0, 0,
   0, :id_ordem_venda, :data_abate, decode(:peso_padrao_real, 0.0, null, :peso_padrao_real),
   decode(:id_processo, 0.0, null, :id_processo)))";

// The caller binds the key; the creation time and user come from the database.
const char* const kSqlInsereProducaoAutomatica = R"(insert into ornix_pcp.producao_automatica
  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,
   data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp)
values
  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada,
   :data_producao, sysdate, user, :string_plc, :mensagem_erro, :id_tabela_pcp))";

// Formats the sequence value with the company's picture, or "00000000" when there is none, so 42
// gives "00000042". When imprime_empresa is set, the factory code is appended as three digits: 42
// with factory "7" gives "00000042007". A factory code that does not convert throws
// ConversionError.
std::string NumeroCaixa(double n, const std::string& formato_numero_caixa, bool imprime_empresa,
                        const std::string& codigo_fabrica) {
    const std::string numero =
        FormatFloat(formato_numero_caixa.empty() ? "00000000" : formato_numero_caixa, n);
    if (!imprime_empresa)
        return numero;
    const auto fabrica = TryStrToFloat(codigo_fabrica);
    if (!fabrica)
        throw ConversionError("'" + codigo_fabrica + "' não é um código de fábrica válido");
    return numero + FormatFloat("000", *fabrica);
}

std::string TCicloProducao::MontarNumeroCaixa() {
    const auto& c = caixa;
    std::string fabrica;
    // A failed factory read leaves fabrica empty; the factory code is only used when
    // imprime_empresa is 1.
    try {
        db::Query linha(db::kDataBase,
                        "select lp.codigo_fabrica from ornix_pcp.linha_producao lp "
                        "where lp.id_linha_producao = :id_linha_producao");
        linha.param("id_linha_producao").setAsFloat(c.vLinhaProducao);
        linha.open();
        fabrica = Campo(linha, "codigo_fabrica").asText();
    } catch (const std::exception&) {
        // The factory code stays empty.
    }
    try {
        // The company is taken from the line, and its parametro_numero_etiqueta row supplies the
        // format and the imprime_empresa flag.
        const Value empresa = BuscarCampo("ORNIX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA",
                                          "ID_LINHA_PRODUCAO", Value(c.vLinhaProducao));
        db::Query ajustes(db::kDataBase,
                          "select p.*, e.sif, p.imprime_empresa "
                          "from ornix_pcp.parametro_numero_etiqueta p "
                          "join ornix_fis.empresa e on e.codigo_empresa = p.codigo_empresa "
                          "where p.codigo_empresa = :codigo_empresa");
        ajustes.param("codigo_empresa").setAsFloat(Numero(empresa));
        ajustes.open();
        // The sequence value is taken before formatting, so a formatting failure leaves that
        // number consumed and unused.
        const double n = ProximoValorSequencia("ORNIX_PCP.SQ_NUMERO_CAIXA");
        return NumeroCaixa(n, Campo(ajustes, "formato_numero_caixa").asText(),
                           Numero(Campo(ajustes, "imprime_empresa")) == 1, fabrica);
    } catch (const std::exception&) {
        // Any failure here, including the factory conversion, returns an empty string instead of
        // throwing, so an empty result means no number was built.
        return {};
    }
}

void TCicloProducao::InserirLoteEntrada(const std::string& numeroCaixa) {
    using db::ParamType;
    const auto& c = caixa;
    auto& item = Q_DetalhesProduto;
    // Both dates are required. A missing one throws before any parameter is bound, naming
    // numero_op and the product.
    if (c.data_producao.isNullOrEmpty() || c.data_Validade.isNullOrEmpty())
        throw std::runtime_error("Caixa sem data de produção ou de validade: o item da ordem " +
                                 c.numero_op + " não tem os dados do produto " + c.FCodigoProduto);
    auto& q = Q_InsereLoteEntrada;
    q.close();
    q.param("id_lote_entrada").setAsFloat(c.vIdLoteEntrada);
    q.param("numero_caixa").setAsString(numeroCaixa);
    q.param("data_producao").setAsDateTime(c.data_producao.asDateTime());
    q.param("sequencial_produto").setAsFloat(Numero(Value(c.FSequencialProduto)));
    q.param("peso").setAsFloat(c.Peso_Gravar);
    // tipo_movimento is the movement type held in Q_Parametros' producao field, and codigo_sif
    // comes from its sif field.
    q.param("tipo_movimento").setAsFloat(Numero(Campo(Q_Parametros, "producao")));
    q.param("especie_movimento").setAsString(c.v_especieMovimento);
    q.param("data_validade").setAsDateTime(c.data_Validade.asDateTime());
    q.param("quantidade").setAsFloat(static_cast<double>(NumeroPecas(c.FPecas)));
    q.param("tipo_embalagem").setAsString("1");
    q.param("tara_total").setAsFloat(c.p_tara);
    q.param("reprocessamento").setAsInteger(c.reprocessa ? 1 : 0);
    q.param("reimpressao").setAsInteger(c.reimpressao ? 1 : 0);
    q.param("codigo_almoxarifado").setAsFloat(c.codigo_almoxarifado);
    q.param("tara_embalagem").setAsFloat(c.tara_embalagem);
    q.param("tara_caixa").setAsFloat(c.peso_embalagem_externa);
    // data_etiqueta is the server clock at insert time, kept separate from data_impressa.
    q.param("data_etiqueta").setAsDateTime(DataHoraServidor());
    q.param("id_idioma").setAsFloat(c.idioma_padrao);
    q.param("data_impressa").setValue(ParamType::DateTime, c.data_impressa);
    q.param("sexo").setAsString(c.sexo);
    q.param("origem").setAsString(c.Origem);
    q.param("nome_terminal").setAsString(selecao.nome_estacao);
    // The order and item come from Q_DetalhesProduto's bound parameters, not its row. They are
    // therefore whatever CarregarDadosItem or BuscarOrdemPrioritaria opened it with, and the order
    // is 0 when none was found.
    q.param("id_tabela_pcp").setAsFloat(item.param("ORDEM_PRODUCAO").value().asDouble());
    q.param("id_item_tabela_pcp")
        .setValue(ParamType::Float, item.param("ID_ITEM_TABELA_PCP").value());
    q.param("id_parametro_lote").setAsFloat(c.parametro_lote);
    q.param("id_linha_producao").setAsFloat(c.vLinhaProducao);
    q.param("codigo_sif").setValue(ParamType::Float, Campo(Q_Parametros, "sif"));
    q.param("id_ordem_venda").setValue(ParamType::Float, Campo(item, "id_ordem_venda"));
    q.param("data_abate").setValue(ParamType::Date, c.data_abate);
    q.param("peso_padrao_real").setAsFloat(c.vPesoPadraoReal);
    q.param("id_processo").setAsFloat(c.vIdProcesso);
    q.execSQL();
}

namespace {

// Whether the ERP keeps each item's quantidade_produzida itself in the transaction of every
// entry lot (erp/README.md): asked once per connection; an ERP without the routine does not.
bool ErpMantemQuantidadeProduzida() {
    // offers runs the lambda once per connection and keeps its answer, so the check costs one
    // query per connection.
    return db::Session::instance()
        .connection(db::kDataBase)
        ->offers("ornix_pcp.pkg_item_tabela_pcp.mantem_quantidade_produzida", [] {
            db::Query q(db::kDataBase,
                        "select ornix_pcp.pkg_item_tabela_pcp.mantem_quantidade_produzida "
                        "mantem from dual");
            // An unavailable database is rethrown, so a lost connection is not taken as an ERP
            // without the routine; any other database error is.
            try {
                q.open();
            } catch (const db::UnavailableError&) {
                throw;
            } catch (const db::DatabaseError&) {
                return false;  // no such routine
            }
            // Only a row whose value is 1 counts as the ERP keeping the figure.
            return !q.isEmpty() && Numero(q.field(0).value()) == 1;
        });
}

}  // namespace

// The item's figure when the ERP keeps it (its cost the same however many boxes the item
// holds), else the sum over the item's entry lots.
void TCicloProducao::VerificaQuantidadeProduzida() {
    const auto& c = caixa;
    const auto& item = Q_DetalhesProduto;
    const bool mantida = ErpMantemQuantidadeProduzida();
    // quantidade_produzida has three measures: the ERP's own figure, the number of entry lots for
    // unit items ("U"), or their summed weight otherwise.
    const bool unidades = Campo(item, "tipo_unidade_medida").asText() == "U";
    db::Query produzido(db::kDataBase);
    produzido.setFailureUndoes(db::FailureUndoes::Transaction);
    produzido.addLine("select p.codigo_produto, nvl(i.quantidade_produzir,0) quantidade_produzir,");
    produzido.addLine(mantida    ? "       nvl(i.quantidade_produzida,0) quantidade_produzida"
                      : unidades ? "       count(le.id_lote_entrada) quantidade_produzida"
                                 : "       nvl(sum(le.peso),0) quantidade_produzida");
    produzido.addLine("  from ornix_pcp.item_tabela_pcp i");
    produzido.addLine("  join ornix_ven.produto p on p.sequencial_produto = i.sequencial_produto");
    // The lot join and the group by serve only the two counted measures. It is a left join, so an
    // item with no lots still returns one row with 0.
    if (!mantida) {
        produzido.addLine("  left join ornix_pcp.lote_entrada le");
        produzido.addLine("         on le.id_item_tabela_pcp = i.id_item_tabela_pcp");
        produzido.addLine("        and le.producao = 1");
    }
    produzido.addLine(" where i.id_item_tabela_pcp = :id_item_tabela_pcp");
    produzido.addLine("   and p.codigo_produto = :codigo_produto");
    if (!mantida)
        produzido.addLine(" group by p.codigo_produto, i.quantidade_produzir");
    produzido.param("id_item_tabela_pcp")
        .setValue(db::ParamType::Float, Campo(item, "id_item_tabela_pcp"));
    produzido.param("codigo_produto").setAsString(c.FCodigoProduto);
    produzido.open();
    // The item is concluded once produced reaches planned: planned 100 with lots weighing 100.0
    // concludes, while 99.5 returns. An empty result returns. A null planned quantity reads as 0,
    // so such an item is concluded at its first check.
    if (produzido.isEmpty() || Numero(Campo(produzido, "quantidade_produzir")) >
                                   Numero(Campo(produzido, "quantidade_produzida")))
        return;

    db::Query concluir(db::kDataBase);
    concluir.setFailureUndoes(db::FailureUndoes::Transaction);
    concluir.addLine("update /*PRG# 4902*/ ornix_pcp.item_tabela_pcp");
    concluir.addLine("set situacao = 'C'");
    concluir.addLine("where id_item_tabela_pcp = :id_item_tabela_pcp");
    // The update also matches sequencial_produto, so it changes nothing when Q_DetalhesProduto's
    // product differs from the item's.
    concluir.addLine("and sequencial_produto = :sequencial_produto");
    concluir.param("id_item_tabela_pcp")
        .setValue(db::ParamType::Float, Campo(item, "id_item_tabela_pcp"));
    concluir.param("sequencial_produto")
        .setValue(db::ParamType::Float, Campo(item, "sequencial_produto"));
    concluir.execSQL();
}

// Takes the next key from its own sequence, binds the record into q and inserts it. The key is
// returned for the caller to keep.
double InserirProducaoAutomatica(db::Query& q, const TRegistroProducao& r,
                                 const std::string& string_plc) {
    using db::ParamType;
    db::Query seq(db::kDataBase,
                  "select ornix_pcp.sq_producao_automatica.nextval id_producao_automatica "
                  "from dual");
    seq.setFailureUndoes(
        db::FailureUndoes::Transaction);  // as the insert's own: a failed record ends the turn
    seq.open();
    const double chave = seq.fieldByName("id_producao_automatica").asFloat();

    // q is closed before rebinding because the same statement object is reused for every record.
    q.close();
    q.param("id_producao_automatica").setAsFloat(chave);
    q.param("id_linha_producao").setValue(ParamType::Float, r.id_linha_producao);
    q.param("id_pre_etiqueta").setValue(ParamType::Float, r.id_pre_etiqueta);
    q.param("id_lote_entrada").setValue(ParamType::Float, r.id_lote_entrada);
    q.param("data_producao").setValue(ParamType::DateTime, r.data_producao);
    q.param("string_plc").setAsString(string_plc);
    q.param("mensagem_erro").setAsString(r.mensagem_erro);
    q.param("id_tabela_pcp").setValue(ParamType::Float, r.id_tabela_pcp);
    q.execSQL();
    return chave;
}

double TCicloProducao::InserirProducaoAutomatica(const TRegistroProducao& r) {
    // The key becomes registroDoTurno_, and caixa.FRetorno is logged as string_plc.
    registroDoTurno_ =
        production::InserirProducaoAutomatica(Q_InsereProducao_Automatica, r, caixa.FRetorno);
    return registroDoTurno_;
}

}  // namespace pa::production
