// A label printed with an export layout: the label statement built from the layout's fields over
// its data query, its rows written as a label file, and the file sent to the printer port or the
// print queue. A layout with a Unicode field goes straight to the port instead, as UTF-8 text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "labels/aviso_operador.h"
#include "labels/etiqueta.h"

namespace pa::labels {

// Takes back what the run recorded for the box whose label failed; `motivo` starts with its code.
using DesfazerCaixa = std::function<void(const std::string& motivo)>;

// The layout's row of ORNIX_VEN.LAYOUT_EXP.
struct LayoutExportacao {
    std::string id, descricao, sql;
    double ativo = 1;
};

// Creates the label file of box `numeroCaixa` in `pasta` (ending in '/'), empty, under a name no
// other run has, and returns its name.
std::string CriarArquivoEtiqueta(const std::string& pasta, const std::string& numeroCaixa);

class TImpressaoExportacao {
  public:
    // `etiqueta` must outlive the object.
    TImpressaoExportacao(const TEtiqueta& etiqueta, int quantidadeEtiquetasInternas,
                         std::string dataBaseName, AvisoOperador avisar, DesfazerCaixa desfazer);

    // Prints the label with the layout `chave`. True when it reached its channel; a failure is
    // shown to the operator, undoes the box once and gives false. A printed label marks the
    // carcass records printed, which may throw and end the run.
    bool Imprimir(double chave, const LayoutExportacao& layout);

    // The folder of the label files.
    static std::string PastaEtiquetas();

  private:
    // What building gives: the data query with the run's parameters bound, and the label
    // statement over it, both open.
    struct Instrucao {
        std::unique_ptr<db::Query> dados, linhas;
        std::vector<bool> externos;  // per column of `linhas`: a value of the data query
        bool direta = false;         // a Unicode field: the label goes straight to the port
    };
    // Build.
    Instrucao Montar(double chave, const std::string& sqlDados) const;
    void VincularParametros(db::Query& dados) const;
    // The rows as the file's lines (written in the printer's 8-bit code page). The data query's
    // values are outside text for the label's ZPL (ComporZpl).
    static std::string TextoArquivo(const Instrucao& instrucao);
    // The rows as one text for the port, Unicode fields decoded.
    static std::string TextoDireto(const Instrucao& instrucao);
    // Send: the file through the print queue or to the label's port.
    bool Enviar(const std::string& arquivo) const;

    // Takes back what a failed label recorded.
    void DesfazerEtiqueta(const std::string& motivo);

    const TEtiqueta& etiqueta_;
    int quantidadeEtiquetasInternas_;
    std::string dataBaseName_;
    AvisoOperador avisar_;
    DesfazerCaixa desfazer_;
    bool desfeita_ = false;
};

}  // namespace pa::labels
