/*
 * Runs a private PostgreSQL cluster in a temporary folder through scripts/pg-cluster, started with
 * the durable option, so a test can stop and restart it. CriarErp creates the erp database and
 * loads the demo ERP into it. Every cluster action goes through Cluster, which throws when the
 * script exits with an error.
 */
#include "tests/support/servidor_proprio.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "erp/erp.h"

namespace pa::test {

ServidorProprio::ServidorProprio() {
    std::string modelo = (std::filesystem::temp_directory_path() / "pa_pg_XXXXXX").string();
    if (!mkdtemp(modelo.data()))
        throw std::runtime_error("cannot create a temporary folder");
    pasta_ = modelo;
    // The server runs as its own user, who must reach the cluster's folder.
    std::filesystem::permissions(
        pasta_, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
        std::filesystem::perm_options::add);
    // Durable, as a plant's server: what it committed survives its immediate stops.
    conninfo_ = Cluster("start", "--durable");
}

ServidorProprio::~ServidorProprio() {
    try {
        Cluster("stop");
    } catch (const std::exception&) {
        // Already stopped.
    }
    std::error_code ignorado;
    std::filesystem::remove_all(pasta_, ignorado);
}

std::string ServidorProprio::CriarErp() {
    // The result and the connection are freed before any throw, and the message is copied first,
    // so nothing leaks when the create fails.
    PGconn* c = PQconnectdb(conninfo_.c_str());
    PGresult* r = PQexec(c, "CREATE DATABASE erp");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string erro = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("CREATE DATABASE erp: " + erro);
    std::string erp = conninfo_;
    // The conninfo the start script prints must contain "dbname=postgres", 15 characters, which is
    // swapped for the new database; without it find yields npos and replace throws
    // std::out_of_range.
    erp.replace(erp.find("dbname=postgres"), 15, "dbname=erp");
    erp::CreatePostgres(erp, true);
    return erp;
}

void ServidorProprio::Parar() {
    Cluster("stop");
}

void ServidorProprio::Iniciar() {
    Cluster("start");
}

// Quotes the script path and the cluster folder for the shell, collects what the script prints,
// and throws on a non-zero exit. Trailing newlines are trimmed, so the output of start becomes the
// conninfo that the constructor keeps.
std::string ServidorProprio::Cluster(const std::string& comando, const std::string& opcao) {
    const std::string linha = "'" PA_SOURCE_DIR "/scripts/pg-cluster' " + comando + " '" +
                              (pasta_ / "pg").string() + "' " + opcao;
    FILE* saida = popen(linha.c_str(), "r");
    if (!saida)
        throw std::runtime_error("cannot run " + linha);
    std::string texto;
    std::array<char, 256> bloco;
    while (fgets(bloco.data(), static_cast<int>(bloco.size()), saida))
        texto += bloco.data();
    if (pclose(saida) != 0)
        throw std::runtime_error(linha + " failed");
    while (!texto.empty() && texto.back() == '\n')
        texto.pop_back();
    return texto;
}

}  // namespace pa::test
