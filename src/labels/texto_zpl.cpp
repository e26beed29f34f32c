/*
 * Joins layout pieces and outside pieces of ZPL in their given order. Composicao copies layout
 * text as it arrives and tracks the current ^FH indicator. From a ^FD or ^FV on, it holds the
 * field's pieces until the next layout command or the end of the label. It then escapes any caret
 * or tilde in the outside pieces as hexadecimal, first inserting a ^FH at the field's start if the
 * field had none. AparaTrechos trims a whole line across piece boundaries while each surviving
 * part keeps its origin.
 */
#include "labels/texto_zpl.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/text_encoding.h"

namespace pa::labels {

namespace {

bool Prefixo(char c) {
    return c == '^' || c == '~';
}

char Maiuscula(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The indicator for a field that had no ^FH: one that its layout text does not use.
char IndicadorLivre(const std::vector<TrechoZpl>& dados) {
    // Candidates are tried in this order, and only layout pieces count as using one; when every
    // candidate is taken, '_' is returned anyway.
    for (char c : std::string_view("_\\|#@$%&*+")) {
        bool usado = false;
        for (const TrechoZpl& t : dados)
            usado = usado || (!t.externo && t.texto.find(c) != std::string::npos);
        if (!usado)
            return c;
    }
    return '_';
}

std::string Escapar(const std::string& texto, char indicador) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string r;
    for (char c : texto) {
        // Such a character becomes the indicator followed by two hex digits: with indicator '_', a
        // '^' is written as _5E.
        if (Prefixo(c) || c == indicador) {
            const auto b = static_cast<unsigned char>(c);
            r += indicador;
            r += kHex[b >> 4];
            r += kHex[b & 0xF];
        } else {
            r += c;
        }
    }
    return r;
}

class Composicao {
  public:
    void Layout(const std::string& texto) {
        for (size_t i = 0; i < texto.size(); ++i) {
            const char c = texto[i];
            if (!Prefixo(c)) {
                // A plain run reaches up to the next caret or tilde. i is set one short so the
                // loop's ++i lands on that prefix, and the run goes through Escrever so that
                // inside a field's data it is held together with that data.
                const size_t fim = std::min(texto.find_first_of("^~", i), texto.size());
                Escrever(texto.substr(i, fim - i), false);
                i = fim - 1;
                continue;
            }
            // Any command ends the current field's data, so the held data is flushed before the
            // command is copied.
            FecharDados();
            // These are the two letters after the prefix, upper-cased; the command is empty when
            // the text ends within two characters of the prefix.
            const std::string comando =
                i + 2 < texto.size() ? std::string{Maiuscula(texto[i + 1]), Maiuscula(texto[i + 2])}
                                     : std::string();
            if (c == '^' && (comando == "FD" || comando == "FV")) {
                // inicioCampo_ records where ^FD or ^FV begins in saida_, so that FecharDados can
                // insert a ^FH in front of it.
                inicioCampo_ = saida_.size();
                saida_ += texto.substr(i, 3);
                i += 2;
                emDados_ = true;
                continue;
            }
            if (c == '^' && comando == "FH") {
                // ^FHa: a is the indicator, '_' unless given.
                const bool dado = i + 3 < texto.size() && !Prefixo(texto[i + 3]) &&
                                  static_cast<unsigned char>(texto[i + 3]) > ' ';
                indicador_ = dado ? texto[i + 3] : '_';
            } else if (c == '^' && (comando == "FS" || comando == "XA" || comando == "XZ")) {
                // ^FS, ^XA and ^XZ end the field or the label, so the next field starts with no
                // indicator.
                indicador_.reset();
            }
            // Only the prefix character is copied here; the command's letters follow as plain text
            // on the next pass of the loop.
            saida_ += c;
        }
    }

    void Externo(const std::string& texto) { Escrever(texto, true); }

    std::string Fim() {
        FecharDados();
        // saida_ is moved out, so Fim gives the composed text only once.
        return std::move(saida_);
    }

  private:
    void Escrever(const std::string& texto, bool externo) {
        if (emDados_)
            dados_.push_back({texto, externo});
        else
            saida_ += texto;
    }

    // The field's data ends at a command of the layout (or at the label's end).
    void FecharDados() {
        if (!emDados_)
            return;
        emDados_ = false;
        std::optional<char> indicador = indicador_;
        // Without a layout ^FH, escaping is done only when an outside piece holds a prefix. With a
        // ^FH, outside pieces are always escaped, including any use of the indicator itself.
        if (!indicador) {
            bool prefixos = false;
            for (const TrechoZpl& t : dados_)
                prefixos =
                    prefixos || (t.externo && t.texto.find_first_of("^~") != std::string::npos);
            if (prefixos) {
                indicador = IndicadorLivre(dados_);
                // Inserting at inicioCampo_ places ^FH before ^FD, and the held data is appended
                // after the insertion, so no stored offset has to shift.
                saida_.insert(inicioCampo_, std::string("^FH") + *indicador);
            }
        }
        for (const TrechoZpl& t : dados_)
            saida_ += t.externo && indicador ? Escapar(t.texto, *indicador) : t.texto;
        dados_.clear();
    }

    std::string saida_;
    bool emDados_ = false;
    size_t inicioCampo_ = 0;
    std::optional<char> indicador_;  // the ^FH of the field being composed
    std::vector<TrechoZpl> dados_;   // its data so far
};

}  // namespace

std::string ComporZpl(const std::vector<TrechoZpl>& trechos) {
    Composicao composicao;
    for (const TrechoZpl& t : trechos) {
        if (t.externo)
            composicao.Externo(t.texto);
        else
            composicao.Layout(t.texto);
    }
    return composicao.Fim();
}

void AparaTrechos(std::vector<TrechoZpl>& linha) {
    std::string junta;
    for (const TrechoZpl& t : linha)
        junta += t.texto;
    const std::string aparada = Trim(junta);
    // This is the offset of the trimmed text within the joined line. An all-blank line starts at
    // the end, so no piece survives.
    const size_t inicio = aparada.empty() ? junta.size() : junta.find(aparada);
    const size_t fim = inicio + aparada.size();
    std::vector<TrechoZpl> r;
    size_t posicao = 0;
    for (TrechoZpl& t : linha) {
        // Each piece keeps only its overlap with the trimmed span, measured from the piece's own
        // start. For pieces "  a" and "b ", the span is 2 to 4, giving "a" and "b".
        const size_t de = std::max(posicao, inicio), ate = std::min(posicao + t.texto.size(), fim);
        if (de < ate)
            r.push_back({t.texto.substr(de - posicao, ate - de), t.externo});
        posicao += t.texto.size();
    }
    linha = std::move(r);
}

}  // namespace pa::labels
