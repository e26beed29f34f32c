// Tare of a box: packaging (order item or product), plastic inner packaging, and the trolley and
// hook of carcass cuts; the tare and gross weight printed on the label.
#pragma once

#include "production/dados_caixa.h"

namespace pa::production {

// Q_Tara (:p_qtd_pc, :id_item_tabela_pcp, :codigo_produto): the packaging weights of the product
// and its order item.
extern const char* const kSqlTara;

// The columns of Q_Tara that the tare is made of.
struct TTaraEmbalagem {
    double utiliza_embalagem_plastica = 0, peso_embalagem_plastica = 0, peso_embalagem = 0;
    double tara_embalagem_prg = 0, tara_embalagem = 0, tara_total = 0;
};

// Trolley and hook: the product's when above 0, else the company's; only for carcass cuts
// ("CCO"), the hook only when the product uses one.
struct TTaraCarcaca {
    bool corteCarcaca = false, utilizaGancheira = false;
    double carretilhaProduto = 0, gancheiraProduto = 0;
    double carretilhaEmpresa = 0, gancheiraEmpresa = 0;
};

// Sets the tare fields of c from the packaging and carcass settings.
void ComporTara(TDadosCaixa& c, const TTaraEmbalagem& embalagem, const TTaraCarcaca& carcaca);

// The label's tare: the base tare rebuilt from p_tara with each step rounded to 3 decimals, plus
// the packaging weight added back when plastic packaging is used.
double TaraEtiqueta(const TDadosCaixa& c);
// The label's gross weight: the recorded weight plus the packaging weight added back.
double PesoBrutoEtiqueta(const TDadosCaixa& c);

}  // namespace pa::production
