/*
 * Prints one label through an export layout. Imprimir creates the label file first. Montar then
 * opens the data query with the run's parameters bound, reads the layout's fields in record and
 * field order, and opens a label statement that selects one item per field over the data query.
 * The rows become either file lines in the printer's 8-bit code page, which Enviar sends
 * afterwards, or, when any field is Unicode, one text sent straight to the port. A failure undoes
 * the box through DesfazerEtiqueta, whose desfeita_ flag stops the later send and its own undo
 * from running, and the file is removed whenever Imprimir returns.
 */
#include "labels/impressao_exportacao.h"

#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "labels/canais_arquivo.h"
#include "labels/codigo_gs1.h"
#include "labels/gera_etiqueta.h"
#include "labels/parametros_etiqueta.h"
#include "labels/parametros_oferecidos.h"
#include "labels/registro_abate.h"
#include "labels/sql_literal.h"
#include "labels/texto_zpl.h"
#include "routines/rotinas_banco.h"
#include "weighing/rotinas.h"

namespace pa::labels {

using db::Query;

namespace {

// An item of the label statement's select list: a constant of the layout, or a value of its data
// query (text from outside the layout for the label's ZPL).
struct ItemLinha {
    // The text that InstrucaoLayout places in the statement's select list for this field.
    std::string sql;
    // True for V and U fields. It becomes this column's entry in Instrucao::externos, which
    // TextoArquivo and TextoDireto hand to ComporZpl with the column's value.
    bool externo;
};

// One field of the layout as an item of the label statement's select list. True for a Unicode
// field, whose label goes straight to the port.
bool MontarCampoLayout(const Query& campo, const Query& dados, std::vector<ItemLinha>& itens) {
    // TAMANHO may be null and then counts as 0. FIXO and ELIMINA_ESPACO_VAZIO are on only when
    // their value is exactly 1.
    CampoLayout c;
    c.tipo = campo.fieldByName("TIPO").asString();
    c.conteudo = campo.fieldByName("CONTEUDO").asString();
    c.formato = campo.fieldByName("FORMATO").asString();
    c.tamanho = campo.fieldByName("TAMANHO").isNull() ? 0 : campo.fieldByName("TAMANHO").asFloat();
    c.fixo = campo.fieldByName("FIXO").asFloat() == 1;
    c.apara = campo.fieldByName("ELIMINA_ESPACO_VAZIO").asFloat() == 1;
    c.ordemRegistro = campo.fieldByName("ORDEM_REGISTRO").asString();
    ColunaDados coluna;
    if (c.tipo == "V" || c.tipo == "U") {
        // The column as the data query names it: an alias written without quotes comes back in
        // the backend's own letter case (upper on Oracle, lower on PostgreSQL).
        const db::Field origem = dados.fieldByName(c.conteudo);
        // Name and type come from the opened data query's result, so the data query must be open
        // before any field is built.
        coluna = {origem.name(), origem.type()};
    }
    // A field for which ItemLayout gives nothing adds no item and no externos entry. It still
    // counts as Unicode through the return value below.
    if (const std::optional<std::string> item = ItemLayout(c, coluna))
        itens.push_back({*item, c.tipo == "V" || c.tipo == "U"});
    return c.tipo == "U";
}

}  // namespace

// Only the reference to etiqueta is kept; the name and both callbacks are moved in.
TImpressaoExportacao::TImpressaoExportacao(const TEtiqueta& etiqueta,
                                           int quantidadeEtiquetasInternas,
                                           std::string dataBaseName, AvisoOperador avisar,
                                           DesfazerCaixa desfazer)
    : etiqueta_(etiqueta),
      quantidadeEtiquetasInternas_(quantidadeEtiquetasInternas),
      dataBaseName_(std::move(dataBaseName)),
      avisar_(std::move(avisar)),
      desfazer_(std::move(desfazer)) {}

// Creates the folder and any missing parents under the weighing temporary folder on each call. A
// folder that already exists is left as it is, and a failure throws std::filesystem::error, which
// Imprimir's catch reports.
std::string TImpressaoExportacao::PastaEtiquetas() {
    const std::string pasta = weighing::PastaTemporaria() + "ORNIX/";
    std::filesystem::create_directories(pasta);
    return pasta;
}

std::string CriarArquivoEtiqueta(const std::string& pasta, const std::string& numeroCaixa) {
    // The box's own name; while another run holds it (another line of this PC, a reprint of the
    // box), the name with the time and the first number that no file of the folder has. O_EXCL
    // chooses and creates in one step, so however many runs share the folder none waits and no
    // two share a file.
    const std::string base = pasta + "etiqueta_" + numeroCaixa;
    // The time stamp is taken once, so every numbered retry shares it: for box 123 the tries are
    // etiqueta_123, then etiqueta_123<stamp>_1, etiqueta_123<stamp>_2 and so on.
    const std::string comHora = base + FormatDateTime("ddmmyy_hh_nn_ss", Now()) + "_";
    std::string nome = base;
    for (unsigned long numero = 1;; ++numero) {
        const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return nome;
        }
        // Only "already exists" leads to another name. Any other failure of open stops at once
        // with the file name and the system's error text.
        if (errno != EEXIST)
            throw std::runtime_error("Problemas ao criar o arquivo de impressão \"" + nome +
                                     "\": " + std::strerror(errno));
        nome = comHora + std::to_string(numero);
    }
}

