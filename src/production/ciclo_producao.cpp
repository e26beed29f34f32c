#include "production/ciclo_producao.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "db/errors.h"
#include "db/transaction.h"
#include "production/campos.h"
#include "production/campos_registro.h"
#include "production/consultas_janela.h"
#include "production/dados_item.h"
#include "production/mensagens_erro.h"
#include "production/ordem_producao.h"
#include "production/registro_producao.h"
#include "production/tara.h"
#include "routines/rotinas_banco.h"

namespace pa::production {

namespace {

// Longest message the production record holds.
constexpr size_t kTamanhoMensagem = 4000;

// Pauses between attempts to reach the database: the first, doubled after each failed attempt up
// to the longest. An attempt on a server that is down costs one refused connection, so a box
// waiting through an outage is taken at most the longest pause after the server accepts
// connections again.
constexpr std::chrono::milliseconds kPrimeiraEspera{250};
constexpr std::chrono::milliseconds kMaiorEspera{2000};

TEtapaEtiqueta& SemEtiqueta() {
    static TEtapaEtiqueta nenhuma;
    return nenhuma;
}

TEtapaSeparacaoLote& SemSeparacaoLote() {
    static TEtapaSeparacaoLote nenhuma;
    return nenhuma;
}

std::string SemBrancos(const std::string& s) {
    return std::string(TrimChars(s, " "));
}

// Origin code of a line's process type; another type keeps the previous origin.
void DefinirOrigem(const std::string& tipoProcesso, std::string& Origem) {
    static const std::pair<const char*, const char*> kOrigens[] = {
        {"D", "P"}, {"E", "E"}, {"M", "M"}, {"I", "I"}, {"T", "T"}};
    for (const auto& [tipo, origem] : kOrigens)
        if (tipoProcesso == tipo)
            Origem = origem;
}

}  // namespace

double Numero(const Value& v) {
    if (v.kind() == Value::Kind::Text && SemBrancos(v.asText()).empty())
        return 0;
    return v.asDouble();
}

double NumeroPreEtiqueta(const std::string& FNumeroCaixa) {
    return TryStrToFloat(FNumeroCaixa).value_or(0);
}

TCicloProducao::TCicloProducao(TAmbienteCiclo& ambiente, TSelecaoEstacao selecao)
    : TCicloProducao(ambiente, std::move(selecao), SemEtiqueta(), SemSeparacaoLote()) {}

TCicloProducao::TCicloProducao(TAmbienteCiclo& ambiente, TSelecaoEstacao selecao,
                               TEtapaEtiqueta& etiqueta, TEtapaSeparacaoLote& separacao)
    : selecao(std::move(selecao)),
      Q_LinhaProducao(db::kDataBase, kSqlLinhaProducao),
      Q_Parametros(db::kDataBase, kSqlParametros),
      Q_OrdemProducaoDefault(db::kDataBase, kSqlOrdemProducaoDefault),
      Q_Prioridade_OP(db::kDataBase, kSqlPrioridadeOP),
      Q_OrdemProducao(db::kDataBase, kSqlOrdemProducao),
      Q_DetalhesProduto(db::kDataBase, kSqlDetalhesProduto),
      Q_ValidarEtiqueta(db::kDataBase, kSqlValidarEtiqueta),
      Q_Tara(db::kDataBase, kSqlTara),
      Q_InsereLoteEntrada(db::kDataBase, kSqlInsereLoteEntrada),
      Q_InsereProducao_Automatica(db::kDataBase, kSqlInsereProducaoAutomatica),
      ambiente_(ambiente),
      etiqueta_(etiqueta),
      separacao_(separacao) {
    // A failure of one of the box's own statements leaves the turn, and its transaction is rolled
    // back (Turno, Execute): none of them needs to be undone alone.
    for (db::Query* q : {&Q_LinhaProducao, &Q_Parametros, &Q_OrdemProducaoDefault, &Q_Prioridade_OP,
                         &Q_OrdemProducao, &Q_DetalhesProduto, &Q_ValidarEtiqueta, &Q_Tara,
                         &Q_InsereLoteEntrada, &Q_InsereProducao_Automatica})
        q->setFailureUndoes(db::FailureUndoes::Transaction);
    // Until a box names its line, the line is the one the station runs: a box that fails before
    // (an all-zero or unknown pre-label) reads its error label's layout from that line's row.
    if (this->selecao.id_linha_producao > 0) {
        Q_LinhaProducao.param("id_linha_producao")
            .setAsInteger(static_cast<int64_t>(this->selecao.id_linha_producao));
        Q_LinhaProducao.open();
    }
}

void TCicloProducao::LimparDadosCaixa() {
    ambiente_.LimparRetornosPerifericos();
    caixa.Limpar();
}

void TCicloProducao::Execute() {
    ambiente_.Monitoragem("Inicio do Execute ");
    ambiente_.Aguardando();
    while (!ambiente_.Terminado()) {
        try {
            // A serial station's link checks the pre-label before it weighs: when that look-up
            // meets an outage, the box is read again once the database is back.
            const bool lida = ComBanco(
                [this] {
                    LimparDadosCaixa();
                    caixa.FRetorno = ambiente_.LeituraEsteira(caixa);
                },
                [] {});
            const auto inicio = std::chrono::steady_clock::now();
            const TDadosCaixa caixaLida = caixa;
            recusa_.clear();
            if (!lida || !ComBanco([this] { Turno(); }, [&] { caixa = caixaLida; }))
                return;
            if (!caixaLida.FRetorno.empty() || !caixaLida.vERRO.empty())
                ambiente_.CaixaConcluida(caixa,
                                         caixa.vERRO.empty() ? kMensagemLoteGerado : caixa.vERRO,
                                         std::chrono::steady_clock::now() - inicio);
        } catch (const std::exception& e) {
            ambiente_.SinalizarFalhaCiclo();
            RegistrarFalha(e.what());
            ambiente_.ExecutaBotaoAtualizar();
            return;
        }
    }
}

bool TCicloProducao::ComBanco(const std::function<void()>& trabalho,
                              const std::function<void()>& antesDeRepetir) {
    auto espera = kPrimeiraEspera;
    bool indisponivel = false;
    for (;;) {
        try {
            if (indisponivel)
                db::Session::instance().reconnect(db::kDataBase);
            trabalho();
            if (indisponivel)
                ambiente_.BancoRestabelecido();
            return true;
        } catch (const db::UnavailableError& e) {
            if (!indisponivel)
                ambiente_.BancoIndisponivel(e.what(),
                                            dynamic_cast<const db::DiskFullError*>(&e) != nullptr);
            indisponivel = true;
        }
        antesDeRepetir();
        if (!ambiente_.AguardarNovaTentativa(espera))
            return false;
        espera = std::min(espera * 2, kMaiorEspera);
    }
}

void TCicloProducao::Turno() {
    if (caixa.FRetorno.empty() && caixa.vERRO.empty())
        return;
    if (const auto duvida = std::exchange(emDuvida_, std::nullopt)) {
        // The last attempt's COMMIT reached the server before the connection went: the box is
        // recorded, and it ends as that attempt did (its replies, its refresh), not again as a
        // box already used.
        db::Query gravado(db::kDataBase,
                          "select id_producao_automatica from ornix_pcp.producao_automatica "
                          "where id_producao_automatica = :id_producao_automatica");
        gravado.param("id_producao_automatica").setAsFloat(duvida->registro);
        gravado.open();
        if (!gravado.isEmpty()) {
            caixa = duvida->caixa;
            for (const auto& saida : saidas_)
                saida();
            return;
        }
    }
    saidas_.clear();
    registroDoTurno_ = 0;
    try {
        db::Transaction transacao;
        if (!caixa.FRetorno.empty() && recusa_.empty()) {
            ProcessarCaixa();
        } else if (!caixa.FRetorno.empty()) {
            LerCaixa();
            caixa.vERRO = recusa_;
        }
        if (!caixa.vERRO.empty())
            CaminhoErro();
        try {
            transacao.commit();
        } catch (const db::UnavailableError&) {
            if (registroDoTurno_ != 0)
                emDuvida_ = TurnoEmDuvida{registroDoTurno_, caixa};
            throw;
        }
    } catch (const db::DiskFullError& e) {
        RecusarSemEspaco(e.what());
        throw;
    }
    for (const auto& saida : saidas_)
        saida();
}

void TCicloProducao::RecusarSemEspaco(const std::string& motivo) {
    if (!recusa_.empty())
        return;
    recusa_ = std::string(Utf8Prefix(std::string(kErro9999) + ": " + motivo, kTamanhoMensagem));
    if (selecao.vEsteira == FornecedorEsteira::Torfresma)
        ambiente_.ResponderControlador(kPrefixoRespostaErro + recusa_);
}

// A box refused for want of space has had its reply.
void TCicloProducao::Responder(const std::string& texto) {
    if (selecao.vEsteira == FornecedorEsteira::Torfresma && recusa_.empty())
        saidas_.push_back([this, texto] { ambiente_.ResponderControlador(texto); });
}

void TCicloProducao::Concluir() {
    saidas_.push_back([this] {
        ambiente_.Aguardando();
        ambiente_.ExecutaBotaoAtualizar();
    });
}

// Sincronizar tells the window, and an Asuan controller, that a box is being processed: only a
// record the link gave without an error is one.
void TCicloProducao::ProcessarCaixa() {
    if (caixa.vERRO.empty())
        ambiente_.Sincronizar();
    LerCaixa();
    if (caixa.vERRO.empty())
        CarregarDadosItem(caixa.FCodigoProduto);
    if (caixa.vERRO.empty())
        DefinirAlmoxarifado();
    if (caixa.vERRO.empty())
        VerificarLimitesPecas();
    if (caixa.vERRO.empty())
        VerificarPeso();
    if (caixa.vERRO.empty())
        VerificarRastreabilidadePecas();
    if (caixa.vERRO.empty())
        separacao_.SepararLote(*this);
    if (caixa.vERRO.empty())
        RegistrarCaixa();
}

void TCicloProducao::LerCaixa() {
    auto& c = caixa;
    if (!c.vERRO.empty())
        return;
    LerIdentificacao(c);
    if (c.vERRO.empty())
        VerificarPreEtiqueta();
    LerPesoPecas(c, selecao.vEsteira == FornecedorEsteira::Asuan);

    if (c.vERRO.empty()) {
        c.Operacao = Campo(Q_LinhaProducao, "Tipo_Processo").asText();
        c.v_origem = c.Operacao;
        DefinirOrigem(c.Operacao, c.Origem);
        c.producao = c.reprocessa = c.reimpressao = false;
        if (c.utiliza_rendimento.isNullOrEmpty()) {
            const Value v = BuscarConfiguracao("utiliza_rendimento");
            c.utiliza_rendimento = v.isNullOrEmpty() ? Value(0) : v;
        }
    }
}

void TCicloProducao::VerificarPreEtiqueta() {
    auto& c = caixa;
    const double preEtiqueta = NumeroPreEtiqueta(c.FNumeroCaixa);

    // The pre-label is this turn's until its transaction ends: another station given the same box
    // at the same time waits here, then finds it recorded. Without the lock both read "not yet
    // recorded" and both recorded it.
    db::Query trava(db::kDataBase,
                    "select id_pre_etiqueta from ornix_pcp.pre_etiqueta "
                    "where id_pre_etiqueta = :id_pre_etiqueta for update");
    trava.param("id_pre_etiqueta").setAsFloat(preEtiqueta);
    trava.open();

    db::Query gerada(db::kDataBase,
                     "select id_lote_entrada from ornix_pcp.producao_automatica "
                     "where id_pre_etiqueta = :id_pre_etiqueta and id_lote_entrada is not null");
    gerada.setFailureUndoes(db::FailureUndoes::Transaction);
    gerada.param("id_pre_etiqueta").setAsFloat(preEtiqueta);
    gerada.open();
    if (!gerada.isEmpty()) {
        c.vERRO = kErro0005;
        return;
    }

    db::Query pre(db::kDataBase,
                  "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, "
                  "pe.data_coleta_amostra, l.codigo_empresa "
                  "from ornix_pcp.pre_Etiqueta pe "
                  "join ornix_pcp.linha_producao l on l.id_linha_producao = pe.id_linha_producao "
                  "where pe.id_pre_etiqueta = :id_pre_etiqueta");
    pre.setFailureUndoes(db::FailureUndoes::Transaction);
    pre.param("id_pre_etiqueta").setAsFloat(preEtiqueta);
    pre.open();
    if (pre.isEmpty()) {
        c.vERRO = kErro0004;
    } else {
        c.vLinhaProducao = static_cast<int32_t>(pre.fieldByName("id_linha_producao").asInteger());
        c.codigo_empresa = pre.fieldByName("codigo_empresa").asFloat();
    }
    if (c.vERRO.empty()) {
        Q_LinhaProducao.close();
        Q_LinhaProducao.param("id_linha_producao").setAsInteger(c.vLinhaProducao);
        Q_LinhaProducao.open();
        if (Q_LinhaProducao.isEmpty())
            c.vERRO = kErro0014;
        else
            c.vImprimiEtiquetaErro =
                static_cast<int32_t>(Numero(Campo(Q_LinhaProducao, "imprime_etiqueta_erro")));
    }
    if (!pre.isEmpty() && Campo(pre, "amostra").asText() == "S" &&
        Campo(pre, "data_coleta_amostra").isNullOrEmpty())
        c.vERRO = kErro0018;
}

void TCicloProducao::DefinirAlmoxarifado() {
    auto& c = caixa;
    const Value linha = Campo(Q_LinhaProducao, "codigo_almoxarifado_producao");
    if (selecao.codigo_almoxarifado_processo > 0)
        c.codigo_almoxarifado = selecao.codigo_almoxarifado_processo;
    else if (!linha.isNullOrEmpty())
        c.codigo_almoxarifado = Numero(linha);
    else
        c.codigo_almoxarifado = Numero(Campo(Q_OrdemProducao, "codigo_almoxarifado"));
}

void TCicloProducao::ReabrirParametros() {
    Q_Parametros.close();
    Q_Parametros.param("codigo_empresa").setAsFloat(selecao.codigo_empresa);
    Q_Parametros.open();
}

void TCicloProducao::RegistrarCaixa() {
    auto& c = caixa;
    {
        db::Query seq(db::kDataBase,
                      "select ornix_pcp.sq_lote_entrada.nextval id_lote_entrada from dual");
        seq.setFailureUndoes(db::FailureUndoes::Transaction);
        seq.open();
        c.vIdLoteEntrada = seq.fieldByName("id_lote_entrada").asFloat();
    }
    if (!Q_Parametros.active())
        ReabrirParametros();
    c.v_especieMovimento = BuscarCampo("ORNIX_MAT.TIPO_MOVIMENTACAO", "CODIGO_ESPECIE",
                                       "CODIGO_TIPO_MOVIMENTACAO", Campo(Q_Parametros, "producao"))
                               .asText();
    const std::string numeroCaixa = MontarNumeroCaixa();
    InserirLoteEntrada(numeroCaixa);
    if (selecao.vEsteira != FornecedorEsteira::Asuan)
        VerificaQuantidadeProduzida();

    TRegistroProducao registro;
    registro.id_linha_producao = Value(static_cast<double>(c.vLinhaProducao));
    registro.id_pre_etiqueta = Value(NumeroPreEtiqueta(c.FNumeroCaixa));
    registro.id_lote_entrada = Value(c.vIdLoteEntrada);
    registro.data_producao = c.data_producao;
    registro.id_tabela_pcp = Value(TryStrToFloat(c.numero_op).value_or(0));
    registro.mensagem_erro = kMensagemLoteGerado;
    InserirProducaoAutomatica(registro);

    EntregarEtiquetaCaixa(numeroCaixa);

    Responder(kRespostaOk);
    Concluir();
}

void TCicloProducao::CaminhoErro() {
    auto& c = caixa;
    TRegistroProducao registro;
    registro.id_linha_producao = NuloSeZero(c.vLinhaProducao);
    registro.id_tabela_pcp =
        c.numero_op.empty() ? Value::null() : Value(TryStrToFloat(c.numero_op).value_or(0));
    if (!c.FNumeroCaixa.empty() && c.vERRO != kErro0004)
        registro.id_pre_etiqueta = Value(NumeroPreEtiqueta(c.FNumeroCaixa));
    registro.id_lote_entrada = c.vIdLoteEntrada > 0 ? Value(c.vIdLoteEntrada) : Value::null();
    registro.data_producao = c.data_producao;
    registro.mensagem_erro = c.vERRO;
    const double chave = InserirProducaoAutomatica(registro);

    if (c.vImprimiEtiquetaErro == 1)
        etiqueta_.ImpressaoErro(DadosEtiquetaErro(), 1, c.idioma_padrao, FloatToStr(chave));
    Responder(kPrefixoRespostaErro + c.vERRO);
    Concluir();
}

// The failure record names what happened: the box's message when a check had failed, else the
// failure itself. It carries this box's order (Null without one), never a previous box's, and
// no entry lot: the turn was rolled back, so none exists, and the box may come back.
void TCicloProducao::RegistrarFalha(const std::string& causa) {
    auto& c = caixa;
    TRegistroProducao registro;
    registro.id_linha_producao = Value(static_cast<double>(c.vLinhaProducao));
    if (const auto numero = TryStrToFloat(c.FNumeroCaixa))
        registro.id_pre_etiqueta = Value(*numero);
    registro.id_lote_entrada = Value::null();
    registro.data_producao = c.data_producao;
    registro.id_tabela_pcp =
        c.numero_op.empty() ? Value::null() : Value(TryStrToFloat(c.numero_op).value_or(0));
    registro.mensagem_erro =
        std::string(Utf8Prefix(c.vERRO.empty() ? causa : c.vERRO, kTamanhoMensagem));
    db::Transaction transacao;
    InserirProducaoAutomatica(registro);
    transacao.commit();
}

}  // namespace pa::production
