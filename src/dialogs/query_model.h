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
    // Paging, for a statement that lists its rows newest first by a key: `older` reopens it for
    // at most `page` rows older than a key and returns it open. A load or a page that comes back
    // full means there may be more; the view asks for them as it reaches the last row.
    void setOlderRows(std::string keyField, int page,
                      std::function<pa::db::Query&(const Value& olderThan)> older);
    // Drops the rows after the first `rows`; paged, they come back as the view reaches the end.
    void keepFirst(int rows);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void setCaption(int column, const QString& caption);
    // The stored value of a column by field name; Empty when the query had no such field.
    const Value& value(int row, const std::string& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    void fetchOlder();

    std::vector<Column> columns_;
    std::vector<QString> captions_;
    std::vector<std::string> fields_;  // of the loaded query, upper case
    std::vector<std::vector<Value>> rows_;
    std::string keyField_;
    int page_ = 0;
    std::function<pa::db::Query&(const Value&)> older_;
    bool moreOlder_ = false;
};

}  // namespace pa::dialogs