// Binds only the offered parameters that are flagged for export layouts and that the data query's
// text declares. Each value is converted to the parameter's declared type, and a null or empty
// value is passed through unconverted.
void TImpressaoExportacao::VincularParametros(Query& dados) const {
    const std::set<std::string> declarados = ParametrosDeclarados(dados.sql());
    for (const auto& p : ParametrosOferecidos(etiqueta_, quantidadeEtiquetasInternas_)) {
        if (!p.exportacao || !declarados.count(p.nome))
            continue;
        const Value v = p.valor();
        db::Param& param = dados.param(p.nome);
        switch (p.tipo) {
            case TFieldType::ftString:
                param.setValue(db::ParamType::Text, v.isNullOrEmpty() ? v : Value(v.asText()));
                break;
            case TFieldType::ftInteger:
                param.setValue(db::ParamType::Integer, v.isNullOrEmpty() ? v : Value(v.asInt()));
                break;
            case TFieldType::ftFloat:
                param.setValue(db::ParamType::Float, v.isNullOrEmpty() ? v : Value(v.asDouble()));
                break;
            case TFieldType::ftDateTime:
                param.setValue(db::ParamType::DateTime,
                               v.isNullOrEmpty() ? v : Value::dateTime(v.asDateTime()));
                break;
        }
    }
}

