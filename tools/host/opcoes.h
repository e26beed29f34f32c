// The host program's command line: one parser, every number checked.
#pragma once

#include <QStringList>
#include <filesystem>
#include <string>
#include <variant>

// The folder of this program's executable; the library and the data are found relative to it,
// in the build folder as where the package installs them.
std::filesystem::path PastaDoPrograma();
// The library in the folder above the program's: ../libproducao_automatizada.so.N.
std::string BibliotecaPadrao();

struct Opcoes {
    std::string sqlite, postgres, biblioteca = BibliotecaPadrao();
    int idioma = 1, empresa = 1;
    bool demo = false, modal = true, headless = false;
    bool asuan = false;      // --asuan: the demo on the Asuan line, its boxes over OPC UA
    int linha = 0;           // --linha: the line picked when the window opens (0: none)
    bool iniciar = false;    // --iniciar: the station started on that line, as F10 starts it
    bool verificar = false;  // --verificar: what the station needs on that line, checked
    std::string log;         // --log: where a headless run writes its log (empty: stderr)
    int caixas = 20;         // --boxes: how many boxes the demo's controller sends
    int intervaloMs = -1;    // --intervalo: pause between the demo's boxes (-1: by screen)
    bool resumo = false;     // --resumo: the day's figures of --linha on stdout, then the end
    std::string data;        // --data: their production day, DD/MM/YYYY (empty: the server's)
    bool json = false;       // --json: the figures as one JSON object
};

// What the command line asks for: the options to run with, or an end with its exit code (0 for
// --help, whose usage goes to stdout; 2 for a usage error, explained on stderr).
struct FimImediato {
    int codigo;
};
std::variant<Opcoes, FimImediato> LerOpcoes(const QStringList& argumentos);
