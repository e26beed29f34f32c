// etiqueta: one label run from a record file against an ERP database, step by step, so that a
// layout, a check or a manual box can be tried without the ERP's screens.
#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "db/connection.h"
#include "db/session.h"
#include "db/transaction.h"
#include "erp/erp.h"
#include "labels/desvio_impressao.h"
#include "labels/gera_etiqueta.h"
#include "labels/segunda_via.h"
#include "platform/operator_messages.h"
#include "tools/cli/command_line.h"
#include "tools/etiqueta/registro_etiqueta.h"

namespace {

// The run's operator messages, written where the run's steps are.
class MensagensConsole : public pa::platform::OperatorMessages {
  public:
    // The message kind is ignored; a caption, when there is one, goes in parentheses after
    // "mensagem".
    void show(pa::platform::MessageKind, const std::string& caption,
              const std::string& text) override {
        Escrever("mensagem" + (caption.empty() ? std::string() : " (" + caption + ")"), text);
    }
    // Only the font size is reported; the flag is ignored.
    void showLarge(const std::string& text, int fontSize, bool) override {
        Escrever("mensagem (fonte " + std::to_string(fontSize) + ")", text);
    }

  private:
    // The text is taken by value so it can be edited. Each '\r' becomes a line break plus an
    // indent, so a message of several lines stays indented under its heading.
    static void Escrever(const std::string& titulo, std::string text) {
        for (size_t p; (p = text.find('\r')) != std::string::npos;)
            text.replace(p, 1, "\n      ");
        std::printf("  %s: %s\n", titulo.c_str(), text.c_str());
    }
};

// The label run of the command line: 0 when the label was completed, 1 when not.
int Executar(pa::cli::CommandLine& line) {
    // The database options are checked first, and the connection string is checked for a password
    // before anything is read or opened.
    line.checkDatabase(true);
    const std::string conninfo = line.conninfo("postgres");
    const QStringList arquivos = line.parser().positionalArguments();
    // acceptPositional lets any number of bare arguments through; exactly one is required here.
    if (arquivos.size() != 1)
        return line.refuse("informe um arquivo de registro");
    const bool reimprimir = line.isSet("reimprimir");
    // --reimprimir and --motivo are accepted only together or not at all.
    if (reimprimir != line.isSet("motivo"))
        return line.refuse("--reimprimir CAIXA e --motivo ID vão juntos");
    // 0 when --motivo is absent; a value that is given is at least 1 and fits an int because of
    // the range.
    const int motivo =
        static_cast<int>(line.number("motivo", 1, std::numeric_limits<int>::max(), 0));
    // Trimmed, so a box number made only of blanks counts as missing.
    const std::string caixa = line.value("reimprimir").trimmed().toStdString();
    if (reimprimir && caixa.empty())
        return line.refuse("informe o número da caixa em --reimprimir");

    pa::labels::TEtiqueta etiqueta;
    try {
        // Opened in binary so the bytes reach LerRegistro without any newline translation.
        std::ifstream arquivo(arquivos[0].toStdString(), std::ios::binary);
        if (!arquivo)
            return line.refuse("arquivo não encontrado: " + arquivos[0]);
        std::stringstream texto;
        texto << arquivo.rdbuf();
        etiqueta = pa::ferramenta::LerRegistro(texto.str());
        // The --campo overrides are applied after the whole file, in the order given, so they win
        // over the file's lines, and a later override of the same name wins over an earlier one.
        for (const QString& campo : line.parser().values("campo")) {
            // Split at the first '=', so a value may itself contain '=', as in
            // "sqlFixaImpressao=a=b".
            const qsizetype igual = campo.indexOf('=');
            if (igual < 0)
                return line.refuse("esperado --campo NOME=VALOR: " + campo);
            pa::ferramenta::DefinirCampo(etiqueta, campo.left(igual).trimmed().toStdString(),
                                         campo.mid(igual + 1).trimmed().toStdString());
        }
    } catch (const pa::ferramenta::ErroRegistro& e) {
        // A bad record or a bad --campo ends with exit 2 before any database is opened.
        return line.refuse(QString::fromStdString(e.what()));
    }

    auto& sessao = pa::db::Session::instance();
    // checkDatabase has already ensured that exactly one of --sqlite and --postgres is set.
    if (line.isSet("sqlite"))
        sessao.attach(pa::db::kDataBase,
                      pa::db::OwnSqlite(erp::OpenSqlite(line.value("sqlite").toStdString())));
    else
        sessao.attach(pa::db::kDataBase, pa::db::OpenPostgres(conninfo));

    // A second copy: the recorded box's own data on the record's layouts and printer.
    if (reimprimir)
        etiqueta = pa::labels::SegundaVia(std::move(etiqueta), caixa, motivo);

    MensagensConsole mensagens;
    // mensagens is declared first, so it outlives escopo, which is destroyed before it.
    pa::platform::ScopedOperatorMessages escopo(mensagens);
    // A dry run: the whole run in one transaction that is never committed, and each label
    // written here instead of to its printer.
    const bool simular = line.isSet("simular");
    // Optional, so the transaction and the print diversion exist only in a dry run and can be
    // ended at a chosen point.
    std::optional<pa::db::Transaction> simulacao;
    std::optional<pa::labels::DesvioImpressao> saidaPadrao;
    if (simular) {
        std::printf("Simulação: nada é gravado nem enviado à impressora\n");
        // Opened before the run, so every write the run makes falls inside it.
        simulacao.emplace(pa::db::kDataBase);
        saidaPadrao.emplace([](const std::string& impressora, std::string_view bytes) {
            // The length is passed with %.*s because a string_view need not end in a zero byte.
            std::printf("  etiqueta para %s:\n%.*s\n", impressora.c_str(),
                        static_cast<int>(bytes.size()), bytes.data());
            // Flushed so each label appears in order between the step lines.
            std::fflush(stdout);
        });
    }
    // Holds the report of a "fim" step; when it is not empty, the result line prints it and the
    // label does not count as completed.
    std::string fim;
    int etiquetaAtual = 0;
    pa::labels::TGeraEtiquetaTesteira run(etiqueta, false);
    run.DefinirRelato([&](const std::string& etapa, const std::string& relato) {
        // Each "numeração" step starts the next label, numbered from 1.
        if (etapa == "numeração")
            std::printf("Etiqueta %d\n", ++etiquetaAtual);
        if (etapa == "fim")
            fim = relato;
        std::printf("  %s: %s\n", etapa.c_str(), relato.c_str());
        std::fflush(stdout);
    });
    run.Execute();
    // Completed only when no "fim" step was reported and the label's validation result is true.
    const bool concluida = fim.empty() && run.Etiqueta().retornoValidacaoTesteira;
    std::printf("Resultado: %s\n", !fim.empty() ? fim.c_str()
                                   : concluida  ? "etiqueta concluída"
                                                : "etiqueta não concluída");
    if (simular) {
        // Ended here, before the session is cleared, so the transaction that was never committed
        // ends while its database is still attached.
        simulacao.reset();
        std::printf("Simulação desfeita: nada foi gravado\n");
    }
    pa::db::Session::instance().clear();
    // Exit 2 comes only from refuse and UsageError; this line gives 0 or 1.
    return concluida ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Created first, so arguments() and the program path that HelpText looks up are available.
    QCoreApplication app(argc, argv);
    pa::cli::CommandLine line(
        "etiqueta",
        "Executa uma impressão de etiqueta (validação, lote de entrada, lotes de abate, "
        "prateleira, impressão) a partir de um arquivo de registro, com os campos da etiqueta "
        "pelos seus nomes (\"nome = valor\", um por linha), e mostra o que cada etapa fez.\n"
        "A senha do PostgreSQL vem de PGPASSWORD ou ~/.pgpass, nunca da linha de comando.\n"
        "Com --simular, faz o mesmo sem gravar nada (tudo numa transação desfeita ao fim) e "
        "mostra cada etiqueta em vez de enviá-la à impressora.\n"
        "Com --reimprimir CAIXA --motivo ID, imprime a segunda via de uma caixa já gravada com os "
        "leiautes e a impressora do registro e os dados da própria caixa, sem gravar estoque: a "
        "caixa marcada como segunda via e a cópia registrada (estação, data, caixa e motivo).\n"
        "Termina com 0 quando a etiqueta foi concluída, 1 quando não, 2 em erro de uso.");
    // Options are added through parser() before run parses the line.
    line.parser().addOptions({
        {"sqlite", "O ERP numa pasta SQLite.", "PASTA"},
        {"postgres", "O ERP num servidor PostgreSQL.", "CONNINFO"},
        {"campo", "Muda um campo do registro (pode repetir).", "NOME=VALOR"},
        {"simular", "Executa sem gravar nada e mostra as etiquetas em vez de imprimi-las."},
        {"reimprimir", "Imprime a segunda via da caixa gravada com este número.", "CAIXA"},
        {"motivo", "O motivo da segunda via (a chave do motivo no ERP).", "ID"},
    });
    line.acceptPositional("registro", "O arquivo do registro da etiqueta.");
    // A UsageError thrown inside Executar, from checkDatabase or number, ends with exit 2 through
    // run.
    return line.run(app.arguments(), [&] { return Executar(line); });
}
