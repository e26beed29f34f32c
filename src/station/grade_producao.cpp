/*
 * Drives the station's grid of production records on a QueryTableModel. The constructor's list
 * fixes each column's field, formatter and alignment, and its order sets the column numbers the
 * header names: peso is column 4 and mensagem column 10. data() takes over only the background
 * role, colouring a row from its mensagem field. headerData() changes only the gross weight
 * caption's alignment. retranslate() sets the captions by index, so kTitulos must keep the same
 * order as the column list.
 */
#include "station/grade_producao.h"

#include <QCoreApplication>

#include "common/datetime.h"
#include "common/number_text.h"
#include "common/text_encoding.h"

namespace pa::station {
namespace {

// Shared by peso, tara and peso_liquido, so the three weight columns read alike.
constexpr const char* kPesos = ",0.000;-,0.000";

// A null or empty value shows an empty cell rather than a formatted zero; DataHora below does the
// same for dates.
QString Peso(const Value& v) {
    return v.isNullOrEmpty() ? QString()
                             : QString::fromStdString(FormatFloat(kPesos, v.asDouble()));
}

QString DataHora(const Value& v) {
    return v.isNullOrEmpty() ? QString() : QString::fromStdString(DateTimeToStr(v.asDateTime()));
}

constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

// The digits are read from the 7th character on, wherever "ERROR" was found. "ERROR_0005 ..."
// gives "0005", which is 5 and the yellow colour. "ERROR_7" gives "7", which takes the red colour.
// "ERROR_12ab" is not all digits, so it becomes 0 and gets no colour.
std::optional<QColor> CorLinhaPorMensagem(const Value& mensagem) {
    if (mensagem.isNullOrEmpty())
        return std::nullopt;
    const std::string texto = Trim(mensagem.asText());
    if (texto.find("ERROR") == std::string::npos)
        return std::nullopt;
    // The four characters from the 7th on: the digits after "ERROR_".
    const std::string digitos = texto.size() > 6 ? texto.substr(6, 4) : std::string();
    bool soDigitos = !digitos.empty();
    for (char c : digitos)
        soDigitos = soDigitos && c >= '0' && c <= '9';
    // At most four characters, all of them digits, so stoi cannot throw or overflow here.
    const int codigo = soDigitos ? std::stoi(digitos) : 0;
    if (codigo == 5)
        return kCorErro0005;
    if (codigo >= 1 && codigo <= 9999)
        return kCorErro9999;
    return std::nullopt;
}

// Column numbers follow this list: index 4 is "peso" (kColunaPesoBruto) and index 10 is "mensagem"
// (kColunaMensagem).
ModeloGradeProducao::ModeloGradeProducao(QObject* parent)
    : QueryTableModel(
          {
              {"data_criacao", DataHora},
              {"id_pre_etiqueta"},
              {"codigo_produto"},
              {"descproduto"},
              {"peso", Peso, kDireita},
              {"tara", Peso, kDireita},
              {"peso_liquido", Peso, kDireita},
              {"qtd_pecas"},
              {"op"},
              {"numero_caixa"},
              {"mensagem"},
          },
          parent) {
    retranslate();
}

void ModeloGradeProducao::retranslate() {
    // QT_TRANSLATE_NOOP only marks the texts for extraction. translate() below looks them up at
    // run time under the same context.
    static const char* const kTitulos[] = {
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Registro"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Serial"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Produto"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Descrição"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Peso Bruto"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Tara"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Peso Liquido"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Qtd"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "OP"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Número"),
        QT_TRANSLATE_NOOP("pa::station::TF_ProducaoAutomatizada", "Mensagem"),
    };
    for (int i = 0; i < static_cast<int>(std::size(kTitulos)); ++i)
        setCaption(
            i, QCoreApplication::translate("pa::station::TF_ProducaoAutomatizada", kTitulos[i]));
}

QVariant ModeloGradeProducao::data(const QModelIndex& index, int role) const {
    // The colour is looked up by field name, so it does not depend on which column is asked. With
    // no colour, an empty QVariant is returned, and the base model is never asked for the
    // background.
    if (role == Qt::BackgroundRole && index.isValid()) {
        if (auto cor = CorLinhaPorMensagem(value(index.row(), "mensagem")))
            return *cor;
        return {};
    }
    return QueryTableModel::data(index, role);
}

QVariant ModeloGradeProducao::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the gross weight header is right-aligned; the tara and net headers keep the base
    // alignment.
    if (orientation == Qt::Horizontal && section == kColunaPesoBruto &&
        role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kDireita);
    return QueryTableModel::headerData(section, orientation, role);
}

}  // namespace pa::station
