// erp_create: builds a new ERP database, on SQLite or PostgreSQL, with or without demo data; or
// adds a station (its login's company and lines, its workstation's peripherals, its role) to an
// existing one.
#include <QCoreApplication>
#include <iostream>
#include <stdexcept>
#include <string>

#include "erp/erp.h"
#include "tools/cli/command_line.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::cli::CommandLine line(
        "erp_create",
        "Cria um banco do ERP novo, numa pasta SQLite ou num servidor PostgreSQL (a senha vem de\n"
        "PGPASSWORD ou ~/.pgpass), com os dados de demonstração se pedidos; ou, com --estacao,\n"
        "acrescenta uma estação a um ERP existente: a empresa e as linhas do seu usuário, os\n"
        "periféricos da sua estação (copiados de --modelo) e, no PostgreSQL, o papel ornix_user\n"
        "do seu login. Cada passo que já estava feito é mantido.");
    line.parser().addOptions({
        {"sqlite", "O ERP numa pasta SQLite.", "PASTA"},
        {"postgres", "O ERP num servidor PostgreSQL.", "CONNINFO"},
        {"demo", "Com os dados de demonstração."},
        {"estacao", "Acrescenta a estação deste nome (o station/name da estação).", "NOME"},
        {"usuario", "O login da estação no banco.", "LOGIN"},
        {"linha", "Uma linha que a estação abre (pode repetir).", "ID"},
        {"modelo", "A estação cujos periféricos a nova copia.", "NOME"},
    });
    return line.run(app.arguments(), [&] {
        line.checkDatabase(true);
        // With --estacao the tool only provisions a station in an existing ERP; --demo is not read
        // on this path.
        if (line.isSet("estacao")) {
            erp::ProvisionRequest pedido;
            // When --sqlite is set it takes precedence over --postgres here.
            if (line.isSet("sqlite"))
                pedido.sqliteFolder = line.value("sqlite").toStdString();
            else
                pedido.conninfo = line.conninfo("postgres");
            // Values are trimmed so that blanks typed around a name never reach the database. An
            // empty --modelo is passed on as empty.
            pedido.estacao = line.value("estacao").trimmed().toStdString();
            pedido.usuario = line.value("usuario").trimmed().toStdString();
            pedido.modelo = line.value("modelo").trimmed().toStdString();
            for (const long long id : line.numbers("linha", 1, 999999))
                pedido.linhas.push_back(static_cast<int>(id));
            // A login and at least one line are both required. A --usuario of only blanks counts
            // as missing because it was trimmed first.
            if (pedido.usuario.empty() || pedido.linhas.empty())
                throw pa::cli::UsageError("com --estacao, informe --usuario LOGIN e --linha ID");
            // Nothing is printed until ProvisionStation returns, so a failing step throws before
            // any report line appears.
            for (const std::string& passo : erp::ProvisionStation(pedido))
                std::cout << passo << "\n";
            return 0;
        }
        const bool demo = line.isSet("demo");
        // onde names the target in both the success line and the error message. The PostgreSQL
        // form shows the --postgres text as given.
        const std::string onde = line.isSet("sqlite")
                                     ? line.value("sqlite").toStdString()
                                     : "PostgreSQL (" + line.value("postgres").toStdString() + ")";
        try {
            if (line.isSet("sqlite"))
                erp::CreateSqlite(line.value("sqlite").toStdString(), demo);
            else
                erp::CreatePostgres(line.conninfo("postgres"), demo);
        } catch (const pa::cli::UsageError&) {
            // Usage errors pass through unchanged, so they are still reported as usage errors and
            // are not wrapped as a creation failure.
            throw;
        } catch (const std::exception& e) {
            // Every other failure gets the target prepended to the message of the step that
            // failed.
            throw std::runtime_error("não foi possível criar o ERP em " + onde + ": " + e.what());
        }
        std::cout << "ERP criado em " << onde << (demo ? " com os dados de demonstração" : "")
                  << "\n";
        return 0;
    });
}
