// ImprimirEtiquetaZPL: a template layout's data query run with the label's parameters, one filled
// ZPL template sent per result row.
#include "common/text_encoding.h"
#include "db/query.h"
#include "labels/codigo_gs1.h"
#include "labels/parametros_etiqueta.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {
namespace {

using db::Query;

// The station's printer resolution code for the current company and terminal. With no row it
// returns "1", which LerLayout maps to the LAYOUT_ETIQUETA column, the one its messages call 203
// dpi.
std::string ResolucaoDaEstacao() {
    Query q(db::kDataBase,
            "select RESOLUCAO_IMPRESSORA_ZEBRA from ornix_pcp.parametro_balanca "
            "where codigo_empresa = :codigo_empresa and estacao = :estacao");
    q.param("codigo_empresa").setAsInteger(EmpresaAtual().asInt());
    q.param("estacao").setAsString(NomeTerminal());
    q.open();
    return q.isEmpty() ? "1" : q.field(0).asString();
}

// The layout's data query and the one ZPL template picked for the station's resolution.
struct ModeloLayout {
    std::string sql;
    std::string zpl;
};

// Only rows with NOVO_LAYOUT = 1 count. It throws when the row is missing or its SQL is blank,
// even when the caller later runs its own SqlFixo instead.
ModeloLayout LerLayout(double IdLayout, const std::string& resolucao) {
    const std::string id = TextoChave(IdLayout);
    Query q(db::kDataBase,
            "SELECT SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300dpi, LAYOUT_ETIQUETA_600dpi "
            "FROM ORNIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND NOVO_LAYOUT = 1");
    q.param("ID_LAYOUT_EXP").setAsFloat(IdLayout);
    q.open();
    if (q.isEmpty())
        throw ErroEtiqueta("Layout Etiqueta (" + id + ") não localizado. Por favor verifique.");
    ModeloLayout layout{q.field(0).asString(), {}};
    if (Trim(layout.sql).empty())
        throw ErroEtiqueta("O campo Comando SQL do Layout Etiqueta (" + id +
                           ") está vazio. Por favor verifique.");
    struct Coluna {
        const char* codigo;
        size_t indice;
        const char* dpi;
    };
    // Resolution codes map to columns: "1" to field 1 (203 dpi), "2" to field 2 (300 dpi) and "3"
    // to field 3 (600 dpi). For "2", the LAYOUT_ETIQUETA_300dpi text becomes the template. Any
    // other code matches nothing, so zpl stays empty and no error is raised here.
    for (const Coluna& c : {Coluna{"1", 1, "203"}, Coluna{"2", 2, "300"}, Coluna{"3", 3, "600"}}) {
        if (resolucao != c.codigo)
            continue;
        layout.zpl = q.field(c.indice).asString();
        if (Trim(layout.zpl).empty())
            throw ErroEtiqueta(std::string("O campo Código ZPL ") + c.dpi +
                               " dpi do Layout Etiqueta (" + id +
                               ") está vazio. Por favor verifique.");
    }
    return layout;
}

// The parameter's value converted to its declared type; throws when it cannot be.
void Vincular(db::Param& param, const TParametrosEtiqueta& item) {
    const Value& v = item.valor;
    // A null or empty value is still bound with its declared type, so the query sees a typed null
    // rather than an untyped parameter.
    if (v.isNullOrEmpty()) {
        switch (item.tipoDados) {
            case TFieldType::ftString:
                param.setValue(db::ParamType::Text, v);
                return;
            case TFieldType::ftInteger:
                param.setValue(db::ParamType::Integer, v);
                return;
            case TFieldType::ftFloat:
                param.setValue(db::ParamType::Float, v);
                return;
            case TFieldType::ftDateTime:
                param.setValue(db::ParamType::DateTime, v);
                return;
        }
        // A tipoDados outside these four falls out of the switch and throws. ImprimirEtiquetaZPL
        // turns that into an ErroEtiqueta naming the parameter.
        throw std::invalid_argument("tipo de dados");
    }
    // The asInt/asDouble/asDateTime conversions can throw on text that does not fit. The caller
    // catches that and reports it.
    switch (item.tipoDados) {
        case TFieldType::ftString:
            param.setAsString(v.asText());
            return;
        case TFieldType::ftInteger:
            param.setAsInteger(v.asInt());
            return;
        case TFieldType::ftFloat:
            param.setAsFloat(v.asDouble());
            return;
        case TFieldType::ftDateTime:
            param.setAsDateTime(v.asDateTime());
            return;
    }
    throw std::invalid_argument("tipo de dados");
}

// The column name as the ERP's database reports it: an unquoted alias comes back in upper case
// there, while PostgreSQL folds it to lower case.
std::string NomeOracle(const std::string& nome) {
    // An all-lower-case name is upper-cased, so "peso" becomes "PESO". "Peso" or "PESO" stays as
    // it is, because any upper-case letter marks it as already in the ERP's form.
    return LowerCase(nome) == nome ? UpperCase(nome) : nome;
}

}  // namespace

// The explicit resolution wins over the station's. Every parameter name in the SQL is checked
// against the list before any is bound, so one unknown name fails the whole call before the query
// opens. Each result row becomes one label. With zero rows nothing is printed and the result is
// still true. Failures are reported only by exceptions.
bool TParametrosEtiquetaList::ImprimirEtiquetaZPL(const std::string& Porta,
                                                  const std::string& SqlFixo,
                                                  const std::string& Resolucao,
                                                  double IdLayout) const {
    const std::string resolucao = Resolucao.empty() ? ResolucaoDaEstacao() : Resolucao;
    const ModeloLayout layout = LerLayout(IdLayout, resolucao);
    const std::string id = TextoChave(IdLayout);

    // A non-empty SqlFixo replaces the layout's query, but the layout is still read for its
    // template.
    Query dados(db::kDataBase, SqlFixo.empty() ? layout.sql : SqlFixo);
    const std::vector<std::string> nomes = dados.paramNames();
    for (const auto& nome : nomes)
        if (!GetParam(nome))
            throw ErroEtiqueta("Parâmetro (" + nome + ") informado no SQL do Layout de Etiqueta (" +
                               id + ") não previsto na Rotina de Impressão");
    for (const auto& nome : nomes) {
        const TParametrosEtiqueta& item = *GetParam(nome);
        // Any conversion error is rewrapped with the parameter name, its value as text and the
        // numeric type code.
        try {
            Vincular(dados.param(nome), item);
        } catch (const std::exception&) {
            throw ErroEtiqueta("Atenção Problemas no parâmetro " + nome + " com valor " +
                               item.valor.asText() + " e tipo de dados " +
                               std::to_string(static_cast<int>(item.tipoDados)));
        }
    }

    dados.open();
    // Sized once from the column count and overwritten on every row, so each label sees only its
    // own row's values.
    std::vector<ColunaEtiqueta> colunas(dados.fields().size());
    for (dados.first(); !dados.eof(); dados.next()) {
        for (size_t i = 0; i < colunas.size(); ++i)
            colunas[i] = {NomeOracle(dados.field(i).name()), dados.field(i).value()};
        const std::string etiqueta = PreencherModelo(layout.zpl, colunas);
        ConferirCodigosGs1(etiqueta, id);
        EnviarParaPorta(etiqueta, Porta);
        // Use is recorded once per label sent, after it has gone to the port.
        RegistrarUsoLayout(db::kDataBase, IdLayout);
    }
    return true;
}

}  // namespace pa::labels
