// A private CUPS scheduler for the tests of a program: started on first use with a raw default
// queue whose device is a file, stopped when the program ends. CUPS_SERVER points libcups at it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace pa::test {

class CupsTeste {
  public:
    static CupsTeste& instancia();
    ~CupsTeste();

    // What the default queue has printed so far.
    std::string Impresso() const;
    // Waits until the queue has printed at least `bytes` bytes or the time is up; the output.
    std::string AguardarImpresso(size_t bytes, std::chrono::seconds limite) const;

  private:
    CupsTeste();
    std::filesystem::path pasta_;
};

// How many times `trecho` occurs in `impresso` (a "^XA" per label, for instance).
size_t Ocorrencias(const std::string& impresso, const std::string& trecho);

// Waits until `arquivo` holds at least `bytes` bytes (watching its folder) or the time is up.
std::string AguardarConteudo(const std::filesystem::path& arquivo, size_t bytes,
                             std::chrono::milliseconds limite);

}  // namespace pa::test
