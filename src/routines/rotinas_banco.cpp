/*
 * Database look-ups and workstation facts, each a free function that builds its own Query on
 * kDataBase (RegistrarUsoLayout takes the database by name), runs one statement and returns; none
 * keeps state between calls. The session parameter routines work as a set: LerParametrosSessao
 * turns the "*BDE*" rows into NAME=VALUE lines through LinhaParametroSessao, and ValorParametro
 * reads one value back out of such lines. NomeTerminal and DecodificarHexUnicode need no database
 * at all.
 */
#include "routines/rotinas_banco.h"

#include <unistd.h>

#include <cstdlib>

#include "common/settings.h"
#include "common/text_encoding.h"
#include "db/errors.h"
#include "db/query.h"

namespace pa {

using db::kDataBase;
using db::Query;

TDateTime DataHoraServidor() {
    Query q(kDataBase, "select SYSDATE \"Data\" from DUAL");
    q.open();
    return q.fieldByName("Data").asDateTime();
}

double ProximoValorSequencia(const std::string& nomeSequencia) {
    const std::string nome = Trim(nomeSequencia);
    try {
        // The trimmed name goes into the statement text itself, since a sequence name cannot be a
        // bound parameter; the same trimmed name is used in the error message.
        Query q(kDataBase, "SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
        q.open();
        return q.fieldByName("SEQUENCIAL").asFloat();
    } catch (const std::exception&) {
        throw std::runtime_error("Sequence " + nome + " não existe!");
    }
}

std::string UsuarioAtual() {
    Query q(kDataBase, "select user \"USER\" from dual");
    q.open();
    return q.fieldByName("USER").asString();
}

Value EmpresaAtual() {
    Query q(kDataBase, "select ORNIX.PKG_ORNIX.Get_Empresa EMPRESA from dual");
    q.open();
    // The column is read as an integer and narrowed to int before it is wrapped in a Value.
    return Value(static_cast<int>(q.fieldByName("EMPRESA").asInteger()));
}

std::string NomeEmpresa(double codigo) {
    if (codigo <= 0)
        return "<Todas>";
    Query q(kDataBase,
            "select RAZAO_SOCIAL NOME from ORNIX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q.param("empresa").setAsFloat(codigo);
    q.open();
    // A code with no company gives an empty string rather than an exception; only a found name is
    // upper-cased.
    return q.isEmpty() ? std::string() : UpperCase(q.fieldByName("NOME").asString());
}

Value BuscarCampo(const std::string& tabela, const std::string& campo,
                  const std::string& campoChave, const Value& valorChave,
                  const std::string& condicao) {
    Query q(kDataBase);
    // Only the key value is bound; table, field and key field are spliced into the statement text.
    q.addLine("SELECT " + campo + " FROM " + tabela + " WHERE " + campoChave + " = :1");
    if (!condicao.empty())
        q.addLine("AND (" + condicao + ")");
    // The key is always bound as text through asText(), whatever kind of Value it holds.
    q.param("1").setAsString(valorChave.asText());
    q.open();
    // The first column of the first row is returned; any further rows are ignored.
    return q.isEmpty() ? Value::null() : q.field(0).value();
}

Value BuscarConfiguracao(const std::string& coluna) {
    Query q(kDataBase, "SELECT " + coluna + " FROM ORNIX.CONFIG_ORNIX");
    q.open();
    // The first row's value, or Null only when the table has no row.
    return q.isEmpty() ? Value::null() : q.field(0).value();
}

void ExcluirClausulaIn(int32_t chave) {
    Query q(kDataBase, "DELETE ORNIX.CLAUSULA_IN WHERE CHAVE = :Chave");
    q.param("Chave").setAsInteger(chave);
    q.execSQL();
}

void InserirClausulaIn(int32_t chave, const Value& valor) {
    const char* coluna;
    switch (valor.kind()) {
        case Value::Kind::Int:
        case Value::Kind::Double:
            // Each choice also closes the column list opened by the INSERT line, so the statement
            // reads INSERT INTO ... ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
            coluna = "NUMERO ) ";
            break;
        case Value::Kind::DateTime:
            coluna = "DATA )";
            break;
        case Value::Kind::Text:
            coluna = "CARACTER ) ";
            break;
        // Any kind not listed, such as Null, throws here, before a query is built.
        default:
            throw std::runtime_error("Tipo de dado inválido!");
    }
    Query q(kDataBase);
    q.addLine("INSERT INTO ORNIX.CLAUSULA_IN ( CHAVE , ");
    q.addLine(coluna);
    q.addLine("VALUES ( :CHAVE , :DADOS )");
    q.param("CHAVE").setAsInteger(chave);
    // The value is bound as text for every column kind.
    q.param("DADOS").setAsString(valor.asText());
    q.execSQL();
}

void RegistrarUsoLayout(const std::string& nomeBanco, double idLayout) {
    // Runs against the database the caller names, not kDataBase.
    Query q(nomeBanco);
    q.addLine(" begin ");
    q.addLine("   ornix_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); ");
    q.addLine(" end; ");
    q.param("ID_LAYOUT_EXP").setAsFloat(idLayout);
    q.execSQL();
}

std::string LinhaParametroSessao(std::string nome, std::string valor) {
    // Every "*BDE*" is removed, not only a leading one; find restarts from the beginning after
    // each erase, so "*BDE*HOST" becomes "HOST".
    for (size_t p; (p = nome.find("*BDE*")) != std::string::npos;)
        nome.erase(p, 5);
    // A line break inside a row would start a parameter line of its own: fold it into a blank.
    for (std::string* s : {&nome, &valor})
        for (auto& c : *s)
            if (c == '\r' || c == '\n')
                c = ' ';
    return nome + "=" + valor + "\n";
}

std::string ValorParametro(const std::vector<std::string>& linhas, const std::string& nome) {
    for (const auto& linha : linhas) {
        const auto igual = linha.find('=');
        // Comparing the first igual characters matches only when the text before the first '=' is
        // exactly nome: with nome "HOST", "HOST=a=b" gives "a=b", while "HOSTNAME=x" and lines
        // with no '=' are skipped.
        if (igual != std::string::npos && linha.compare(0, igual, nome) == 0)
            return linha.substr(igual + 1);
    }
    return {};
}

std::string LerParametrosSessao() {
    // Rows come in n_value order, which becomes the order of the lines.
    Query q(kDataBase,
            "select * from ornix.ornix_session where name like '*BDE*%' order by n_value");
    q.open();
    std::string texto;
    for (q.first(); !q.eof(); q.next())
        texto += LinhaParametroSessao(q.fieldByName("name").asString(),
                                      q.fieldByName("c_value").asString());
    // The rows are deleted only after all of them were read; the delete uses the same name pattern
    // as the select.
    Query d(kDataBase, "delete ornix.ornix_session where name like '*BDE*%'");
    d.execSQL();
    return texto;
}

std::string NomeTerminal() {
    // A station PC's service names its workstation in its settings; the desktop's rule is the
    // fallback.
    if (const std::string nome = Trim(pa::Setting("station/name", "")); !nome.empty())
        return UpperCase(nome);
    // A missing ClientName variable is treated as an empty name.
    const char* env = std::getenv("ClientName");
    std::string v = env ? env : "";
    const std::string t = Trim(v);
    // The empty, "Console", font-name and length tests use the trimmed copy t, while the '?' and
    // byte-sequence tests and a usable result use the untrimmed v.
    const bool inutilizavel = t.empty() || t == "Console" || t == "MS Sans Serif" || t.size() < 4 ||
                              v.find('?') != std::string::npos ||
                              v.find("\xC3\xBF") != std::string::npos ||
                              v.find('\xFF') != std::string::npos;
    if (inutilizavel) {
        char host[256] = {};
        // The buffer starts zeroed and its last byte is never written, so host stays terminated
        // even when the name fills it; the name is then cut to 15 characters.
        gethostname(host, sizeof host - 1);
        v = std::string(host).substr(0, 15);
    }
    return UpperCase(v);
}

std::u16string DecodificarHexUnicode(const std::string& hex) {
    std::string bytes;
    // First pass: digit pairs to bytes, stopping at the first pair with a non-hex digit; an odd
    // last digit is never read.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.push_back(static_cast<char>(hi << 4 | lo));
    }
    std::u16string out;
    // Second pass: byte pairs to code units, low byte first; "410" gives the single byte 0x41 and
    // so an empty result.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    return out;
}

}  // namespace pa
