/*
 * Turns scale frames into a weight, a stability flag and an accepted flag, keeping the previous
 * weight and repeat counters between frames, so frames must arrive in order. processarString first
 * checks the frame's length, then an optional weighing-sequence indicator, then, for protocol 2,
 * the bracket form. It then reads either a fixed-position number or a bracketed one, and derives
 * stability from a stable character, from repeated equal readings or from option overrides. A
 * rejected or unreadable frame restores the previous weight and stability and is marked
 * unprocessed. geraStringLeitura buffers a TCP byte stream and cuts frames that follow a start
 * character.
 */
#include "weighing/balanca.h"

#include <cmath>
#include <exception>
#include <optional>

#include "common/number_text.h"
#include "common/text_encoding.h"

namespace pa::weighing {
namespace {

// Cap on the unused TCP bytes kept between chunks; the oldest bytes are dropped first.
constexpr size_t kBufferTcpMaximo = 200;
// Frame length used when the options give no buffer size.
constexpr int kTamanhoQuadroTcpPadrao = 25;

std::string SemCrLf(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n')
            r.push_back(c);
    return r;
}

void ApagarPrimeiro(std::string& s, char c) {
    if (auto p = s.find(c); p != std::string::npos)
        s.erase(p, 1);
}

bool Contem(const std::string& s, char c) {
    return s.find(c) != std::string::npos;
}

// A fixed-position number field: after removing the first ',' and the first '.', only digits,
// blanks and at most one more '.' may remain; then it must convert with the process's format.
std::optional<double> NumeroDoCampo(std::string_view campo) {
    std::string valor(campo);
    // Example: "1.234,5" loses its ',' and then its first '.', giving "12345"; the decimals come
    // back by division in LerPeso.
    ApagarPrimeiro(valor, ',');
    ApagarPrimeiro(valor, '.');
    bool pontoVisto = false;
    for (char c : valor) {
        if (c == '.' && !pontoVisto) {
            pontoVisto = true;
        } else if (c != ' ' && (c < '0' || c > '9')) {
            return std::nullopt;
        }
    }
    return TryStrToFloat(valor);
}

}  // namespace

void TBalanca::RestaurarAnterior() {
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
    FStringProcessada = false;
}

double TBalanca::FatorDecimais() const {
    // Example: CasasDecimaisPeso 2 gives a factor of 100.
    return std::pow(10.0, opcoes_.CasasDecimaisPeso);
}

double TBalanca::LerPeso(std::string_view frame) const {
    const std::string limpo = SemCrLf(frame);
    const auto valor = NumeroDoCampo(Copy(limpo, opcoes_.PosicaoInicioPeso, opcoes_.TamanhoPeso));
    // Example: a field "012345" with 2 decimals reads 123.45. An unreadable field yields the
    // previous weight instead.
    return valor ? *valor / FatorDecimais() : FPesoAnterior;
}

std::string TBalanca::LerCaracterEstabilizacao(std::string_view frame) const {
    return std::string(Copy(frame, opcoes_.PosicaoCaracterEstabilizacao, 1));
}

double TBalanca::LerIndicadorPesagem(std::string_view frame) {
    const std::string limpo = SemCrLf(frame);
    const std::string_view resto = Copy(limpo, opcoes_.PosicaoInicioIndicadorPesagem, limpo.size());
    const size_t branco = resto.find(' ');
    // The indicator runs from its start position up to and including the first blank after it, and
    // the weight is taken to start right after. This rewrites both options on every frame.
    // Example: a start of 1 and a frame "12 0150" give a size of 3 and a weight position of 4.
    // Without a blank the size is 0 and the weight starts at the indicator's own position.
    opcoes_.TamanhoIndicadorPesagem =
        static_cast<int16_t>(branco == std::string_view::npos ? 0 : branco + 1);
    opcoes_.PosicaoInicioPeso = static_cast<int16_t>(opcoes_.PosicaoInicioIndicadorPesagem +
                                                     opcoes_.TamanhoIndicadorPesagem);
    const auto valor = NumeroDoCampo(
        Copy(limpo, opcoes_.PosicaoInicioIndicadorPesagem, opcoes_.TamanhoIndicadorPesagem));
    // An unreadable indicator returns the previous sequence, which processarString treats as no
    // new weighing.
    return valor ? *valor : vSeqPesagemAnterior;
}

double TBalanca::LerPesoEntreColchetes(std::string_view frame) {
    std::string s = SemCrLf(frame);
    ApagarPrimeiro(s, '[');
    ApagarPrimeiro(s, ']');
    const char decimal = formatSettings().decimalSeparator;
    // Dots become the process's decimal separator, so TryStrToFloat reads "[12.5]" as 12.5
    // whatever the format uses.
    for (char& c : s)
        if (c == '.')
            c = decimal;
    // A leading sign or digit marks the reading stable. A leading 'U' (or any other character)
    // marks it unstable; the 'U' is then stripped before conversion.
    FPesoEstavel = !s.empty() && (s[0] == '-' || (s[0] >= '0' && s[0] <= '9'));
    if (!s.empty() && s[0] == 'U')
        s.erase(0, 1);
    const auto valor = TryStrToFloat(s);
    if (!valor)
        return FPesoAnterior;
    // Counts consecutive frames whose value equals FPesoAnterior; any change resets the count to
    // 0.
    QuantidadeVezesPesoVerificado = *valor == FPesoAnterior ? QuantidadeVezesPesoVerificado + 1 : 0;
    // Without the scale's own stabilization, a reading is stable only after
    // QuantidadeVerificacoesPeso equal repeats, and never when that count is 0.
    if (opcoes_.UtilizaEstabilizacaoBalanca == 0 &&
        QuantidadeVezesPesoVerificado < opcoes_.QuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (opcoes_.QuantidadeVerificacoesPeso == 0 && opcoes_.UtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    // FPeso still holds the weight from before this frame, because processarString assigns the
    // result only after the return.
    FPesoAnterior = FPeso;
    return *valor;
}

void TBalanca::processarString(std::string_view stringBalanca) {
    FStringProcessada = false;
    // A TamanhoBuffer of 0 accepts frames of any length.
    if (opcoes_.TamanhoBuffer > 0 &&
        stringBalanca.size() != static_cast<size_t>(opcoes_.TamanhoBuffer)) {
        RestaurarAnterior();
        return;
    }
    if (opcoes_.FormaEnvioPeso == 1) {
        const double indicador = LerIndicadorPesagem(stringBalanca);
        // A changed indicator starts a new weighing: the weight drops to 0 as stable, the counters
        // reset and the frame counts as processed, all without reading the weight field.
        if (indicador != vSeqPesagemAnterior) {
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = indicador;
            return;
        }
    }
    if (opcoes_.ProtocoloCapturaPeso == 2) {
        std::string s(stringBalanca);
        ApagarPrimeiro(s, '[');
        ApagarPrimeiro(s, ']');
        // Rejected when, after one '[' and one ']' are removed, more brackets remain, or more than
        // one '.' is present, or a 'U' sits anywhere but first, or a second 'U' appears. "[U12.5]"
        // passes; "[12U.5]" is refused.
        bool rejeitado = Contem(s, '[') || Contem(s, ']');
        if (!rejeitado) {
            ApagarPrimeiro(s, '.');
            rejeitado = Contem(s, '.');
        }
        if (!rejeitado) {
            const size_t u = s.find('U');
            rejeitado = u != std::string::npos && u >= 1;
            if (!rejeitado) {
                ApagarPrimeiro(s, 'U');
                rejeitado = Contem(s, 'U');
            }
        }
        if (rejeitado) {
            RestaurarAnterior();
            return;
        }
        FStringProcessada = true;
    }
    try {
        if (opcoes_.ProtocoloCapturaPeso == 2) {
            FPeso = LerPesoEntreColchetes(stringBalanca);
        } else {
            FPeso = LerPeso(stringBalanca);
            QuantidadeVezesPesoVerificado =
                FPeso == FPesoAnterior ? QuantidadeVezesPesoVerificado + 1 : 0;
            // Later lines override earlier ones. Indicator mode marks the reading stable.
            // Otherwise the stable character at its position counts when stabilization is 1, and
            // repeats count when it is 0. A repeat count of 0 without stabilization forces false,
            // and Prt1 forces true last.
            if (opcoes_.FormaEnvioPeso == 1) {
                FPesoEstavel = true;
            } else if (opcoes_.UtilizaEstabilizacaoBalanca == 1 &&
                       LerCaracterEstabilizacao(stringBalanca) == opcoes_.CaracterPesoEstavel) {
                FPesoEstavel = true;
            } else {
                FPesoEstavel = opcoes_.UtilizaEstabilizacaoBalanca == 0 &&
                               QuantidadeVezesPesoVerificado >= opcoes_.QuantidadeVerificacoesPeso;
            }
            if (opcoes_.QuantidadeVerificacoesPeso == 0 && opcoes_.UtilizaEstabilizacaoBalanca == 0)
                FPesoEstavel = false;
            if (opcoes_.UtilizaProtocoloPrt1)
                FPesoEstavel = true;
            FPesoAnterior = FPeso;
            FPesoEstavelAnterior = FPesoEstavel;
        }
    } catch (const std::exception&) {
        // A reader that throws leaves the previous weight and stability in place.
        RestaurarAnterior();
        return;
    }
    if (opcoes_.ProtocoloCapturaPeso == 2) {
        // Protocol 2 accepts a weight only after three equal frames in a row, that is, two matches
        // of the last checked weight. Until then FPeso reverts and the frame counts as
        // unprocessed.
        QuantidadeChecagemPeso = FPeso == FPesoAnteriorChecagem ? QuantidadeChecagemPeso + 1 : 0;
        FPesoAnteriorChecagem = FPeso;
        if (QuantidadeChecagemPeso >= 2) {
            FStringProcessada = true;
        } else {
            FPeso = FPesoAnterior;
            FPesoEstavelAnterior = FPesoEstavel;
            FStringProcessada = false;
        }
    } else {
        FStringProcessada = true;
    }
}

void TBalanca::geraStringLeitura(std::string_view str, std::string& result) {
    try {
        const long n = opcoes_.TamanhoBuffer != 0 ? opcoes_.TamanhoBuffer : kTamanhoQuadroTcpPadrao;
        FStringSerial.append(str);
        // With fewer than n bytes buffered, result is left as it was.
        if (static_cast<long>(FStringSerial.size()) < n)
            return;
        size_t inicio = std::string::npos;
        for (size_t i = 0; i < FStringSerial.size(); ++i) {
            if (static_cast<unsigned char>(FStringSerial[i]) == opcoes_.CaracterInicioString) {
                inicio = i;
                break;
            }
        }
        if (inicio == std::string::npos) {
            // With no start character, result empties but the bytes stay, trimmed by the cap
            // below.
            result.clear();
        } else {
            // The frame starts right after the start character. Example: n 5 and a buffer
            // "xS12345" with S at index 1 give p 2 and the frame "12345"; then n + p = 7 bytes
            // (the junk, the start character and the frame) are erased.
            const long p = static_cast<long>(inicio) + 1;
            const std::string_view quadro = Copy(FStringSerial, p + 1, n);
            if (static_cast<long>(quadro.size()) == n) {
                result.assign(quadro);
                FStringSerial.erase(0, static_cast<size_t>(n + p));
            } else {
                result.clear();
                // With the frame still incomplete, the buffer is cut to begin at the start
                // character and waits for more bytes.
                FStringSerial.erase(0, inicio);
            }
        }
        if (FStringSerial.size() > kBufferTcpMaximo)
            FStringSerial.erase(0, FStringSerial.size() - kBufferTcpMaximo);
    } catch (const std::exception&) {
        // Any exception drops the buffered bytes along with the result.
        FStringSerial.clear();
        result.clear();
    }
}

}  // namespace pa::weighing
