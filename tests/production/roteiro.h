// A scripted conveyor link for the production cycle: reading records in, everything the cycle
// tells its surroundings recorded; the station stops when the script runs out.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "production/ambiente_ciclo.h"
#include "production/dados_caixa.h"

namespace pa::production::test {

struct Leitura {
    Leitura(std::string registro, std::string erroLink = {})
        : registro(std::move(registro)), erroLink(std::move(erroLink)) {}
    std::string registro;
    std::string erroLink;         // an error the link sets with the record
    std::function<void()> antes;  // runs when the box reaches the scale
};

class TAmbienteRoteiro : public TAmbienteCiclo {
  public:
    std::deque<Leitura> leituras;
    std::vector<std::string> respostas;  // Torfresma replies
    std::vector<std::string> eventos;    // posted calls and replies, in order
    int falhas = 0;
    // Each pause before another attempt to reach the database runs this; false stops the
    // station. Without it the station stops at the first pause.
    std::function<bool()> aoAguardar;
    std::vector<std::chrono::milliseconds> esperas;
    std::function<void(const std::string&)> aoResponder;  // runs as each reply goes out

    std::string LeituraEsteira(TDadosCaixa& caixa) override {
        Leitura l = std::move(leituras.front());
        leituras.pop_front();
        if (l.antes)
            l.antes();
        if (!l.erroLink.empty())
            caixa.vERRO = l.erroLink;
        return l.registro;
    }
    bool Terminado() const override { return leituras.empty(); }
    void LimparRetornosPerifericos() override {}
    void Monitoragem(const std::string& m) override { eventos.push_back("Monitoragem:" + m); }
    void Sincronizar() override { eventos.push_back("Sincronizar"); }
    void Aguardando() override { eventos.push_back("Aguardando"); }
    void ExecutaBotaoAtualizar() override { eventos.push_back("Atualizar"); }
    void ResponderControlador(const std::string& texto) override {
        if (aoResponder)
            aoResponder(texto);
        respostas.push_back(texto);
        eventos.push_back("Resposta:" + texto);
    }
    void BancoIndisponivel(const std::string& erro, bool semEspaco) override {
        eventos.push_back((semEspaco ? "SemEspaco:" : "Indisponivel:") + erro);
    }
    void BancoRestabelecido() override { eventos.push_back("Restabelecido"); }
    bool AguardarNovaTentativa(std::chrono::milliseconds espera) override {
        esperas.push_back(espera);
        return aoAguardar && aoAguardar();
    }
    void SinalizarFalhaCiclo() override { ++falhas; }
};

// A reading record: product (9 digits), pre-label (10), "R1", a blank, pieces, "%", weight + "g".
inline std::string Registro(long produto, long preEtiqueta, const std::string& pecas,
                            const std::string& gramas) {
    char inicio[32];
    std::snprintf(inicio, sizeof inicio, "%09ld%010ldR1 ", produto, preEtiqueta);
    return inicio + pecas + "%" + gramas + "g";
}

}  // namespace pa::production::test
