// TBalanca: turns the text frames a scale sends into a weight, a stability flag and whether the
// frame was accepted; also assembles frames out of a TCP scale's byte stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/datetime.h"

namespace pa::weighing {

// Frames are byte strings: one byte is one character (scales speak 8-bit text). Positions are
// 1-based. Used by one thread only.
class TBalanca {
  public:
    TBalanca() = default;  // everything 0, false or empty

    // One frame: updates Peso, PesoEstavel and StringProcessada. Never raises.
    void processarString(std::string_view stringBalanca);
    // Appends a chunk received from a TCP scale; when a whole frame is buffered, writes it (without
    // its start character) to `result`, otherwise leaves `result` as it was or empties it.
    void geraStringLeitura(std::string_view str, std::string& result);

    int16_t PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(int16_t v) { FPosicaoCaracterEstabilizacao = v; }
    const std::string& CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(std::string v) { FCaracterPesoEstavel = std::move(v); }
    int16_t PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(int16_t v) { FPosicaoInicioPeso = v; }
    int16_t TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(int16_t v) { FTamanhoPeso = v; }
    int16_t CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(int16_t v) { FCasasDecimaisPeso = v; }
    int16_t UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(int16_t v) { FUtilizaEstabilizacaoBalanca = v; }
    int16_t QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(int16_t v) { FQuantidadeVerificacoesPeso = v; }
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    int16_t ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(int16_t v) { FProtocoloCapturaPeso = v; }
    int32_t CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(int32_t v) { FCaracterInicioString = v; }
    TDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(TDateTime v) { FUltimaLeituraBalanca = v; }
    int16_t TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(int16_t v) { FTamanhoBuffer = v; }
    int16_t FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(int16_t v) { FFormaEnvioPeso = v; }
    int16_t PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(int16_t v) { FPosicaoInicioIndicadorPesagem = v; }
    int16_t TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(int16_t v) { FTamanhoIndicadorPesagem = v; }

    // The TCP bytes received and not yet used, for diagnostics.
    const std::string& BufferTcp() const { return FStringSerial; }

  private:
    double LerPeso(std::string_view frame) const;
    std::string LerCaracterEstabilizacao(std::string_view frame) const;
    double LerIndicadorPesagem(std::string_view frame);
    double LerPesoEntreColchetes(std::string_view frame);
    double FatorDecimais() const;
    void RestaurarAnterior();

    int16_t FPosicaoCaracterEstabilizacao = 0;
    std::string FCaracterPesoEstavel;
    int16_t FPosicaoInicioPeso = 0;
    int16_t FTamanhoPeso = 0;
    int16_t FCasasDecimaisPeso = 0;
    int16_t FUtilizaEstabilizacaoBalanca = 0;
    int16_t FQuantidadeVerificacoesPeso = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FUtilizaProtocoloPrt1 = false;
    int16_t FProtocoloCapturaPeso = 0;
    int32_t FCaracterInicioString = 0;
    TDateTime FUltimaLeituraBalanca = 0;
    int16_t FTamanhoBuffer = 0;
    int16_t FFormaEnvioPeso = 0;
    int16_t FPosicaoInicioIndicadorPesagem = 0;
    int16_t FTamanhoIndicadorPesagem = 0;

    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    bool FPesoEstavelAnterior = false;
    std::string FStringSerial;
    int32_t QuantidadeVezesPesoVerificado = 0;
    int32_t QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;
};

}  // namespace pa::weighing
