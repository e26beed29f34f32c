// etiqueta: one label run from a record file against an ERP database, step by step, so that a
// layout, a check or a manual box can be tried without the ERP's screens.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "db/connection.h"
#include "db/session.h"
#include "erp/erp.h"
#include "labels/gera_etiqueta.h"
#include "platform/operator_messages.h"
#include "tools/etiqueta/registro_etiqueta.h"

namespace {

// The run's operator messages, written where the run's steps are.
class MensagensConsole : public pa::platform::OperatorMessages {
  public:
    void show(pa::platform::MessageKind, const std::string& caption,
              const std::string& text) override {
        Escrever("mensagem" + (caption.empty() ? std::string() : " (" + caption + ")"), text);
    }
    void showLarge(const std::string& text, int fontSize, bool) override {
        Escrever("mensagem (fonte " + std::to_string(fontSize) + ")", text);
    }

  private:
    static void Escrever(const std::string& titulo, std::string text) {
        for (size_t p; (p = text.find('\r')) != std::string::npos;)
            text.replace(p, 1, "\n      ");
        std::printf("  %s: %s\n", titulo.c_str(), text.c_str());
    }
};

int Uso(const QCommandLineParser& parser, const QString& erro) {
    std::fprintf(stderr, "etiqueta: %s\n\n%s", erro.toUtf8().constData(),
                 parser.helpText().toUtf8().constData());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("etiqueta");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Executa uma impressão de etiqueta (validação, lote de entrada, lotes de abate, "
        "prateleira, impressão) a partir de um arquivo de registro, com os campos da etiqueta "
        "pelos seus nomes (\"nome = valor\", um por linha), e mostra o que cada etapa fez.\n"
        "A senha do PostgreSQL vem de PGPASSWORD ou ~/.pgpass, nunca da linha de comando.\n"
        "Termina com 0 quando a etiqueta foi concluída, 1 quando não, 2 em erro de uso.");
    parser.addHelpOption();
    parser.addOptions({
        {"sqlite", "O ERP numa pasta SQLite.", "PASTA"},
        {"pg", "O ERP num servidor PostgreSQL.", "CONNINFO"},
        {"campo", "Muda um campo do registro (pode repetir).", "NOME=VALOR"},
    });
    parser.addPositionalArgument("registro", "O arquivo do registro da etiqueta.");
    parser.process(app);

    const QStringList arquivos = parser.positionalArguments();
    if (arquivos.size() != 1)
        return Uso(parser, "informe um arquivo de registro");
    if (parser.isSet("sqlite") == parser.isSet("pg"))
        return Uso(parser, "informe um banco: --sqlite PASTA ou --pg CONNINFO");
    const std::string conninfo = parser.value("pg").toStdString();
    if (conninfo.find("password") != std::string::npos)
        return Uso(parser, "a senha não vai na linha de comando: use PGPASSWORD ou ~/.pgpass");

    pa::labels::TEtiqueta etiqueta;
    try {
        std::ifstream arquivo(arquivos[0].toStdString(), std::ios::binary);
        if (!arquivo)
            return Uso(parser, "arquivo não encontrado: " + arquivos[0]);
        std::stringstream texto;
        texto << arquivo.rdbuf();
        etiqueta = pa::ferramenta::LerRegistro(texto.str());
        for (const QString& campo : parser.values("campo")) {
            const qsizetype igual = campo.indexOf('=');
            if (igual < 0)
                return Uso(parser, "esperado --campo NOME=VALOR: " + campo);
            pa::ferramenta::DefinirCampo(etiqueta, campo.left(igual).trimmed().toStdString(),
                                         campo.mid(igual + 1).trimmed().toStdString());
        }
    } catch (const pa::ferramenta::ErroRegistro& e) {
        return Uso(parser, QString::fromStdString(e.what()));
    }

    try {
        auto& sessao = pa::db::Session::instance();
        if (parser.isSet("sqlite"))
            sessao.attach(pa::db::kDataBase,
                          pa::db::OwnSqlite(erp::OpenSqlite(parser.value("sqlite").toStdString())));
        else
            sessao.attach(pa::db::kDataBase, pa::db::OpenPostgres(conninfo));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "etiqueta: %s\n", e.what());
        return 1;
    }

    MensagensConsole mensagens;
    pa::platform::ScopedOperatorMessages escopo(mensagens);
    std::string fim;
    int etiquetaAtual = 0;
    pa::labels::TGeraEtiquetaTesteira run(etiqueta, false);
    run.DefinirRelato([&](const std::string& etapa, const std::string& relato) {
        if (etapa == "numeração")
            std::printf("Etiqueta %d\n", ++etiquetaAtual);
        if (etapa == "fim")
            fim = relato;
        std::printf("  %s: %s\n", etapa.c_str(), relato.c_str());
        std::fflush(stdout);
    });
    run.Execute();
    const bool concluida = fim.empty() && run.Etiqueta().retornoValidacaoTesteira;
    std::printf("Resultado: %s\n", !fim.empty() ? fim.c_str()
                                   : concluida  ? "etiqueta concluída"
                                                : "etiqueta não concluída");
    pa::db::Session::instance().clear();
    return concluida ? 0 : 1;
}
