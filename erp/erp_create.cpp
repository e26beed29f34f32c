// erp_create: builds a new ERP database, on SQLite or PostgreSQL, with or without demo data.
#include <QCoreApplication>
#include <iostream>
#include <string>

#include "erp/erp.h"
#include "tools/cli/command_line.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pa::cli::CommandLine line(
        "erp_create",
        "Cria um banco do ERP novo, numa pasta SQLite ou num servidor PostgreSQL (a senha vem de\n"
        "PGPASSWORD ou ~/.pgpass), com os dados de demonstração se pedidos.");
    line.parser().addOptions({
        {"sqlite", "O ERP numa pasta SQLite.", "PASTA"},
        {"postgres", "O ERP num servidor PostgreSQL.", "CONNINFO"},
        {"demo", "Com os dados de demonstração."},
    });
    return line.run(app.arguments(), [&] {
        if (line.isSet("sqlite") == line.isSet("postgres"))
            throw pa::cli::UsageError("informe um banco: --sqlite PASTA ou --postgres CONNINFO");
        const bool demo = line.isSet("demo");
        if (line.isSet("sqlite")) {
            const std::string folder = line.value("sqlite").toStdString();
            erp::CreateSqlite(folder, demo);
            std::cout << "ERP created in " << folder << (demo ? " with demo data" : "") << "\n";
        } else {
            erp::CreatePostgres(line.conninfo("postgres"), demo);
            std::cout << "ERP created" << (demo ? " with demo data" : "") << "\n";
        }
        return 0;
    });
}
