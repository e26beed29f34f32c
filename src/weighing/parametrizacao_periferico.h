// TParametrizacaoPeriferico: a workstation's peripheral settings (scales, readers, pH reader,
// classification device, label printers) as the ERP stores them, and their loading.
#pragma once

#include <cstdint>
#include <string>

namespace pa::weighing {

enum class TParidadePeriferico : uint8_t { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum class TControleFluxo : uint8_t { cfNenhum, cfHardware, cfSoftware };

// The serial settings of one of the workstation's devices.
struct ConfiguracaoSerial {
    int32_t BitsSegundos = 0;
    int32_t BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
};

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    std::string Balanca;
    std::string TipoRotinaBalanca;
    std::string PortaComunicacao;
    int32_t TempoEspera = 0;
    std::string CaracterEstab;
    std::string CaracterOsc;
    std::string MascaraStringPeso;
    int32_t UtilizaEstabilizacaoBalanca = 1;
    int32_t UtilizaEstabilizacaoBalancao = 1;
    int32_t TamanhoBuffer = 0;
    int32_t TamanhoString = 0;
    int32_t NumeroDecimais = 0;
    int32_t CaracterInicio = 0;
    int32_t CaracterFim = 0;
    int32_t PosicoesInicioPeso = 0;
    int32_t PosicoesInicioEstab = 0;
    int32_t QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    ConfiguracaoSerial serialBalanca;
    int32_t IntervaloPeso = 0;
    std::string PortaComunicacaoLeitor;
    std::string TipoLeitor;
    std::string StringInicioLeitor;
    std::string StringFimLeitor;
    ConfiguracaoSerial serialLeitor;
    int32_t EnviarFeedBackLeitorSerial = 0;
    int32_t FormaEnvioPeso = 0;
    int32_t PosicaoInicioIndicadorPesagem = 0;
    int32_t TamanhoIndicadorPesagem = 0;
    int32_t AtivaLeitor2 = 0;
    std::string PortaComunicacaoLeitor2;
    std::string TipoLeitor2;
    std::string StringInicioLeitor2;
    std::string StringFimLeitor2;
    ConfiguracaoSerial serialLeitor2;
    int32_t EnviarFeedBackLeitorSerial2 = 0;
    std::string PortaComunicacaoLeitorPH;
    std::string TipoLeitorPH;
    ConfiguracaoSerial serialLeitorPH;
    int32_t TerminalPossuiLeitorPH = 0;
    std::string StringInicioLeitorPH;
    std::string StringFimLeitorPH;
    int32_t TamanhoMedicaoPH = 0;
    int32_t PosicaoInicioMedicaoPH = 0;
    int32_t NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    int32_t TerminalSemPortaSerial = 0;
    int32_t utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    std::string EquipClasCarcIniStr;
    std::string EquipClasCarcFimStr;
    std::string EquipClasPortaComunicacao;
    ConfiguracaoSerial serialEquipClas;
    int16_t PosicaoInicialToucinho = 0;
    int16_t TamanhoToucinho = 0;
    int16_t PosicaoInicialLombo = 0;
    int16_t TamanhoLombo = 0;
    int16_t PosicaoCarneMagra = 0;
    int16_t TamanhoCarneMagra = 0;
    int16_t ComandoLeituraPrix = 0;
    int16_t protocoloBalancaPrix = 0;
    int16_t trocarProdBalancaZerada = 0;
    int16_t protocoloCapturaPeso = 0;
    std::string portaImpressora1;
    std::string portaImpressora2;
    std::string balancaComunicacao;  // "S" serial, "I" TCP
    std::string balancaIP;
    int16_t balancaIpPorta = 0;
    int16_t terminalDIF = 0;
    int16_t detectar_porta_serial = 0;
    double id_parametro_balanca_item = 0;
    double id_parametro_balanca = 0;
};

// The settings of workstation `nomeEstacao` of company `codigoEmpresa`, for scale item
// `itemBalanca` (0: the workstation's default item). Parametrizado tells whether the
// workstation has a parameter row. Database errors propagate.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int32_t codigoEmpresa,
                                                           const std::string& nomeEstacao,
                                                           int32_t itemBalanca);

// The loading statement for the workstation's default scale item, for windows that keep it open
// as a query: parameters CODIGO_EMPRESA, NOME_ESTACAO and ITEM_BALANCA (bind 0).
std::string SqlParametrizacaoPerifericoPadrao();

}  // namespace pa::weighing
