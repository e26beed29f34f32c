#include "labels/parametros_etiqueta.h"

#include <QString>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "db/query.h"
#include "labels/porta_impressora.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
    itens_.push_back(std::move(Value));
    return Count() - 1;
}

int TParametrosEtiquetaList::Add(std::string nome, TFieldType tipo, pa::Value valor) {
    return Add(std::make_unique<TParametrosEtiqueta>(
        TParametrosEtiqueta{std::move(nome), std::move(valor), tipo}));
}

TParametrosEtiqueta* TParametrosEtiquetaList::Get(int Index) const {
    return itens_.at(static_cast<size_t>(Index)).get();
}

TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const std::string& ParamName) const {
    const std::string procurado = UpperCase(ParamName);
    for (const auto& item : itens_)
        if (UpperCase(item->nome) == procurado)
            return item.get();
    return nullptr;
}

std::string TextoChave(double chave) {
    FormatSettings pontoDecimal = formatSettings();
    pontoDecimal.decimalSeparator = '.';
    return FloatToStr(chave, pontoDecimal);
}

std::string PreencherModelo(std::string modelo, const std::vector<ColunaEtiqueta>& colunas) {
    QString texto = QString::fromStdString(modelo);
    for (const auto& coluna : colunas) {
        const QString nome = QString::fromStdString(coluna.nome);
        const QString simples = "<<" + nome + ">>";
        if (texto.contains(simples, Qt::CaseSensitive))
            texto.replace(simples, QString::fromStdString(coluna.valor.asText()),
                          Qt::CaseInsensitive);
        const QString unicode = "<<UNICODE " + nome + ">>";
        if (texto.contains(unicode, Qt::CaseSensitive)) {
            const std::u16string decodificado = DecodificarHexUnicode(coluna.valor.asText());
            texto.replace(unicode,
                          QString::fromUtf16(decodificado.data(),
                                             static_cast<qsizetype>(decodificado.size())),
                          Qt::CaseInsensitive);
        }
    }
    return texto.toStdString();
}

void EnviarParaPorta(const std::string& Texto, const std::string& Porta) {
    if (Trim(Texto).empty())
        return;
    try {
        PortaImpressora porta(Porta, EhImpressoraPadrao(Porta, false));
        porta.Escrever(Texto);
        porta.Escrever("\r\n");
        porta.Fechar();
    } catch (const ErroPorta&) {
        throw ErroEtiqueta("Problemas ao abrir conexão com a porta " + Porta + " da impressora !");
    }
}

}  // namespace pa::labels
