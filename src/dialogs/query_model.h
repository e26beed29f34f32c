// A read-only grid model holding the rows of a query, for the windows' data grids.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

#include "common/value.h"

namespace pa::db {
class Query;
}

namespace pa::dialogs {

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        std::string field;
        // How a value shows; its text in the process's format when not given.
        std::function<QString(const Value&)> display = {};
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QueryTableModel(std::vector<Column> columns, QObject* parent = nullptr);

    // Copies every row of an open query (its current row moves back to the first).
    void load(pa::db::Query& query);
    // Puts the rows of an open query of the same statement before the first row; a model never
    // loaded is loaded.
    void prepend(pa::db::Query& query);
    void clear();
    void setCaption(int column, const QString& caption);
    // The stored value of a column by field name; Empty when the query had no such field.
    const Value& value(int row, const std::string& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<Column> columns_;
    std::vector<QString> captions_;
    std::vector<std::string> fields_;  // of the loaded query, upper case
    std::vector<std::vector<Value>> rows_;
};

}  // namespace pa::dialogs
