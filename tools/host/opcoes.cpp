/*
 * Turns the host's command line into either an Opcoes to run with or an immediate end with its
 * exit code. LerOpcoes declares every option on one QCommandLineParser and answers help and
 * version first. It then copies the values into Opcoes and refuses each combination that cannot go
 * together; every refusal is printed through Erro and ends with code 2. When no database is named
 * on the command line, the settings' database/backend picks the SQLite folder or the PostgreSQL
 * connection. Numbers are range-checked through pa::cli::WholeNumber, and the checks that depend
 * on --linha run only after it has been read.
 */
#include "tools/host/opcoes.h"

#include <QCommandLineParser>
#include <cstdio>
#include <map>
#include <optional>

#include "common/datetime.h"
#include "common/settings.h"
#include "db/connection.h"
#include "tools/cli/command_line.h"

namespace {

// The application description given to the parser, describing each mode whose option combinations
// LerOpcoes enforces below.
constexpr const char* kDescricao =
    "Abre a estação de produção automatizada sobre o banco do ERP (uma pasta SQLite ou uma\n"
    "conexão PostgreSQL), como o programa do ERP a abre.\n"
    "--linha ID --iniciar: a estação abre nessa linha e inicia como o F10 do operador.\n"
    "--headless: sem janela; o monitor, o status e o resultado de cada caixa vão para o log\n"
    "(--log ARQUIVO, ou stderr), o texto de cada diálogo vai para stderr e a resposta padrão\n"
    "é tomada. A estação roda até SIGTERM ou SIGINT (Ctrl+C); SIGHUP reinicia a leitura como\n"
    "o timer de reinício da janela. Sai com 1 quando uma falha para a estação.\n"
    "--verificar --linha ID: verifica, sem iniciar a estação, o que ela precisa nessa linha\n"
    "(o banco, o login, a linha, os periféricos da estação, os layouts, a impressora e o\n"
    "controlador), uma linha OK ou FALHA por verificação; sai com 0 só quando todas passam.\n"
    "--demo: um ERP de demonstração novo, o controlador Torfresma enviando --boxes caixas\n"
    "(padrão 20), uma a cada --intervalo ms após a resposta anterior (padrão 1000 com tela,\n"
    "0 sem), e a estação iniciada na linha de demonstração; sem tela a execução termina após\n"
    "a última caixa e imprime um resumo. Com --asuan, a linha Asuan, cujo controlador publica\n"
    "as caixas por OPC UA.\n"
    "--resumo --linha ID [--data DD/MM/AAAA] [--json]: os números do dia da linha (caixas\n"
    "gravadas, quilos, recusas por código, caixas por minuto, última caixa) na saída padrão,\n"
    "lidos do banco como a estação os lê; sem --data, o dia do servidor.";

// The languages --idioma takes, as its help and its refusal name them.
constexpr const char* kIdiomasAceitos = "pt, es ou en (ou 1 a 3)";

// Every refusal goes to stderr with the program's name and a pointer to --help; callers then
// return FimImediato{2}.
void Erro(const QString& texto) {
    std::fprintf(stderr, "station_host: %s\nUse --help para ver as opções.\n",
                 texto.toUtf8().constData());
}

// The option's value as a whole number within [minimo, maximo]; nullopt (explained) otherwise.
std::optional<int> Numero(const QCommandLineParser& p, const QString& nome, int minimo,
                          int maximo) {
    // A value WholeNumber refuses raises UsageError; its message is printed here, so callers only
    // have to test for nullopt.
    try {
        return static_cast<int>(pa::cli::WholeNumber(nome, p.value(nome), minimo, maximo));
    } catch (const pa::cli::UsageError& e) {
        Erro(QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

}  // namespace

std::filesystem::path PastaDoPrograma() {
    // /proc/self/exe is a symlink to the running executable, which ties this to Linux; this
    // overload of read_symlink throws std::filesystem::filesystem_error when the link cannot be
    // read.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string BibliotecaPadrao() {
    // PA_LIBRARY_FROM_HOST is joined to the program's folder; lexically_normal folds any '..'
    // textually without touching the filesystem, so the returned path need not exist.
    return (PastaDoPrograma() / PA_LIBRARY_FROM_HOST).lexically_normal().string();
}

std::variant<Opcoes, FimImediato> LerOpcoes(const QStringList& argumentos) {
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kDescricao));
    // With ParseAsLongOptions, -linha is read as --linha rather than as the single-letter options
    // l, i, n, h, a.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption ajuda({"h", "help"}, "Mostra estas opções.");
    const QCommandLineOption versao("version", "Mostra a versão.");
    p.addOption(ajuda);
    p.addOption(versao);
    // Entries with a fourth element carry a default that value() returns when the option is absent
    // (idioma pt, empresa 1, boxes 20, biblioteca), which is why later checks use isSet to tell a
    // given option from a defaulted one.
    p.addOptions({
        {"sqlite", "O ERP numa pasta SQLite.", "PASTA"},
        {"postgres", "O ERP num servidor PostgreSQL.", "CONNINFO"},
        {"demo", "Um ERP de demonstração novo, com os dispositivos simulados."},
        {"asuan", "A demonstração na linha Asuan: as caixas chegam por OPC UA."},
        {"linha", "A linha de produção escolhida ao abrir a janela.", "ID"},
        {"iniciar", "Inicia a estação na linha de --linha."},
        {"verificar", "Verifica o que a estação precisa na linha de --linha, sem iniciá-la."},
        {"headless", "Sem janela: log, diálogos respondidos, fim por sinal."},
        {"log", "O log de uma execução sem tela (padrão: stderr).", "ARQUIVO"},
        {"idioma", QString("Idioma da sessão: %1.").arg(kIdiomasAceitos), "IDIOMA", "pt"},
        {"empresa", "Empresa padrão da sessão.", "N", "1"},
        {"nao-modal", "Abre a janela não modal."},
        {"boxes", "Caixas que o controlador da demonstração envia.", "N", "20"},
        {"intervalo", "Pausa entre as caixas da demonstração.", "MS"},
        {"resumo", "Os números do dia da linha de --linha na saída padrão, e o fim."},
        {"data", "O dia de produção do --resumo (padrão: o do servidor).", "DD/MM/AAAA"},
        {"json", "O --resumo como um objeto JSON."},
        {"biblioteca", "A biblioteca a carregar.", "ARQUIVO",
         QString::fromStdString(BibliotecaPadrao())},
    });
    // A parse failure, such as an unknown option or a missing value, is a usage error.
    if (!p.parse(argumentos)) {
        Erro(pa::cli::ErrorText(p));
        return FimImediato{2};
    }
    // Help and version are answered before any other check, so they succeed even alongside options
    // that conflict.
    if (p.isSet(ajuda)) {
        std::fputs(pa::cli::HelpText(p, "station_host").toUtf8().constData(), stdout);
        return FimImediato{0};
    }
    if (p.isSet(versao)) {
        std::puts("station_host " PA_VERSION);
        return FimImediato{0};
    }
    if (!p.positionalArguments().isEmpty()) {
        Erro("argumento inesperado: " + p.positionalArguments().first());
        return FimImediato{2};
    }
    Opcoes o;
    o.sqlite = p.value("sqlite").toStdString();
    o.postgres = p.value("postgres").toStdString();
    o.biblioteca = p.value("biblioteca").toStdString();
    o.demo = p.isSet("demo");
    o.asuan = p.isSet("asuan");
    // --asuan only selects which demonstration line runs, so it is meaningless without --demo.
    if (o.asuan && !o.demo) {
        Erro("--asuan vale para a demonstração (--demo)");
        return FimImediato{2};
    }
    o.iniciar = p.isSet("iniciar");
    o.verificar = p.isSet("verificar");
    if (o.verificar && (o.demo || o.iniciar)) {
        Erro("--verificar não inicia a estação: sem --demo nem --iniciar");
        return FimImediato{2};
    }
    o.headless = p.isSet("headless");
    // The flag is inverted: the window is modal unless --nao-modal is given.
    o.modal = !p.isSet("nao-modal");
    o.log = p.value("log").toStdString();
    o.resumo = p.isSet("resumo");
    o.data = p.value("data").toStdString();
    o.json = p.isSet("json");
    // isSet rather than an empty value is tested, so even --data "" without --resumo is refused.
    if ((p.isSet("data") || o.json) && !o.resumo) {
        Erro("--data e --json valem para o resumo (--resumo)");
        return FimImediato{2};
    }
    if (o.resumo && (o.demo || o.iniciar || o.headless)) {
        Erro("--resumo só lê os números do dia: não vai com --demo, --iniciar nem --headless");
        return FimImediato{2};
    }
    // Only a date given explicitly is parsed; an empty o.data keeps the server's day.
    if (p.isSet("data") && !pa::TryStrToDateTime(o.data)) {
        Erro(QString("--data: \"%1\" não é uma data DD/MM/AAAA").arg(p.value("data")));
        return FimImediato{2};
    }
    // Counts the database sources named. sqlite with postgres gets its own message first, so the
    // general count check then only catches --demo combined with another source.
    const int bancos =
        (o.demo ? 1 : 0) + (p.isSet("sqlite") ? 1 : 0) + (p.isSet("postgres") ? 1 : 0);
    if (p.isSet("sqlite") && p.isSet("postgres")) {
        Erro(pa::cli::kBothDatabases);
        return FimImediato{2};
    }
    if (bancos > 1) {
        Erro("informe um só banco: --sqlite PASTA, --postgres CONNINFO ou --demo");
        return FimImediato{2};
    }
    // A password inside the command line's conninfo is refused before any connection is attempted.
    if (pa::db::ConninfoHasPassword(o.postgres)) {
        Erro(
            "a senha não vai na linha de comando, onde outros usuários a veem: use "
            "database/password num arquivo de configurações privado (chmod 600) ou ~/.pgpass");
        return FimImediato{2};
    }
    // Without one on the command line, the database of the settings files.
    if (bancos == 0) {
        std::string backend;
        try {
            // A backend value outside the two listed choices arrives as InvalidSetting and is
            // treated as a usage error.
            backend = pa::SettingChoice("database/backend", "", {"sqlite", "postgresql"});
        } catch (const pa::InvalidSetting& e) {
            Erro(QString::fromUtf8(e.what()));
            return FimImediato{2};
        }
        // A sqlite backend without database/folder falls through to the final else and gets the
        // same refusal as having no backend at all.
        if (backend == "sqlite" && pa::Setting("database/folder")) {
            o.sqlite = *pa::Setting("database/folder");
        } else if (backend == "postgresql") {
            o.postgres = pa::db::PostgresConninfoFromSettings();
        } else {
            Erro(
                "informe um banco: --sqlite PASTA, --postgres CONNINFO, --demo, ou "
                "database/backend (e database/folder ou database/host...) no arquivo de "
                "configurações");
            return FimImediato{2};
        }
    }
    // An absent option leaves destino at its Opcoes default and counts as success; a refused value
    // returns false with its error already printed. For example, --boxes 5 sets caixas to 5, no
    // --boxes keeps 20, and --empresa 0 fails the range 1..999999.
    const auto numero = [&](const char* nome, int& destino, int minimo, int maximo) {
        if (!p.isSet(nome))
            return true;
        const auto n = Numero(p, nome, minimo, maximo);
        if (n)
            destino = *n;
        return n.has_value();
    };
    // The language by its code as well as by the ERP's number.
    static const std::map<QString, int> kIdiomas = {{"pt", 1}, {"es", 2}, {"en", 3},
                                                    {"1", 1},  {"2", 2},  {"3", 3}};
    // The value is trimmed and lowercased, so " EN " maps to 3; without --idioma the default "pt"
    // gives 1.
    if (const auto i = kIdiomas.find(p.value("idioma").trimmed().toLower()); i != kIdiomas.end()) {
        o.idioma = i->second;
    } else {
        Erro(QString("--idioma espera %1, não '%2'").arg(kIdiomasAceitos, p.value("idioma")));
        return FimImediato{2};
    }
    // || short-circuits, so the first refused number stops the rest and only one error is printed.
    // Without --intervalo, intervaloMs keeps its -1 default.
    if (!numero("empresa", o.empresa, 1, 999999) || !numero("linha", o.linha, 1, 999999) ||
        !numero("boxes", o.caixas, 0, 10000000) || !numero("intervalo", o.intervaloMs, 0, 3600000))
        return FimImediato{2};
    // linha is 0 only when --linha was absent, because the option itself has a minimum of 1.
    if (o.verificar && o.linha == 0) {
        Erro("--verificar precisa de --linha ID");
        return FimImediato{2};
    }
    if (o.resumo && o.linha == 0) {
        Erro("--resumo precisa de --linha ID");
        return FimImediato{2};
    }
    // --demo supplies its own demonstration line, so --iniciar needs --linha only without it.
    if (o.iniciar && o.linha == 0 && !o.demo) {
        Erro("--iniciar precisa de --linha ID");
        return FimImediato{2};
    }
    // Without a window nobody picks a line: the station would run forever doing nothing.
    if (o.headless && o.linha == 0 && !o.demo) {
        Erro("--headless precisa de --linha ID (e --iniciar para iniciar a estação)");
        return FimImediato{2};
    }
    return o;
}
