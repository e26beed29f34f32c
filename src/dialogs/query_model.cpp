/*
 * Copies a query's rows into memory as vectors of Value and exposes them to Qt views as a
 * read-only table. The table's columns are configured at construction and matched to the query's
 * fields by upper-cased name on every read. load resets the model, and prepend puts rows of a
 * later run at the top. setOlderRows, canFetchMore, fetchMore and fetchOlder page older rows onto
 * the bottom, using the key of the last row. keepFirst trims the tail so that paging can bring it
 * back.
 */
#include "dialogs/query_model.h"

#include "common/text_encoding.h"
#include "db/query.h"
#include "dialogs/handler_guard.h"

namespace pa::dialogs {

QueryTableModel::QueryTableModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), captions_(columns_.size()) {}

namespace {

// Reads the first `fields` fields of every row, starting from the first row; an empty query gives
// an empty vector.
std::vector<std::vector<Value>> Rows(pa::db::Query& query, size_t fields) {
    std::vector<std::vector<Value>> rows;
    for (query.first(); !query.eof(); query.next()) {
        std::vector<Value> row;
        row.reserve(fields);
        for (size_t i = 0; i < fields; ++i)
            row.push_back(query.field(i).value());
        rows.push_back(std::move(row));
    }
    // Rewinds so the caller finds the query at its first row again, as load promises.
    query.first();
    return rows;
}

}  // namespace

void QueryTableModel::load(pa::db::Query& query) {
    beginResetModel();
    fields_.clear();
    for (const auto& f : query.fields())
        fields_.push_back(UpperCase(f.name));
    rows_ = Rows(query, fields_.size());
    // Paging continues only when it is configured and the load filled a page: with page 50, 50
    // rows sets it and 49 rows clears it.
    moreOlder_ = older_ && static_cast<int>(rows_.size()) >= page_;
    endResetModel();
}

void QueryTableModel::prepend(pa::db::Query& query) {
    // With no field names the model was never loaded, and only load reads them.
    if (fields_.empty())
        return load(query);
    // Uses the loaded query's field count, so the new rows line up with fields_ by position.
    std::vector<std::vector<Value>> novas = Rows(query, fields_.size());
    if (novas.empty())
        return;
    // Qt needs first <= last, which is why the empty case returned above.
    beginInsertRows({}, 0, static_cast<int>(novas.size()) - 1);
    rows_.insert(rows_.begin(), std::make_move_iterator(novas.begin()),
                 std::make_move_iterator(novas.end()));
    endInsertRows();
}

void QueryTableModel::clear() {
    beginResetModel();
    rows_.clear();
    // fields_ is kept, so a prepend after clear inserts rows instead of reloading.
    moreOlder_ = false;
    endResetModel();
}

// Only stores the settings; moreOlder_ follows them at the next load or keepFirst.
void QueryTableModel::setOlderRows(std::string keyField, int page,
                                   std::function<pa::db::Query&(const Value&)> older) {
    keyField_ = std::move(keyField);
    page_ = page;
    older_ = std::move(older);
}

void QueryTableModel::keepFirst(int rows) {
    // A negative count, or a count at or above the row total, drops nothing. With 120 rows,
    // keepFirst(50) removes rows 50 to 119.
    if (rows < 0 || static_cast<int>(rows_.size()) <= rows)
        return;
    beginRemoveRows({}, rows, static_cast<int>(rows_.size()) - 1);
    rows_.resize(rows);
    // Dropped rows can come back only through the paging callback, so this is true only when one
    // is set.
    moreOlder_ = static_cast<bool>(older_);
    endRemoveRows();
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const {
    // The last row must exist because fetchOlder reads its key.
    return !parent.isValid() && moreOlder_ && !rows_.empty();
}

void QueryTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // The view asks from inside Qt's event handling: a failure reaches the error dialog.
    RunGuarded(this, [this] { fetchOlder(); });
}

void QueryTableModel::fetchOlder() {
    // If keyField_ is not a loaded field, value returns the empty Value and the callback receives
    // that.
    pa::db::Query& query = older_(value(static_cast<int>(rows_.size()) - 1, keyField_));
    std::vector<std::vector<Value>> olderRows = Rows(query, fields_.size());
    // A short page ends paging: with page 50, a return of 30 rows stops further fetches.
    moreOlder_ = static_cast<int>(olderRows.size()) >= page_;
    if (olderRows.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    // The new rows start at the old row count.
    beginInsertRows({}, first, first + static_cast<int>(olderRows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(olderRows.begin()),
                 std::make_move_iterator(olderRows.end()));
    endInsertRows();
}

void QueryTableModel::setCaption(int column, const QString& caption) {
    // at throws std::out_of_range for a bad column; captions_ was sized to columns_ in the
    // constructor.
    captions_.at(column) = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Case-insensitive linear search over fields_. The static empty Value lets a miss still return a
// reference that outlives the call.
const Value& QueryTableModel::value(int row, const std::string& field) const {
    static const Value empty;
    const std::string wanted = UpperCase(field);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == wanted)
            return rows_.at(row)[i];
    return empty;
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Column& column = columns_[index.column()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    if (role != Qt::DisplayRole)
        return {};
    const Value& v = value(index.row(), column.field);
    // Null and empty values show blank and never reach the column's display function.
    if (v.isNullOrEmpty())
        return QString();
    return column.display ? column.display(v) : QString::fromStdString(v.asText());
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return captions_[section];
    // Every caption is centred, whatever the column's own alignment.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

}  // namespace pa::dialogs
