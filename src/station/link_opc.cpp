#include "station/link_opc.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/opc_library.h"
#include "platform/operator_messages.h"
#include "production/dados_caixa.h"
#include "production/mensagens_erro.h"
#include "production/registro_producao.h"
#include "station/canais_estacao.h"
#include "station/thread_leitura.h"

namespace pa::station {
namespace {

using namespace std::chrono_literals;

// While no box can be read (the identifier is not "1", or a box is offered without a character)
// a turn waits this long for an item to change; a stop is seen within it.
constexpr auto kEsperaItem = 250ms;
// After a turn whose reading failed, the next one waits this long: an item that stays unreadable
// leaves one error row a second, not one per turn.
constexpr auto kPausaAposFalha = 1s;

// Fills `destino` (101 characters) with zeros and copies at most 100 characters of `texto`,
// each as the low byte of its character code.
void CopiarNome(char (&destino)[101], const std::string& texto) {
    std::memset(destino, 0, sizeof destino);
    std::memcpy(destino, texto.data(), std::min<size_t>(texto.size(), 100));
}

const char* const kSqlParametrosPLC =
    "select plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1,"
    "       plc_tag_write_item1"
    "  from ornix_pcp.parametro_balanca"
    " where codigo_empresa = :codigo_empresa"
    "   and estacao = :estacao";

}  // namespace

LinkOPC::LinkOPC(TThreadLeitura& thread, const LinhaOPC& linha)
    : thread_(thread), Q_ParametrosPLC(db::kDataBase, kSqlParametrosPLC) {
    QtdeTagLeitura = 31;
    try {
        biblioteca_ = &platform::OpcLibrary::LoadConfigured();
        LerParametros(linha);
    } catch (const std::exception&) {
        // The failure's own text is not shown: the grid shows the code.
        Falhar(production::kErro9994, true, linha.id_linha_producao);
    }
    ConectarServidorOPC(TagServer);
    AdicionarItemOPC(TagWrite, kSlotReconhecimento);
    AdicionarItemOPC(TagIdent, kSlotIdentificador);
    try {
        for (int i = 0; i <= QtdeTagLeitura; ++i)
            AdicionarItemOPC(TagRead + "[" + std::to_string(i) + "]", i);
    } catch (const std::exception&) {
        Falhar(production::kErro9993, true, linha.id_linha_producao);
    }
}

LinkOPC::~LinkOPC() {
    try {
        Desconectar();
    } catch (...) {
        // The library's own failure on the way out; nothing is left to release.
    }
}

void LinkOPC::Falhar(const char* mensagem, bool registrar, double linha) {
    vERRO = mensagem;
    thread_.Canais().SetErroThread(true);
    thread_.Canais().SetReiniciaThread(false);
    if (!registrar)
        return;
    production::TRegistroProducao registro;
    registro.id_linha_producao = Value(linha);
    registro.mensagem_erro = vERRO;
    db::Query insere(db::kDataBase, production::kSqlInsereProducaoAutomatica);
    production::InserirProducaoAutomatica(insere, registro, {});
}

void LinkOPC::LerParametros(const LinhaOPC& linha) {
    Q_ParametrosPLC.close();
    Q_ParametrosPLC.param("codigo_empresa").setAsFloat(linha.codigo_empresa);
    Q_ParametrosPLC.param("estacao").setAsString(linha.estacao);
    Q_ParametrosPLC.open();
    if (Q_ParametrosPLC.eof())
        return;
    TagServer = Q_ParametrosPLC.fieldByName("plc_tag_server").asString();
    TagIdent = Q_ParametrosPLC.fieldByName("plc_tag_identificador").asString();
    TagRead = Q_ParametrosPLC.fieldByName("plc_tag_read_item1").asString();
    TagWrite = Q_ParametrosPLC.fieldByName("plc_tag_write_item1").asString();
}

void LinkOPC::ConectarServidorOPC(const std::string& servidor) {
    try {
        if (!biblioteca_)
            throw std::runtime_error("no OPC library");
        CopiarNome(mysvrname, servidor);
        myenablebuf = true;
        mybuffer = 100;
        myrate = 0;
        mydeadband = 0;
        std::memset(mygroupname, 0, sizeof mygroupname);
        myconnectionhandle =
            biblioteca_->ConnectOPC(mymachinename, mysvrname, myenablebuf ? -1 : 0);
        mygrouphandle =
            biblioteca_->AddOPCGroup(myconnectionhandle, mygroupname, &myrate, &mydeadband);
        const int n = std::min(biblioteca_->NumberOfOPCItems(myconnectionhandle), 100);
        myitemlist.clear();
        for (int k = 1; k <= n; ++k) {
            biblioteca_->GetOPCItemName(myconnectionhandle, k - 1, myitemname, mybuffer);
            myitemlist.emplace_back(myitemname, strnlen(myitemname, sizeof myitemname));
        }
        if (myconnectionhandle == -1) {
            platform::operatorMessages().show(platform::MessageKind::Warning,
                                              platform::kCaptionAdvertencia, production::kErro9995);
            throw std::runtime_error("connection refused");
        }
    } catch (const std::exception&) {
        Falhar(production::kErro9995, false, 0);
    }
}

void LinkOPC::AdicionarItemOPC(const std::string& nome, int slot) {
    ++mynumselecteditems;
    try {
        if (!biblioteca_)
            throw std::runtime_error("no OPC library");
        CopiarNome(myitemname, nome);
        const int32_t item = biblioteca_->AddOPCItem(myconnectionhandle, mygrouphandle, myitemname);
        if (item == -1)
            throw std::runtime_error("item not registered");
        itens_[slot] = item;
    } catch (const std::exception&) {
        // At preparation time no box has named its line yet.
        Falhar(production::kErro9996, true, 0);
    }
}

void LinkOPC::EscreverItemOPC(int slot, const std::string& texto) {
    const OpcValue valor = platform::OpcTextValue(texto);
    const auto item = itens_.find(slot);
    if (!biblioteca_ || item == itens_.end() ||
        biblioteca_->WriteOPCItem(myconnectionhandle, mygrouphandle, item->second, &valor, 0) != 0)
        thread_.Monitoragem("Falha ao escrever \"" + texto + "\" no item de reconhecimento");
}

std::string LinkOPC::LerItem(int slot) {
    const auto item = itens_.find(slot);
    if (item == itens_.end())
        throw std::runtime_error("item not registered");
    OpcValue& valor = myitemdata_[slot];
    OpcFileTime horario = 0;
    if (biblioteca_->ReadOPCItem(myconnectionhandle, mygrouphandle, item->second, &valor, &horario,
                                 &myquality) != 0 ||
        biblioteca_->ConvertFileTimeToVBDate(&horario, &mytimestamp) != 0)
        throw std::runtime_error("item not read");
    return platform::OpcText(valor);
}

std::string LinkOPC::LeituraEsteira(production::TDadosCaixa& caixa) {
    std::string identificador = "0";
    try {
        identificador = LerItem(kSlotIdentificador);
    } catch (const std::exception&) {
        caixa.vERRO = production::kErro9996;
    }
    if (identificador != "1") {
        if (caixa.vERRO.empty())
            AguardarMudanca(kSlotIdentificador);
        else
            PausarAposFalha();
        return {};
    }
    std::vector<std::string> textos;
    bool lidos = true;
    try {
        for (int i = 0; i <= QtdeTagLeitura; ++i)
            textos.push_back(LerItem(i));
    } catch (const std::exception&) {
        lidos = false;  // the record keeps the characters of the items read
    }
    std::string registro;
    if (!platform::OpcRecordOfItems(textos, registro) || !lidos) {
        caixa.vERRO = production::kErro9997;
        PausarAposFalha();
    }
    // A box offered without a character: the same items would be read again at once, so the turn
    // waits for the controller to fill them (the first data item) or to take the offer away.
    if (caixa.vERRO.empty() && registro.empty())
        AguardarMudanca(0);
    return registro;
}

void LinkOPC::PausarAposFalha() {
    thread_.Canais().AguardarParada(thread_.SinalParada(), kPausaAposFalha);
}

void LinkOPC::AguardarMudanca(int slot) {
    const auto item = itens_.find(slot);
    const bool aguardou =
        biblioteca_->WaitOPCItemChange && item != itens_.end() &&
        biblioteca_->WaitOPCItemChange(
            myconnectionhandle, mygrouphandle, item->second,
            std::chrono::duration_cast<std::chrono::milliseconds>(kEsperaItem).count()) >= 0;
    // A library without the wait, or whose wait failed: a pause that a stop cuts short.
    if (!aguardou)
        thread_.Canais().AguardarParada(thread_.SinalParada(), kEsperaItem);
}

void LinkOPC::Desconectar() {
    if (myconnectionhandle == -1 || !biblioteca_)
        return;
    for (const auto& [slot, item] : itens_)
        biblioteca_->RemoveOPCItem(myconnectionhandle, mygrouphandle, item);
    biblioteca_->RemoveOPCGroup(myconnectionhandle, mygrouphandle);
    biblioteca_->DisconnectOPC(myconnectionhandle);
    itens_.clear();
    mynumselecteditems = 0;
    myconnectionhandle = -1;
}

}  // namespace pa::station
