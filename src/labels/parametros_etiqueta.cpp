/*
 * Keeps a label query's parameters in an owning list that is searched by name in any letter case,
 * fills a ZPL template with each result column's values, and writes one finished label to a
 * printer port. PreencherModelo starts with the whole template as one layout piece. For each
 * column, Substituir splits the pieces around that column's markers and inserts the value as an
 * outside piece; the pieces then go to ComporZpl. EnviarParaPorta opens a PortaImpressora, writes
 * the text followed by CR LF, closes the port, and reports a port failure as an ErroEtiqueta.
 */
#include "labels/parametros_etiqueta.h"

#include <QString>

#include "common/number_text.h"
#include "common/text_encoding.h"
#include "db/query.h"
#include "labels/porta_impressora.h"
#include "labels/texto_zpl.h"
#include "routines/rotinas_banco.h"

namespace pa::labels {

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
    itens_.push_back(std::move(Value));
    // The item was just appended, so its index is the last one.
    return Count() - 1;
}

int TParametrosEtiquetaList::Add(std::string nome, TFieldType tipo, pa::Value valor) {
    return Add(std::make_unique<TParametrosEtiqueta>(
        TParametrosEtiqueta{std::move(nome), std::move(valor), tipo}));
}

TParametrosEtiqueta* TParametrosEtiquetaList::Get(int Index) const {
    // at() throws std::out_of_range for an index outside 0 to Count()-1; a negative index becomes
    // huge after the cast, so it throws as well.
    return itens_.at(static_cast<size_t>(Index)).get();
}

TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const std::string& ParamName) const {
    // Both sides are upper-cased, so "peso" finds an item named "PESO". When two items share a
    // name, the one added first is returned.
    const std::string procurado = UpperCase(ParamName);
    for (const auto& item : itens_)
        if (UpperCase(item->nome) == procurado)
            return item.get();
    return nullptr;
}

std::string TextoChave(double chave) {
    FormatSettings pontoDecimal = formatSettings();
    // The separator is forced to '.' whatever the locale's settings, so the key always reads with
    // a point.
    pontoDecimal.decimalSeparator = '.';
    return FloatToStr(chave, pontoDecimal);
}

namespace {

// This test is case-sensitive. A marker that appears only in another letter case is not replaced,
// even though Substituir would match it.
bool Contem(const std::vector<TrechoZpl>& trechos, const QString& marcador) {
    for (const TrechoZpl& t : trechos)
        if (QString::fromStdString(t.texto).contains(marcador, Qt::CaseSensitive))
            return true;
    return false;
}

// Every occurrence of the marker, in any letter case, becomes the value: text from outside the
// layout, also where it replaces a marker that an earlier column's value held.
void Substituir(std::vector<TrechoZpl>& trechos, const QString& marcador,
                const std::string& valor) {
    std::vector<TrechoZpl> r;
    for (TrechoZpl& t : trechos) {
        const QString texto = QString::fromStdString(t.texto);
        qsizetype de = 0;
        // Each search resumes after the end of the previous match. For example, "A<<X>>B<<x>>"
        // with marker "<<X>>" yields "A", value, "B", value, and then an empty piece.
        for (qsizetype achado; (achado = texto.indexOf(marcador, de, Qt::CaseInsensitive)) >= 0;
             de = achado + marcador.size()) {
            r.push_back({texto.mid(de, achado - de).toStdString(), t.externo});
            r.push_back({valor, true});
        }
        // A start of 0 means no match in this piece, so the piece is kept whole, keeping its
        // outside flag.
        if (de == 0)
            r.push_back(std::move(t));
        else
            r.push_back({texto.mid(de).toStdString(), t.externo});
    }
    trechos = std::move(r);
}

}  // namespace

std::string PreencherModelo(std::string modelo, const std::vector<ColunaEtiqueta>& colunas) {
    // The template itself is layout text, not outside text.
    std::vector<TrechoZpl> trechos{{std::move(modelo), false}};
    for (const auto& coluna : colunas) {
        const QString nome = QString::fromStdString(coluna.nome);
        const QString simples = "<<" + nome + ">>";
        if (Contem(trechos, simples))
            Substituir(trechos, simples, coluna.valor.asText());
        const QString unicode = "<<UNICODE " + nome + ">>";
        if (Contem(trechos, unicode)) {
            // The column text is decoded from hex into UTF-16, and the QString then turns it into
            // UTF-8 text.
            const std::u16string decodificado = DecodificarHexUnicode(coluna.valor.asText());
            Substituir(
                trechos, unicode,
                QString::fromUtf16(decodificado.data(), static_cast<qsizetype>(decodificado.size()))
                    .toStdString());
        }
    }
    return ComporZpl(trechos);
}

void EnviarParaPorta(const std::string& Texto, const std::string& Porta) {
    // Text of only whitespace opens no port at all.
    if (Trim(Texto).empty())
        return;
    try {
        // Only "TSPRN" selects the default printer here, because "PRN" is not accepted.
        PortaImpressora porta(Porta, EhImpressoraPadrao(Porta, false));
        porta.Escrever(Texto);
        porta.Escrever("\r\n");
        porta.Fechar();
    } catch (const ErroPorta&) {
        // Only port errors are reworded; any other exception passes through unchanged.
        throw ErroEtiqueta("Problemas ao abrir conexão com a porta " + Porta + " da impressora !");
    }
}

}  // namespace pa::labels
