// The OPC link of an Asuan line: the controller publishes each box as 32 data items (one
// character code each) and an identifier item that reads "1" while a box is ready; the station
// answers through the acknowledge item ("1" waiting, "0" while it processes a box). Prepared on
// the user-interface thread when the reading thread is created; read, written and released on
// the reading thread afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/query.h"
#include "opc_client.h"

namespace pa::platform {
struct OpcLibrary;
}
namespace pa::production {
struct TDadosCaixa;
}

namespace pa::station {

class TThreadLeitura;

// What the preparation reads of the window: the current line, its company, the workstation.
struct LinhaOPC {
    double codigo_empresa = 0;
    double id_linha_producao = 0;
    std::string estacao;
};

class LinkOPC {
  public:
    // The link's preparation. A failure sets the window's vErroThread (and clears
    // vReiniciaThread), records the preparation errors the line must show, and leaves the
    // object to be discarded; the next steps still run, as the controller's operator expects
    // every missing tag in the grid at once.
    LinkOPC(TThreadLeitura& thread, const LinhaOPC& linha);
    // Releases a connection that no reading thread released (a failed preparation).
    ~LinkOPC();
    LinkOPC(const LinkOPC&) = delete;
    LinkOPC& operator=(const LinkOPC&) = delete;

    // The Asuan case of LeituraEsteira: the record of the box the controller offers, as UTF-8
    // (the character codes are 8-bit text; a code 0 is "?"). Empty while the identifier is not
    // "1", or while the box offered has no character: then it waits, up to a short bound, for
    // the identifier or the first data item to change. A failure sets caixa.vERRO and returns
    // what was read.
    std::string LeituraEsteira(production::TDadosCaixa& caixa);
    // Writes `texto` to the item of `slot` (98: the acknowledge item).
    void EscreverItemOPC(int slot, const std::string& texto);
    // The Asuan case of DesconectarThread.
    void Desconectar();

    // The item slots: 0 to 31 the data items, these two the others.
    static constexpr int kSlotReconhecimento = 98;
    static constexpr int kSlotIdentificador = 99;

    std::string vERRO;  // the preparation's error, empty when it succeeded

  private:
    void Falhar(const char* mensagem, bool registrar, double linha);
    void LerParametros(const LinhaOPC& linha);
    void ConectarServidorOPC(const std::string& servidor);
    void AdicionarItemOPC(const std::string& nome, int slot);
    std::string LerItem(int slot);
    // Waits, up to a short bound, for the item of `slot` to change.
    void AguardarMudanca(int slot);
    // After a failed reading: a pause that a stop cuts short.
    void PausarAposFalha();

    TThreadLeitura& thread_;
    const platform::OpcLibrary* biblioteca_ = nullptr;
    db::Query Q_ParametrosPLC;

    std::string TagServer, TagIdent, TagRead, TagWrite;
    int QtdeTagLeitura = 31;

    int32_t myconnectionhandle = -1;
    int32_t mygrouphandle = 0;
    int16_t mynumselecteditems = 0;
    char mysvrname[101] = {};
    char mymachinename[101] = {};
    char mygroupname[101] = {};
    char myitemname[101] = {};
    bool myenablebuf = true;
    int16_t mybuffer = 100;
    int32_t myrate = 0;
    float mydeadband = 0;
    int32_t myquality = 0;
    double mytimestamp = 0;
    std::map<int, int32_t> itens_;        // slot → item handle
    std::map<int, OpcValue> myitemdata_;  // slot → its last value
    std::vector<std::string> myitemlist;  // the items the server offers, as it named them
};

}  // namespace pa::station
