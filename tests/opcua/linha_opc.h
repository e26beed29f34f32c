// A station's side of an Asuan line over the OPC client library, as the reading thread uses it:
// the acknowledge item, the identifier and the 32 data items in one group, the reading turn and
// the handshake of one box. The tests and the benchmark drive the simulator with it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "opc_client.h"
#include "platform/opc_library.h"
#include "tools/sim/asuan_simulator.h"

namespace pa::test {

using sim::AsuanConfig;
using sim::AsuanSimulator;
using sim::kAsuanDataItems;

// One connection with the station's group and items: the acknowledge item, the identifier and the
// 32 data items, registered as the station registers them.
struct Linha {
    int32_t conexao = -1, grupo = -1, ack = -1, ident = -1;
    std::vector<int32_t> dados;

    explicit Linha(const AsuanSimulator& sim, bool buffer = true)
        : Linha(sim.endpoint(), sim.config(), buffer) {}
    Linha(const std::string& endpoint, const AsuanConfig& itens, bool buffer = true) {
        conexao = ConnectOPC("", endpoint.c_str(), buffer ? -1 : 0);
        if (conexao < 0)
            return;
        char nome[101] = "";
        int32_t taxa = 0;
        float banda = 0;
        grupo = AddOPCGroup(conexao, nome, &taxa, &banda);
        ack = AddOPCItem(conexao, grupo, itens.ackItem.c_str());
        ident = AddOPCItem(conexao, grupo, itens.identItem.c_str());
        for (size_t i = 0; i < kAsuanDataItems; ++i)
            dados.push_back(AddOPCItem(conexao, grupo,
                                       (itens.dataItem + "[" + std::to_string(i) + "]").c_str()));
    }
    ~Linha() {
        if (conexao >= 0)
            DisconnectOPC(conexao);
    }

    std::optional<std::string> ler(int32_t item) const {
        OpcValue v{};
        OpcFileTime hora = 0;
        int32_t qualidade = 0;
        if (ReadOPCItem(conexao, grupo, item, &v, &hora, &qualidade) != 0)
            return std::nullopt;
        return platform::OpcText(v);
    }
    bool escrever(int32_t item, const std::string& texto) const {
        const OpcValue v = platform::OpcTextValue(texto);
        return WriteOPCItem(conexao, grupo, item, &v, 0) == 0;
    }

    // One reading turn as the station's: the identifier; when it is "1", the data items in
    // order, each non-empty one a character's code. A failure is the error's text.
    struct Leitura {
        std::string registro;
        std::string erro;
    };
    Leitura lerCaixa() const {
        Leitura l;
        const auto identificador = ler(ident);
        if (!identificador)
            return {"", "identificador ilegível"};
        if (*identificador != "1")
            return l;
        for (int32_t item : dados) {
            const auto texto = ler(item);
            if (!texto)
                return {l.registro, "item ilegível"};
            if (texto->empty())
                continue;
            char* fim = nullptr;
            const long codigo = std::strtol(texto->c_str(), &fim, 10);
            if (*fim != '\0')
                return {l.registro, "não inteiro: " + *texto};
            l.registro += static_cast<char>(codigo);
        }
        return l;
    }

    // Acknowledges "1" and waits (as the station does, 250 ms at a time) until a box is offered;
    // takes it with "0".
    Leitura proximaCaixa() const {
        if (!escrever(ack, "1"))
            return {"", "escrita recusada"};
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limite) {
            Leitura l = lerCaixa();
            if (!l.erro.empty())
                return l;
            if (!l.registro.empty()) {
                if (!escrever(ack, "0"))
                    return {l.registro, "escrita recusada"};
                return l;
            }
            if (WaitOPCItemChange(conexao, grupo, ident, 250) < 0)
                return {"", "espera falhou"};
        }
        return {"", "nenhuma caixa"};
    }
};

}  // namespace pa::test