// The order matters: the data query is bound and opened first because MontarCampoLayout reads its
// result's column names and types. The label statement is opened last. Both queries are owned by
// the returned Instrucao, so they stay open for the text builders and for the empty-result
// message, which reads the data query's parameters.
TImpressaoExportacao::Instrucao TImpressaoExportacao::Montar(double chave,
                                                             const std::string& sqlDados) const {
    Instrucao instrucao;
    instrucao.dados = std::make_unique<Query>(dataBaseName_, sqlDados);
    Query& dados = *instrucao.dados;
    VincularParametros(dados);
    dados.open();

    Query campos(dataBaseName_,
                 "SELECT l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, "
                 "l.NOME, l.TIPO, l.CONTEUDO, l.FORMATO, l.TAMANHO, "
                 "l.ELIMINA_ESPACO_VAZIO, r.ordem ORDEM_REGISTRO, r.FIXO "
                 "FROM ORNIX_VEN.LAYOUT_EXP_CAMPO l "
                 "JOIN ornix_ven.layout_exp_registro r "
                 "ON r.id_layout_exp_registro = l.id_layout_exp_registro "
                 "WHERE r.id_layout_exp = :id_layout_exp ORDER BY r.ordem, l.ordem");
    // The layout key is bound as a float, the same way ImprimirEtiqueta looks the layout up.
    campos.param("id_layout_exp").setAsFloat(chave);
    campos.open();
    std::vector<ItemLinha> itens;
    // A single Unicode field switches the whole label to the direct path.
    for (campos.first(); !campos.eof(); campos.next())
        if (MontarCampoLayout(campos, dados, itens))
            instrucao.direta = true;

    // The data query's own text, as a derived table (which PostgreSQL must name).
    std::vector<std::string> selecao;
    for (const ItemLinha& item : itens) {
        selecao.push_back(item.sql);
        instrucao.externos.push_back(item.externo);
    }
    // With no items the statement still has one column, and this entry keeps externos.at(0) in
    // range for the text builders.
    if (itens.empty())
        instrucao.externos = {false};
    const std::string sql = InstrucaoLayout(selecao, sqlDados);
    instrucao.linhas = std::make_unique<Query>(dataBaseName_, sql);
    // The label statement wraps the data query's text, so it declares the same parameters and
    // receives the same types and values.
    for (const auto& nome : dados.paramNames()) {
        const db::Param& origem = dados.param(nome);
        instrucao.linhas->param(nome).setValue(origem.type(), origem.value());
    }
    instrucao.linhas->open();
    return instrucao;
}

// The rows become lines: each row closes one line per run of adjacent columns sharing a key, and
// each line is trimmed by AparaTrechos and ends in CR LF.
std::string TImpressaoExportacao::TextoArquivo(const Instrucao& instrucao) {
    Query& linhas = *instrucao.linhas;
    std::vector<TrechoZpl> texto;
    auto fecharLinha = [&texto](std::vector<TrechoZpl>& linha) {
        AparaTrechos(linha);
        texto.insert(texto.end(), linha.begin(), linha.end());
        texto.push_back({"\r\n", false});
        linha.clear();
    };
    const size_t colunas = linhas.fields().size();
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        // A record's columns share the prefix of their names before "_": one line per record.
        std::vector<TrechoZpl> linha;
        std::string chaveLinha;
        for (size_t c = 0; c < colunas; ++c) {
            const db::Field f = linhas.field(c);
            // Takes the part of the name before the first "_", or the whole name when there is
            // none. For columns X1, X1 and X2, the two X1 values form one line and X2 starts the
            // next.
            const std::string chaveColuna = f.name().substr(0, f.name().find('_'));
            if (c > 0 && chaveColuna != chaveLinha)
                fecharLinha(linha);
            chaveLinha = chaveColuna;
            linha.push_back({f.asString(), instrucao.externos.at(c)});
        }
        // The row's last line is closed here, so a one-column row still gives one line.
        fecharLinha(linha);
    }
    return ComporZpl(texto);
}

// All rows and columns are joined with no separators or line ends.
std::string TImpressaoExportacao::TextoDireto(const Instrucao& instrucao) {
    Query& linhas = *instrucao.linhas;
    std::vector<TrechoZpl> texto;
    const size_t colunas = linhas.fields().size();
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        for (size_t c = 0; c < colunas; ++c) {
            const db::Field f = linhas.field(c);
            // The column name is matched in any letter case. Its value is read as hex-encoded
            // UTF-16, decoded, converted to UTF-8 through QString and marked as outside text.
            if (UpperCase(f.name()).find("UNICODE") != std::string::npos) {
                const std::u16string u = DecodificarHexUnicode(f.asString());
                texto.push_back({QString::fromUtf16(u.data(), u.size()).toStdString(), true});
            } else {
                texto.push_back({f.asString(), instrucao.externos.at(c)});
            }
        }
    }
    return ComporZpl(texto);
}

// The spool path succeeds only on a 0 return. The port path returns its own success flag.
bool TImpressaoExportacao::Enviar(const std::string& arquivo) const {
    return etiqueta_.usaSpoolImpressora
               ? EnviarArquivoSpool(arquivo, "", avisar_) == 0
               : EnviarArquivoPorta(arquivo, etiqueta_.portaImpressora, avisar_);
}

