/*
 * Sends label bytes to a CUPS queue. JobSpool carries one job through its order of calls: the
 * constructor resolves the destination, creates the job and opens one document; Escrever streams
 * data into it; Concluir finishes the document so the job is scheduled. The destructor cancels any
 * job that was never concluded. ImprimirArquivoRaw drives this sequence for a whole file, or hands
 * the bytes to DesvioImpressao when that is active.
 */
#include "labels/spool_impressao.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "labels/desvio_impressao.h"

namespace pa::labels {
namespace {

// This deleter makes a destination returned by cupsGetNamedDest get released with cupsFreeDests on
// every path, including when an exception is thrown.
struct LiberarDestino {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using Destino = std::unique_ptr<cups_dest_t, LiberarDestino>;

int UltimoErro() {
    return static_cast<int>(cupsLastError());
}

}  // namespace

std::string ImpressoraPadrao() {
    Destino padrao(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    // Returns an empty string when CUPS reports no default destination.
    return padrao ? padrao->name : std::string();
}

JobSpool::JobSpool(const std::string& impressora, const std::string& titulo, const char* formato) {
    // An empty name passes nullptr, which asks CUPS for the default destination; impressora_ then
    // keeps the name it actually resolved to.
    Destino destino(cupsGetNamedDest(CUPS_HTTP_DEFAULT,
                                     impressora.empty() ? nullptr : impressora.c_str(), nullptr));
    if (!destino)
        throw ErroSpool(ErroSpool::Etapa::AbrirImpressora, UltimoErro(), cupsLastErrorString());
    impressora_ = destino->name;
    job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, impressora_.c_str(), titulo.c_str(), 0, nullptr);
    if (job_ == 0)
        throw ErroSpool(ErroSpool::Etapa::CriarJob, UltimoErro(), cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, impressora_.c_str(), job_, titulo.c_str(), formato,
                          1) != HTTP_STATUS_CONTINUE) {
        // The error code and text are captured before cancelling, so the cancel call cannot
        // replace the error that is reported.
        const int codigo = UltimoErro();
        const std::string detalhe = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, impressora_.c_str(), job_, 1);
        throw ErroSpool(ErroSpool::Etapa::CriarJob, codigo, detalhe);
    }
    // From this point the destructor has to close the open document before cancelling the job.
    documentoAberto_ = true;
}

JobSpool::~JobSpool() {
    // A concluded job is left to print. Otherwise any open document is closed first and the job is
    // cancelled with purge set.
    if (concluido_)
        return;
    if (documentoAberto_)
        cupsFinishDocument(CUPS_HTTP_DEFAULT, impressora_.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, impressora_.c_str(), job_, 1);
}

void JobSpool::Escrever(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        throw ErroSpool(ErroSpool::Etapa::CopiarArquivo, UltimoErro(), cupsLastErrorString());
}

void JobSpool::Concluir() {
    // The flag is cleared before the call, so if finishing fails the destructor does not finish
    // the document again and only cancels the job.
    documentoAberto_ = false;
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, impressora_.c_str()) != IPP_STATUS_OK)
        throw ErroSpool(ErroSpool::Etapa::Escalonar, UltimoErro(), cupsLastErrorString());
    concluido_ = true;
}

int ImprimirArquivoRaw(const std::string& impressora, const std::string& arquivo) {
    if (DesvioImpressao::Ativo()) {
        std::ifstream entrada(arquivo, std::ios::binary);
        std::stringstream bytes;
        bytes << entrada.rdbuf();
        // On the detour, both an unreadable file and a refused delivery are raised as ENOENT; a
        // delivered file returns job number 0.
        if (!entrada || !DesvioImpressao::Entregar(impressora, bytes.str()))
            throw ErroSpool(ErroSpool::Etapa::CopiarArquivo, ENOENT, std::strerror(ENOENT));
        return 0;
    }
    JobSpool job(impressora, arquivo, CUPS_FORMAT_RAW);
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada)
        throw ErroSpool(ErroSpool::Etapa::CopiarArquivo, errno ? errno : ENOENT,
                        std::strerror(errno ? errno : ENOENT));
    char bloco[8192];
    // The loop also sends the last partial block, because read fails at end of file while gcount
    // still holds the bytes it got. For example, a 20000-byte file goes out as 8192, 8192 and 3616
    // bytes.
    while (entrada.read(bloco, sizeof bloco) || entrada.gcount() > 0)
        job.Escrever(std::string_view(bloco, static_cast<size_t>(entrada.gcount())));
    if (entrada.bad())
        throw ErroSpool(ErroSpool::Etapa::CopiarArquivo, EIO, std::strerror(EIO));
    job.Concluir();
    // The job number is read after Concluir, so a failure to schedule throws instead of returning
    // a number.
    return job.numero();
}

}  // namespace pa::labels
