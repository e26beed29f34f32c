// The station's grid of the day's records: its columns and number formats, and the row colours
// by the error code that a record's message starts with.
#pragma once

#include <QColor>
#include <optional>

#include "dialogs/query_model.h"

namespace pa::station {

inline const QColor kCorErro9999(255, 117, 117);  // pnERROR_9999: general errors
inline const QColor kCorErro0005(255, 255, 128);  // pnERROR_0005: box already used

// The background of a record by its message: the code's four digits after "ERROR_" (0 when they
// are not a number) pick pnERROR_0005's colour for 5 and pnERROR_9999's for 1 to 9999; nothing
// (the grid's own colour) for a null message or any other value.
std::optional<QColor> CorLinhaPorMensagem(const Value& mensagem);

class ModeloGradeProducao : public pa::dialogs::QueryTableModel {
    Q_OBJECT
  public:
    explicit ModeloGradeProducao(QObject* parent = nullptr);
    void retranslate();  // the column captions in the current language

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static constexpr int kColunaPesoBruto = 4;
    static constexpr int kColunaMensagem = 10;
};

}  // namespace pa::station
