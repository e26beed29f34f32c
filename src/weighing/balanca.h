// TBalanca: turns the text frames a scale sends into a weight, a stability flag and whether the
// frame was accepted; also assembles frames out of a TCP scale's byte stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/datetime.h"

namespace pa::weighing {

// How a scale's frames are read, from its item's parameters. Positions are 1-based.
struct OpcoesBalanca {
    int16_t PosicaoCaracterEstabilizacao = 0;
    std::string CaracterPesoEstavel;
    int16_t PosicaoInicioPeso = 0;
    int16_t TamanhoPeso = 0;
    int16_t CasasDecimaisPeso = 0;
    int16_t UtilizaEstabilizacaoBalanca = 0;
    int16_t QuantidadeVerificacoesPeso = 0;
    bool UtilizaProtocoloPrt1 = false;
    int16_t ProtocoloCapturaPeso = 0;
    int32_t CaracterInicioString = 0;
    int16_t TamanhoBuffer = 0;
    int16_t FormaEnvioPeso = 0;
    int16_t PosicaoInicioIndicadorPesagem = 0;
    int16_t TamanhoIndicadorPesagem = 0;
};

// Frames are byte strings: one byte is one character (scales speak 8-bit text). Used by one
// thread only.
class TBalanca {
  public:
    TBalanca() = default;  // everything 0, false or empty

    // The reading options; set before the first frame.
    OpcoesBalanca& Opcoes() { return opcoes_; }
    const OpcoesBalanca& Opcoes() const { return opcoes_; }

    // One frame: updates Peso, PesoEstavel and StringProcessada. Never raises.
    void processarString(std::string_view stringBalanca);
    // Appends a chunk received from a TCP scale; when a whole frame is buffered, writes it (without
    // its start character) to `result`, otherwise leaves `result` as it was or empties it.
    void geraStringLeitura(std::string_view str, std::string& result);

    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void SetStringProcessada(bool v) { FStringProcessada = v; }
    TDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void SetUltimaLeituraBalanca(TDateTime v) { FUltimaLeituraBalanca = v; }

    // The TCP bytes received and not yet used, for diagnostics.
    const std::string& BufferTcp() const { return FStringSerial; }

  private:
    double LerPeso(std::string_view frame) const;
    std::string LerCaracterEstabilizacao(std::string_view frame) const;
    double LerIndicadorPesagem(std::string_view frame);
    double LerPesoEntreColchetes(std::string_view frame);
    double FatorDecimais() const;
    void RestaurarAnterior();

    OpcoesBalanca opcoes_;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    TDateTime FUltimaLeituraBalanca = 0;

    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    bool FPesoEstavelAnterior = false;
    std::string FStringSerial;
    int32_t QuantidadeVezesPesoVerificado = 0;
    int32_t QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;
};

}  // namespace pa::weighing
