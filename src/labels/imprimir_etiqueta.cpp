// ImprimirEtiqueta: one label of a run printed with the layout the record names, a template
// layout through ImprimirEtiquetaZPL or an export layout through a label file and a channel.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <QString>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"
#include "labels/gera_etiqueta.h"
#include "labels/parametros_etiqueta.h"
#include "labels/sql_literal.h"
#include "routines/rotinas_banco.h"
#include "weighing/rotinas.h"

namespace pa::labels {

using db::Query;

// The layout row that ImprimirExportacao needs. ativo stays 1 unless the row holds a value, so
// only an explicit 0 marks the layout inactive.
struct TGeraEtiquetaTesteira::LinhaLayout {
    std::string id, descricao, sql;
    double ativo = 1;
};

namespace {

// One parameter that label layouts may ask for.
struct ParametroOferecido {
    // Matched against the upper-cased names from ParametrosDeclarados, so names here are written
    // in upper case.
    const char* nome;
    TFieldType tipo;
    bool modelo;      // offered to template layouts
    bool exportacao;  // offered to export layouts
    // Called only when the parameter is used, so it reads the label's fields and runs lookups at
    // that moment.
    std::function<Value()> valor;
};

// Narrows the label's long double weights to double.
Value Numero(long double v) {
    return Value(static_cast<double>(v));
}
Value Data(TDateTime t) {
    return Value::dateTime(t);
}

// Builds a query on db::kDataBase only so that the SQL's parameter names are parsed. The query is
// never opened, and names are upper-cased so that matching ignores letter case.
std::set<std::string> ParametrosDeclarados(const std::string& sql) {
    std::set<std::string> nomes;
    for (const auto& nome : Query(db::kDataBase, sql).paramNames())
        nomes.insert(UpperCase(nome));
    return nomes;
}

}  // namespace

// The parameter table that both kinds of layout are offered, in its order.
static std::vector<ParametroOferecido> ParametrosOferecidos(TGeraEtiquetaTesteira& g) {
    const TEtiqueta& e = g.etiqueta;
    // With no production line, this gives the label's company code. Otherwise it looks up the
    // line's company: export entries fall back to the label's code when that lookup is null or
    // empty, while template entries pass it as found.
    auto empresaDaLinha = [&e](bool exportacao) {
        if (e.idLinhaProducao == 0)
            return e.codigoEmpresa;
        Value v = BuscarCampo("ORNIX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO",
                              Value(static_cast<double>(e.idLinhaProducao)));
        return exportacao && v.isNullOrEmpty() ? e.codigoEmpresa : v;
    };
    using T = TFieldType;
    // DATA_VALIDADE, CODIGO_EMPRESA and EMPRESA appear twice, split by the template and export
    // flags, so each kind of layout sees one entry of each.
    std::vector<ParametroOferecido> p = {
        {"ID_LOTE_ENTRADA", T::ftFloat, true, true, [&] { return e.idLoteEntrada; }},
        {"NUMERO_CAIXA", T::ftString, true, true, [&] { return Value(e.numeroCaixa); }},
        {"ID_IDIOMA", T::ftFloat, true, true, [&] { return e.idIdioma; }},
        {"MAQUINA", T::ftString, true, true,
         [] {
             // The station name and ESTACAO are both compared in upper case, so the terminal
             // name's letter case does not matter.
             return BuscarCampo("ORNIX_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA",
                                "UPPER(ESTACAO)", Value(UpperCase(NomeTerminal())));
         }},
        {"DATA_IMPRESSA", T::ftDateTime, true, true, [&] { return Data(e.dataImpressa); }},
        {"DATA_PRODUCAO", T::ftDateTime, true, true, [&] { return Data(e.dataProducao); }},
        {"DATA", T::ftDateTime, true, false, [&] { return Data(e.dataProducao); }},
        {"PESO", T::ftFloat, true, true, [&] { return Numero(e.pesoLiquido); }},
        {"NUMERO_LOTE", T::ftFloat, true, true, [&] { return Value(e.numeroLote); }},
        {"DATA_VALIDADE", T::ftDateTime, true, false, [&] { return Data(e.dataValidade); }},
        {"DATA_VALIDADE", T::ftDateTime, false, true, [&] { return Data(DateOf(e.dataValidade)); }},
        {"QUANTIDADE", T::ftFloat, true, true, [&] { return Value(e.qtdPC); }},
        {"CODIGO_PRODUTO", T::ftString, true, true, [&] { return Value(e.codigoProduto); }},
        {"TARA_CAIXA", T::ftFloat, true, true, [&] { return Numero(e.taraCaixa); }},
        {"TARA_EMBALAGEM", T::ftFloat, true, true, [&] { return Numero(e.taraEmbalagem); }},
        {"PESO_BRUTO", T::ftFloat, true, true, [&] { return Numero(e.pesoBruto); }},
        {"PESO_LIQUIDO", T::ftFloat, true, true, [&] { return Numero(e.pesoLiquido); }},
        {"SEQUENCIAL_PRODUTO", T::ftFloat, true, true, [&] { return Value(e.sequencialProduto); }},
        {"CODIGO_EMPRESA", T::ftFloat, true, false, [=] { return empresaDaLinha(false); }},
        {"CODIGO_EMPRESA", T::ftFloat, false, true, [=] { return empresaDaLinha(true); }},
        {"EMPRESA", T::ftFloat, !e.etiquetaInterna, false, [=] { return empresaDaLinha(false); }},
        {"EMPRESA", T::ftFloat, false, true, [=] { return empresaDaLinha(true); }},
        {"CLIENTE", T::ftFloat, true, true, [&] { return e.codigoCliente; }},
        {"CODIGO_FABRICA", T::ftString, true, true, [&] { return Value(e.codigoFabricaCodBar); }},
        {"PRODUTO_SIMILAR", T::ftString, true, true, [&] { return e.codigoProdutoSimilar; }},
        {"SEQUENCIAL_PRODUTO_SIMILAR", T::ftFloat, true, true,
         [&] { return e.sequencialProdutoSimilar; }},
        {"ID_CARCACA_PESAGEM", T::ftFloat, true, true, [&] { return e.idCarcacaPesagem; }},
        {"CRACHA", T::ftString, true, true, [&] { return Value(e.cracha); }},
        {"DATA_ABATE", T::ftDateTime, true, true, [&] { return e.dataAbate; }},
        {"EMPRESA_CONECTADA", T::ftFloat, true, true, [] { return EmpresaAtual(); }},
        {"ID_PALLET", T::ftFloat, true, true, [&] { return e.idPallet; }},
        {"ID_GANCHEIRA", T::ftFloat, true, true, [&] { return e.idGancheira; }},
        {"BANDA", T::ftInteger, true, true, [&] { return Value(e.banda); }},
        {"RASTREABILIDADE", T::ftString, true, false, [&] { return Value(e.rastreabilidade); }},
        {"ID_TABELA_PCP", T::ftFloat, true, false, [&] { return e.idTabelaPcp; }},
        {"ID_ITEM_TABELA_PCP", T::ftFloat, true, false, [&] { return e.idItemTabelaPcp; }},
    };
    // For an internal label, the first EMPRESA entry is not offered to templates, since its flag
    // is !etiquetaInterna. Templates get EMPRESA from the entry added here instead, which carries
    // the product code as text.
    if (e.etiquetaInterna) {
        // Captured by value, so both parameters carry the count as it is when the table is built.
        const Value internas(g.quantidadeEtiquetasInternas);
        p.push_back({"REPRESENTANTE", T::ftInteger, true, false, [=] { return internas; }});
        p.push_back({"QUANTIDADE_ETIQUETAS", T::ftInteger, true, false, [=] { return internas; }});
        p.push_back({"EMPRESA", T::ftString, true, false, [&] { return Value(e.codigoProduto); }});
        p.push_back({"CODIGO_BARRA", T::ftString, true, false,
                     [&] { return Value(e.codigoBarrasEtiquetaInterna); }});
    }
    return p;
}

// Offered parameters flagged for templates and declared by the layout's SQL come first, in table
// order. Then one text parameter is added per row of the additional-parameters query, when that
// query exists.
TParametrosEtiquetaList TGeraEtiquetaTesteira::ParametrosModelo(const std::string& sqlLayout) {
    const std::set<std::string> declarados = ParametrosDeclarados(sqlLayout);
    TParametrosEtiquetaList lista;
    for (const auto& p : ParametrosOferecidos(*this))
        if (p.modelo && declarados.count(p.nome))
            lista.Add(p.nome, p.tipo, p.valor());
    if (Query* adicionais = etiqueta.Q_ParametrosAdicionais) {
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            lista.Add(adicionais->fieldByName("parametro").asString(), TFieldType::ftString,
                      adicionais->fieldByName("valor").value());
    }
    return lista;
}

// Binds only export-flagged parameters that the data query declares. Each value is converted to
// its type, and a null or empty value is bound as it is.
void TGeraEtiquetaTesteira::VincularExportacao(Query& dados) {
    const std::set<std::string> declarados = ParametrosDeclarados(dados.sql());
    for (const auto& p : ParametrosOferecidos(*this)) {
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

bool TGeraEtiquetaTesteira::ImprimirEtiqueta(bool secundaria) {
    // The key is truncated before the test, so a secondary key of 0.5 counts as none, and asking
    // for the secondary label then succeeds without printing.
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
    // A missing layout is reported and ends with EAbort thrown out of this method;
    // etiquetaImpressa is left as it was.
    if (q.isEmpty()) {
        Mensagem("Verifique a existência do Layout Informado(" + TextoChave(chave) + ")!", 20,
                 true);
        throw EAbort();
    }
    bool resultado;
    // NVL turns a null flag into 0, so only a stored 1 selects the template path.
    if (q.fieldByName("NOVO_LAYOUT").asFloat() == 1) {
        resultado = ImprimirModelo(chave);
    } else {
        LinhaLayout layout{q.fieldByName("ID_LAYOUT_EXP").asString(),
                           q.fieldByName("DESCRICAO").asString(), q.fieldByName("SQL").asString(),
                           q.fieldByName("ATIVO").isNull() ? 1 : q.fieldByName("ATIVO").asFloat()};
        resultado = ImprimirExportacao(chave, layout);
    }
    // Both paths' results are recorded here for the caller.
    etiquetaImpressa = resultado;
    return resultado;
}

// Any std::exception from the lookup, the parameters or the printing is shown to the operator and
// gives false.
bool TGeraEtiquetaTesteira::ImprimirModelo(double chave) {
    try {
        Query layout(dataBaseNameThread,
                     "SELECT SQL FROM ORNIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP");
        layout.param("ID_LAYOUT_EXP").setAsFloat(chave);
        layout.open();
        const TParametrosEtiquetaList lista =
            ParametrosModelo(layout.isEmpty() ? std::string() : layout.field(0).asString());
        lista.ImprimirEtiquetaZPL(etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, "", chave);
        return true;
    } catch (const std::exception& e) {
        Mensagem(e.what(), 20, true);
        return false;
    }
}

// Creates the folder and its parents when missing; a failure throws std::filesystem::error.
std::string TGeraEtiquetaTesteira::PastaEtiquetas() {
    const std::string pasta = weighing::PastaTemporaria() + "ORNIX/";
    std::filesystem::create_directories(pasta);
    return pasta;
}

// Chooses the label file's name and creates it empty, so that no other print takes it.
std::string TGeraEtiquetaTesteira::NomeArquivoEtiqueta() {
    const std::string base = PastaEtiquetas() + "etiqueta_" + etiqueta.numeroCaixa;
    std::string nome = base;
    // Up to eleven opens: the plain name first, then the base name followed by the current time.
    // If the tenth retry also finds the name taken, the print ends with EAbort.
    for (int tentativa = 0;; ++tentativa) {
        const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return nome;
        }
        // Any failure other than "already exists" stops with the file name and the system's error
        // text.
        if (errno != EEXIST)
            throw std::runtime_error("Problemas ao criar o arquivo de impressão \"" + nome +
                                     "\": " + std::strerror(errno));
        if (tentativa == 10)
            throw EAbort();
        nome = base + FormatDateTime("ddmmyy_hh_nn_ss", Now());
    }
}

// Appends one select item per layout field and sets Impressaodll for a U field, which switches
// ImprimirExportacao to the direct path. A V or U field whose column type is not numeric, date or
// text adds nothing, but the flag stays set.
void TGeraEtiquetaTesteira::MontarCampoLayout(const Query& campo, const Query& dados,
                                              std::vector<std::string>& itens) {
    const std::string tipo = campo.fieldByName("TIPO").asString();
    const std::string conteudo = campo.fieldByName("CONTEUDO").asString();
    const std::string formato = LiteralSql(campo.fieldByName("FORMATO").asString());
    // TAMANHO is truncated toward zero: 8.7 gives width 8, and a null width gives 0.
    const std::string largura = std::to_string(static_cast<long long>(
        campo.fieldByName("TAMANHO").isNull() ? 0 : campo.fieldByName("TAMANHO").asFloat()));
    const bool fixo = campo.fieldByName("FIXO").asFloat() == 1;
    const bool apara = campo.fieldByName("ELIMINA_ESPACO_VAZIO").asFloat() == 1;
    // Items of the same record share this alias, for example X2, or X2UNICODE for a U field. The
    // file writer groups columns into lines by this shared name.
    std::string alias = "X" + campo.fieldByName("ORDEM_REGISTRO").asString();
    if (tipo == "U") {
        alias += "UNICODE";
        Impressaodll = true;
    }

    // Trimming wins over padding: a field that is both trimmed and fixed is only trimmed. A fixed
    // width-10 numeric column becomes RPAD(TRIM(expr), 10), and a fixed text column becomes
    // RPAD(expr, 10).
    auto padrao = [&](const std::string& expr, bool aparaAntes) {
        if (apara)
            return "TRIM(" + expr + ")";
        if (!fixo)
            return expr;
        return "RPAD(" + (aparaAntes ? "TRIM(" + expr + ")" : expr) + ", " + largura + ")";
    };
    std::string item;
    if (tipo != "V" && tipo != "U") {
        // Any type other than V or U is a constant of the layout, quoted as an SQL literal.
        item = padrao(LiteralSql(conteudo), false);
    } else {
        // The column as the data query names it: an alias written without quotes comes back in
        // the backend's own letter case (upper on Oracle, lower on PostgreSQL).
        const db::Field origem = dados.fieldByName(conteudo);
        const std::string coluna = IdentificadorSql(origem.name());
        switch (origem.type()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                // NumeroComVirgula receives the raw format, not the quoted one that TO_CHAR uses
                // below.
                item =
                    padrao(NumeroComVirgula(coluna, campo.fieldByName("FORMATO").asString()), true);
                break;
            case db::FieldType::DateTime:
                item = padrao("TO_CHAR(" + coluna + ", " + formato + ")", false);
                break;
            case db::FieldType::Text:
                item = padrao(coluna, false);
                break;
            default:
                return;
        }
    }
    itens.push_back(item + " " + IdentificadorSql(alias));
}

// The lambda lets each print undo the box only once. The inner block closes both queries before
// the file is sent and removed.
bool TGeraEtiquetaTesteira::ImprimirExportacao(double chave, const LinhaLayout& layout) {
    bool resultado = false;
    bool desfeita = false;
    auto desfazer = [&](const std::string& motivo) {
        if (!desfeita) {
            desfeita = true;
            DesfazerEtiqueta(motivo);
        }
    };
    std::string arquivo;
    {
        std::unique_ptr<Query> dados, instrucao;
        try {
            // The file is created first; direct prints remove it at the end without ever writing
            // it.
            arquivo = NomeArquivoEtiqueta();
            if (layout.ativo == 0) {
                Mensagem("O Layout Informado(" + TextoChave(chave) +
                             ") encontra-se inativo! Por favor, verifique!",
                         20, true);
                throw EAbort();
            }
            const std::string sqlDados =
                Trim(etiqueta.sqlFixaImpressao).empty() ? layout.sql : etiqueta.sqlFixaImpressao;
            dados = std::make_unique<Query>(dataBaseNameThread, sqlDados);
            VincularExportacao(*dados);
            dados->open();

            Query campos(dataBaseNameThread,
                         "SELECT l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, "
                         "l.NOME, l.TIPO, l.CONTEUDO, l.FORMATO, l.TAMANHO, "
                         "l.ELIMINA_ESPACO_VAZIO, r.ordem ORDEM_REGISTRO, r.FIXO "
                         "FROM ORNIX_VEN.LAYOUT_EXP_CAMPO l "
                         "JOIN ornix_ven.layout_exp_registro r "
                         "ON r.id_layout_exp_registro = l.id_layout_exp_registro "
                         "WHERE r.id_layout_exp = :id_layout_exp ORDER BY r.ordem, l.ordem");
            campos.param("id_layout_exp").setAsFloat(chave);
            campos.open();
            std::vector<std::string> itens;
            for (campos.first(); !campos.eof(); campos.next())
                MontarCampoLayout(campos, *dados, itens);

            // The data query's own text, as a derived table (which PostgreSQL must name).
            std::string sql;
            // With no items, the statement yields one null LINHA column per data row, so each row
            // writes an empty line.
            if (itens.empty()) {
                sql = "SELECT NULL LINHA FROM (" + sqlDados + ") DADOS";
            } else {
                sql = "SELECT " + itens[0];
                for (size_t i = 1; i < itens.size(); ++i)
                    sql += ",\n" + itens[i];
                sql += "\n   FROM (" + sqlDados + ") DADOS";
            }
            instrucao = std::make_unique<Query>(dataBaseNameThread, sql);
            // The wrapped data query declares the same parameters, so its bindings are copied over
            // with their types.
            for (const auto& nome : dados->paramNames()) {
                const db::Param& origem = dados->param(nome);
                instrucao->param(nome).setValue(origem.type(), origem.value());
            }
            instrucao->open();

            // No rows: the parameters and their count are listed, the box is undone with code 02,
            // and no send happens afterwards.
            if (instrucao->isEmpty()) {
                std::string texto = "Etiqueta não impressa, faça a pesagem novamente.Layout (" +
                                    TextoChave(chave) + ") ! Parametros: ";
                const auto nomes = dados->paramNames();
                for (const auto& nome : nomes)
                    texto += nome + " = " + dados->param(nome).value().asText() + "\r";
                texto += "Total parametros: " + std::to_string(nomes.size());
                desfazer("02-" + texto);
                Mensagem(texto, 20, true);
                resultado = false;
            } else {
                std::string direto;
                std::ofstream saida;
                // The file is opened only on the file path; the direct path builds its text in
                // memory.
                if (!Impressaodll)
                    saida.open(arquivo, std::ios::binary | std::ios::trunc);
                const size_t colunas = instrucao->fields().size();
                for (instrucao->first(); !instrucao->eof(); instrucao->next()) {
                    std::string linha, chaveLinha;
                    for (size_t c = 0; c < colunas; ++c) {
                        const db::Field f = instrucao->field(c);
                        if (Impressaodll) {
                            // The column name is matched in any letter case. The hex-encoded
                            // UTF-16 value is decoded and appended as UTF-8, with no separators
                            // between columns or rows.
                            if (UpperCase(f.name()).find("UNICODE") != std::string::npos) {
                                const std::u16string u = DecodificarHexUnicode(f.asString());
                                direto += QString::fromUtf16(u.data(), u.size()).toStdString();
                            } else {
                                direto += f.asString();
                            }
                            continue;
                        }
                        // The key is the name before the first "_", or the whole name. A change of
                        // key against the previous column ends the current line.
                        const std::string chaveColuna = f.name().substr(0, f.name().find('_'));
                        if (c > 0 && chaveColuna != chaveLinha) {
                            // Each line is trimmed, converted to the 8-bit code page and ended
                            // with CR LF.
                            saida << Utf8ToLatin1(Trim(linha)) << "\r\n";
                            linha.clear();
                        }
                        chaveLinha = chaveColuna;
                        linha += f.asString();
                    }
                    // This writes the row's last line.
                    if (!Impressaodll)
                        saida << Utf8ToLatin1(Trim(linha)) << "\r\n";
                }
                resultado = true;
                if (Impressaodll) {
                    try {
                        // A port failure gives false here without a message or an undo.
                        EnviarParaPorta(direto, etiqueta.portaImpressora);
                    } catch (const std::exception&) {
                        resultado = false;
                    }
                } else {
                    saida.close();
                    if (!saida)
                        resultado = false;
                }
            }
        } catch (const std::exception& e) {
            // Any failure in the block is shown and undoes the box with code 03, which also stops
            // the send below.
            const std::string texto =
                "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r" + layout.id +
                " - " + layout.descricao + "!\r\r" + e.what();
            Mensagem(texto, 9, true);
            desfazer("03-" + texto);
            resultado = false;
        }
    }
    // The layout's use is recorded for any nonzero key, whatever the outcome.
    if (chave != 0)
        RegistrarUsoLayout(dataBaseNameThread, chave);
    // Only the file path sends, and only when the box was not undone. A failed spool or port send
    // undoes it with code 04.
    if (!Impressaodll && !desfeita) {
        resultado = etiqueta.usaSpoolImpressora
                        ? EnviarArquivoSpool(arquivo, "") == 0
                        : EnviarArquivoPorta(arquivo, etiqueta.portaImpressora);
        if (!resultado)
            desfazer("04-Falha na impressão");
    }
    // The file is removed whether or not it was sent; removal errors are ignored.
    if (!arquivo.empty()) {
        std::error_code ignorado;
        std::filesystem::remove(arquivo, ignorado);
    }
    // Reset so that the next label starts on the file path until one of its fields is Unicode.
    Impressaodll = false;
    return resultado;
}

// Nothing that this station's runs record needs taking back: the runs that record boxes,
// shelve them or reprocess them are refused before they start.
void TGeraEtiquetaTesteira::DesfazerEtiqueta(const std::string& motivo) {}

}  // namespace pa::labels
