// The print queue (CUPS): raw jobs with a file's bytes unchanged, and plain-text jobs on the
// default printer.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pa::labels {

// A step of a queue job failed; `codigo` is the queue's (or the system's) error code.
class ErroSpool : public std::runtime_error {
  public:
    enum class Etapa { AbrirImpressora, CriarJob, CopiarArquivo, Escalonar };
    ErroSpool(Etapa etapa, int codigo, const std::string& detalhe)
        : std::runtime_error(detalhe), etapa_(etapa), codigo_(codigo) {}
    Etapa etapa() const { return etapa_; }
    int codigo() const { return codigo_; }

  private:
    Etapa etapa_;
    int codigo_;
};

// The default printer's name; empty when the queue has none.
std::string ImpressoraPadrao();

// One job on a queue (the default one when `impressora` is empty), fed in pieces and scheduled by
// Concluir; a job not concluded is cancelled when the object goes away.
class JobSpool {
  public:
    // Opens the printer and creates the job (throws ErroSpool AbrirImpressora or CriarJob).
    // `formato`: the document's MIME type ("application/vnd.cups-raw", "text/plain").
    JobSpool(const std::string& impressora, const std::string& titulo, const char* formato);
    ~JobSpool();
    JobSpool(const JobSpool&) = delete;
    JobSpool& operator=(const JobSpool&) = delete;

    const std::string& impressora() const { return impressora_; }
    int numero() const { return job_; }
    void Escrever(std::string_view bytes);  // throws ErroSpool(CopiarArquivo)
    void Concluir();                        // throws ErroSpool(Escalonar)

  private:
    std::string impressora_;
    int job_ = 0;
    bool documentoAberto_ = false;
    bool concluido_ = false;
};

// The file's bytes, unchanged, as one raw job (throws ErroSpool; a missing or unreadable file
// fails at the copy with the system's error code); handed to the DesvioImpressao in place, if
// one is, instead of the queue.
int ImprimirArquivoRaw(const std::string& impressora, const std::string& arquivo);

}  // namespace pa::labels
