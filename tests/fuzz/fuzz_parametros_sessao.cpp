// Any session rows a host leaves: each row is one parameter line, NAME=VALUE, its name without
// "*BDE*" and neither part with a line break; and a name without "=" finds the value of its first
// row, line breaks folded into blanks, as the library reads its parameters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "routines/rotinas_banco.h"

namespace {

std::string Dobrado(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<std::pair<std::string, std::string>> linhasSessao;
    std::string texto;
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
        std::string nome = in.ConsumeRandomLengthString(40);
        if (in.ConsumeBool())
            nome = "*BDE*" + nome;
        std::string valor = in.ConsumeRandomLengthString(60);
        texto += pa::LinhaParametroSessao(nome, valor);
        linhasSessao.emplace_back(std::move(nome), std::move(valor));
    }
    // As the library splits them.
    std::vector<std::string> linhas;
    std::istringstream fluxo(texto);
    for (std::string linha; std::getline(fluxo, linha);)
        linhas.push_back(linha);
    if (linhas.size() != linhasSessao.size())
        std::abort();

    std::vector<std::string> nomes;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const auto& [nome, valor] = linhasSessao[i];
        const std::string sufixo = "=" + Dobrado(valor);
        const std::string& linha = linhas[i];
        if (linha.size() < sufixo.size() ||
            linha.compare(linha.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
            std::abort();
        const std::string prefixo = linha.substr(0, linha.size() - sufixo.size());
        if (prefixo.find("*BDE*") != std::string::npos || prefixo.find('\r') != std::string::npos ||
            (nome.find("*BDE*") == std::string::npos && prefixo != Dobrado(nome)))
            std::abort();
        nomes.push_back(prefixo);
    }
    for (size_t i = 0; i < nomes.size(); ++i) {
        if (nomes[i].find('=') != std::string::npos)
            continue;
        size_t primeira = 0;
        while (nomes[primeira] != nomes[i])
            ++primeira;
        // A name that an earlier name ending in "=..." shadows is the host's own garbling.
        bool encoberto = false;
        for (size_t j = 0; j < primeira; ++j)
            encoberto = encoberto || linhas[j].compare(0, nomes[i].size() + 1, nomes[i] + "=") == 0;
        if (!encoberto &&
            pa::ValorParametro(linhas, nomes[i]) != Dobrado(linhasSessao[primeira].second))
            std::abort();
    }
    return 0;
}
