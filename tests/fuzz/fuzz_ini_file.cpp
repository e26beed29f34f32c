// Any text read as an INI file: reading never crashes, and what it writes back reads the same
// (every section, every key, every value), so a saved file never changes meaning; any value set
// reads back as set, its line breaks folded to blanks.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/ini_file.h"

namespace {

void MesmoConteudo(const pa::IniFile& a, const pa::IniFile& b) {
    if (a.sections() != b.sections())
        std::abort();
    std::vector<std::string> secoes = a.sections();
    secoes.emplace_back();
    for (const std::string& s : secoes) {
        if (a.keys(s) != b.keys(s))
            std::abort();
        for (const std::string& k : a.keys(s))
            if (a.value(s, k) != b.value(s, k))
                std::abort();
    }
}

// Section and key names are the program's own: letters, digits and "_".
std::string Nome(FuzzedDataProvider& in) {
    std::string nome = in.ConsumeRandomLengthString(16);
    std::erase_if(nome,
                  [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; });
    return nome.empty() ? std::string("k") : nome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string secao = Nome(in);
    const std::string chave = Nome(in);
    const std::string valor = in.ConsumeRandomLengthString(32);
    pa::IniFile ini = pa::IniFile::parse(in.ConsumeRemainingBytesAsString());
    MesmoConteudo(ini, pa::IniFile::parse(ini.text()));
    ini.setValue(secao, chave, valor);
    const pa::IniFile relido = pa::IniFile::parse(ini.text());
    MesmoConteudo(ini, relido);
    std::string esperado = valor;
    std::replace_if(
        esperado.begin(), esperado.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    if (relido.value(secao, chave) != esperado)
        std::abort();
    return 0;
}
