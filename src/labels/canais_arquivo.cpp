/*
 * Delivers a label file to the printer by one of two channels, a port opened directly or a raw job
 * in the print queue, and turns each channel's failure into a message for the operator through
 * `avisar`. The port path reads the whole file before it opens the port, so a read failure never
 * leaves a port open. The queue path hands the file to ImprimirArquivoRaw and maps the failing
 * stage reported by ErroSpool to a message and a return code.
 */
#include "labels/canais_arquivo.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text_encoding.h"
#include "labels/porta_impressora.h"
#include "labels/spool_impressao.h"

namespace pa::labels {

bool EnviarArquivoPorta(const std::string& arquivo, const std::string& porta,
                        const AvisoOperador& avisar) {
    std::error_code erro;
    // A missing file, or one whose existence cannot be checked (the error_code overload reports
    // rather than throws), returns false with no message.
    if (!std::filesystem::exists(arquivo, erro))
        return false;
    bool enviado = true;
    // Every port failure goes through here: the message is shown at font size 20 with the error
    // sound, and the result becomes false, but later steps still run, so a failed write is still
    // followed by Fechar.
    auto falha = [&](const std::string& texto) {
        avisar(texto, 20, true);
        enviado = false;
    };

    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) {
        falha("Problemas ao acessar o arquivo de impressão \"" + arquivo + "\"!");
        return false;
    }
    std::string texto, linha;
    // getline drops the LF and the next step drops the CR of a CRLF line, so the lines are joined
    // with no separator: "A\r\nB\r\n" becomes "AB".
    while (std::getline(entrada, linha)) {
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        texto += linha;
    }
    if (entrada.bad()) {
        falha("Problemas ao ler o arquivo de impressão \"" + arquivo + "\"!");
        return false;
    }
    // An empty file, or one holding only line breaks, counts as sent without the port ever being
    // opened.
    if (texto.empty())
        return true;

    std::unique_ptr<PortaImpressora> saida;
    try {
        saida = std::make_unique<PortaImpressora>(porta, EhImpressoraPadrao(porta, true));
    } catch (const ErroPorta& e) {
        falha(e.etapa() == ErroPorta::Etapa::Preparar
                  ? "Problemas ao abrir conexão com a porta " + porta + " da impressora !"
                  : "Problemas ao abrir a porta " + porta + " da impressora !");
        return false;
    }
    try {
        // The file is already in the printer's 8-bit code page: its bytes go as they are.
        saida->Escrever(texto);
        saida->Escrever("\r\n");
    } catch (const ErroPorta&) {
        falha("Problemas ao enviar dados para a impressora !");
    }
    try {
        saida->Fechar();
    } catch (const ErroPorta&) {
        falha("Problemas ao fechar a conexão com a impressora !");
    }
    // True only when no step called `falha`; a write failure and a close failure can both be shown
    // for the same file.
    return enviado;
}

int EnviarArquivoSpool(const std::string& arquivo, const std::string& impressora,
                       const AvisoOperador& avisar) {
    try {
        ImprimirArquivoRaw(impressora, arquivo);
        return 0;
    } catch (const ErroSpool& e) {
        // The code appears in three of the four messages; the message for a missing default
        // printer leaves it out.
        const std::string codigo = std::to_string(e.codigo());
        std::string texto;
        switch (e.etapa()) {
            case ErroSpool::Etapa::AbrirImpressora:
                texto =
                    "Impressora Padrão não localizada !\rCaso não exista impressora Padrão "
                    "Instale uma ou use impressão diretamente para porta da Impressora "
                    "selecionando por exemplo a porta \"LPT1\"!";
                break;
            case ErroSpool::Etapa::CriarJob:
                texto =
                    "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico "
                    "do Erro => " +
                    codigo;
                break;
            case ErroSpool::Etapa::CopiarArquivo:
                texto =
                    "Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo "
                    "Técnico do Erro => " +
                    codigo;
                break;
            case ErroSpool::Etapa::Escalonar:
                texto =
                    "Problemas ao escalonar impressão na fila de Impressão!\r\rCódigo Técnico do "
                    "Erro => " +
                    codigo;
                break;
        }
        // Queue messages use font size 9, against the port's 20, both with the error sound.
        avisar(texto, 9, true);
        // A failure that carries code 0 still returns -1, so any nonzero result means the job was
        // not queued.
        return e.codigo() != 0 ? e.codigo() : -1;
    }
}

}  // namespace pa::labels
