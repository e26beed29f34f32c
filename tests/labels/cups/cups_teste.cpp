/*
 * Starts a private CUPS scheduler for tests through a script, in a temporary folder, and reads
 * what its file-backed queue printed. The single instance is built on the first call to instancia:
 * it creates the folder, picks a free loopback port, runs the start script and sets CUPS_SERVER so
 * that later libcups calls in the process reach it. A failed start throws. The destructor stops
 * the scheduler and removes the folder, ignoring errors.
 */
#include "tests/labels/cups/cups_teste.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "tools/sim/free_port.h"

namespace pa::test {
namespace {

// A missing or unreadable file gives an empty string.
std::string Ler(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

CupsTeste& CupsTeste::instancia() {
    static CupsTeste cups;
    return cups;
}

CupsTeste::CupsTeste() {
    std::string modelo = (std::filesystem::temp_directory_path() / "pa-cups-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer in place, so modelo then holds the created
    // folder's path.
    if (!::mkdtemp(modelo.data()))
        throw std::runtime_error("mkdtemp failed");
    pasta_ = modelo;
    const int porta = sim::FreeLoopbackPort();
    const std::string comando = std::string(PA_SOURCE_DIR) + "/scripts/test-cups start '" +
                                pasta_.string() + "' " + std::to_string(porta);
    if (std::system(comando.c_str()) != 0)
        throw std::runtime_error("the test CUPS did not start: " + comando);
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(porta)).c_str(), 1);
}

CupsTeste::~CupsTeste() {
    const std::string comando =
        std::string(PA_SOURCE_DIR) + "/scripts/test-cups stop '" + pasta_.string() + "'";
    (void)std::system(comando.c_str());
    std::error_code ignorado;
    std::filesystem::remove_all(pasta_, ignorado);
}

std::string CupsTeste::Impresso() const {
    return Ler(pasta_ / "out" / "etiquetas.out");
}

std::string CupsTeste::AguardarImpresso(size_t bytes, std::chrono::seconds limite) const {
    return AguardarConteudo(pasta_ / "out" / "etiquetas.out", bytes, limite);
}

size_t Ocorrencias(const std::string& impresso, const std::string& trecho) {
    size_t n = 0;
    // The next search starts one character on, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t p = impresso.find(trecho); p != std::string::npos; p = impresso.find(trecho, p + 1))
        ++n;
    return n;
}

std::string AguardarConteudo(const std::filesystem::path& arquivo, size_t bytes,
                             std::chrono::milliseconds limite) {
    const int fd = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(fd, arquivo.parent_path().c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE);
    const auto fim = std::chrono::steady_clock::now() + limite;
    std::string conteudo = Ler(arquivo);
    // On timeout the shorter content read last is returned, so callers must check the size.
    while (conteudo.size() < bytes) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            fim - std::chrono::steady_clock::now());
        if (resta.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        // A wake-up and a timeout both lead to a full re-read. Reading the events only drains
        // them.
        if (::poll(&p, 1, static_cast<int>(resta.count())) > 0) {
            char eventos[4096];
            (void)!::read(fd, eventos, sizeof eventos);
        }
        conteudo = Ler(arquivo);
    }
    ::close(fd);
    return conteudo;
}

}  // namespace pa::test
