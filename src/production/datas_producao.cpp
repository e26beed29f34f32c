/*
 * Sets a box's dates from the server clock, the company parameters and the order item: the
 * production day, the slaughter date, the printed date and p_data, then the validity date counted
 * from p_data.
 */
#include "production/datas_producao.h"

#include "production/campos.h"
#include "production/ciclo_producao.h"
#include "routines/rotinas_banco.h"

namespace pa::production {

// Both hours are zero-padded 'HH24:MI', so text order is time order. With a day start of 05:00, a
// transaction at 03:30 belongs to the previous day and one at 05:00 to today; an empty day start
// never moves the day.
TDateTime DiaProducao(TDateTime servidor, const std::string& hora_inicio_dia,
                      const std::string& hora_transacao) {
    const bool antesDoInicio = !hora_inicio_dia.empty() && hora_transacao < hora_inicio_dia;
    return DateOf(antesDoInicio ? servidor - 1 : servidor);
}

void TCicloProducao::DefinirDatasProducao() {
    auto& c = caixa;
    const auto& item = Q_DetalhesProduto;
    if (!Q_Parametros.active())
        ReabrirParametros();
    c.tipo_movimento = Numero(Campo(Q_Parametros, "producao"));

    const TDateTime agora = DataHoraServidor();
    c.data_producao =
        Value::dateTime(DiaProducao(agora, Campo(Q_Parametros, "hora_inicio_dia").asText(),
                                    Campo(Q_Parametros, "hora_transacao").asText()));
    // An item's own production date replaces the day derived from the clock.
    const Value producaoItem = Campo(item, "data_producao");
    if (!producaoItem.isNullOrEmpty())
        c.data_producao = Value::dateTime(producaoItem.asDateTime());

    const Value abateItem = Campo(item, "DATA_ABATE");
    c.data_abate = Value::dateTime(abateItem.isNullOrEmpty() ? agora : abateItem.asDateTime());

    const Value etiquetaItem = Campo(item, "data_etiqueta");
    // The printed date is the production day when the item statement is not open. Otherwise it is
    // the item's label date, then its production date, then the production day.
    if (!item.active())
        c.data_impressa = c.data_producao;
    else if (!etiquetaItem.isNullOrEmpty())
        c.data_impressa = Value::dateTime(etiquetaItem.asDateTime());
    else if (!producaoItem.isNullOrEmpty())
        c.data_impressa = Value::dateTime(producaoItem.asDateTime());
    else
        c.data_impressa = c.data_producao;

    c.p_data = c.data_producao.asDateTime();
}

Value TCicloProducao::DataValidade() {
    const auto& c = caixa;
    const auto& item = Q_DetalhesProduto;
    const double dias = Numero(Campo(item, "dias_validade"));
    // Reprocessing or origin T always counts from p_data, even with zero days. Otherwise the SQL's
    // computed date comes first, then positive item days, then the product's own days, else null.
    if (c.Operacao == "RE" || c.Origem == "T")
        return Value::dateTime(c.p_data + dias);

    const Value calculada = Campo(item, "data_validade");
    if (!calculada.isNullOrEmpty())
        return Value::dateTime(calculada.asDateTime());
    if (dias > 0)
        return Value::dateTime(c.p_data + dias);
    const Value diasProduto = BuscarCampo("ORNIX_VEN.PRODUTO", "DIAS_VALIDADE", "CODIGO_PRODUTO",
                                          Campo(item, "CODIGO_PRODUTO"));
    if (diasProduto.isNullOrEmpty())
        return Value::null();
    return Value::dateTime(c.p_data + Numero(diasProduto));
}

}  // namespace pa::production