// desfeita_ is reset so that an undo from an earlier label does not suppress this one's send.
bool TImpressaoExportacao::Imprimir(double chave, const LayoutExportacao& layout) {
    desfeita_ = false;
    bool resultado = false;
    bool direta = false;
    std::string arquivo;
    // The label file goes however the closing steps end.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> remover(
        &arquivo, [](const std::string* nome) {
            std::error_code ignorado;
            if (!nome->empty())
                std::filesystem::remove(*nome, ignorado);
        });
    try {
        // The file is created before anything else, even for a label that ends up going straight
        // to the port.
        arquivo = CriarArquivoEtiqueta(PastaEtiquetas(), etiqueta_.numeroCaixa);
        if (layout.ativo == 0) {
            avisar_("O Layout Informado(" + TextoChave(chave) +
                        ") encontra-se inativo! Por favor, verifique!",
                    20, true);
            throw EAbort();
        }
        const std::string sqlDados =
            Trim(etiqueta_.sqlFixaImpressao).empty() ? layout.sql : etiqueta_.sqlFixaImpressao;
        Instrucao instrucao = Montar(chave, sqlDados);
        direta = instrucao.direta;
        // No rows: the message lists every bound parameter with its value and their count. The box
        // is undone with code 02, which also stops the send further down.
        if (instrucao.linhas->isEmpty()) {
            std::string texto = "Etiqueta não impressa, faça a pesagem novamente.Layout (" +
                                TextoChave(chave) + ") ! Parametros: ";
            const auto nomes = instrucao.dados->paramNames();
            for (const auto& nome : nomes)
                texto += nome + " = " + instrucao.dados->param(nome).value().asText() + "\r";
            texto += "Total parametros: " + std::to_string(nomes.size());
            DesfazerEtiqueta("02-" + texto);
            avisar_(texto, 20, true);
        } else if (direta) {
            const std::string texto = TextoDireto(instrucao);
            // Runs before anything is sent, and an exception it throws ends up in the catch below
            // with code 03.
            ConferirCodigosGs1(texto, TextoChave(chave));
            try {
                EnviarParaPorta(texto, etiqueta_.portaImpressora);
                resultado = true;
            } catch (const std::exception&) {
                // a port that fails here fails the label without a message of its own
            }
        } else {
            const std::string texto = TextoArquivo(instrucao);
            ConferirCodigosGs1(texto, TextoChave(chave));
            std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
            // The file is written in the 8-bit code page; Enviar sends it after the try block.
            saida << Utf8ToLatin1(texto);
        }
    } catch (const std::exception& e) {
        const std::string texto = "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r" +
                                  layout.id + " - " + layout.descricao + "!\r\r" + e.what();
        avisar_(texto, 9, true);
        DesfazerEtiqueta("03-" + texto);
    }
    // The layout's use is recorded whatever the outcome, except for key 0.
    if (chave != 0)
        RegistrarUsoLayout(dataBaseName_, chave);
    // Sends only on the file path and only when nothing has undone the box. A failed send undoes
    // it with code 04.
    if (!direta && !desfeita_) {
        resultado = Enviar(arquivo);
        if (!resultado)
            DesfazerEtiqueta("04-Falha na impressão");
    }
    // Only a label that reached its channel marks the carcass records printed.
    if (resultado && etiqueta_.setaImpressaoClassificacaoFinalRastreabilidade &&
        !Trim(etiqueta_.cracha).empty())
        MarcarRegistroAbate(etiqueta_, dataBaseName_);
    return resultado;
}

// Sets the flag before calling out, so Imprimir sees the undo even if the callback throws.
void TImpressaoExportacao::DesfazerEtiqueta(const std::string& motivo) {
    desfeita_ = true;
    desfazer_(motivo);
}

}  // namespace pa::labels
