// A statement on a named database: SQL in the ERP's dialect, parameters bound by name, every row
// read into memory by open().
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/connection.h"
#include "db/session.h"

namespace pa::db {

class Query;

// A parameter by name (case-insensitive). Setting it gives its declared type.
class Param {
  public:
    void setAsString(const std::string& v) { set(ParamType::Text, Value(v)); }
    void setAsInteger(int64_t v) { set(ParamType::Integer, Value(v)); }
    void setAsFloat(double v) { set(ParamType::Float, Value(v)); }
    void setAsDateTime(TDateTime v) { set(ParamType::DateTime, Value::dateTime(v)); }
    void setAsDate(TDateTime v) { set(ParamType::Date, Value::dateTime(v)); }
    // Keeps the declared type (Text when none was set) and binds NULL.
    void clear() { value_ = Value::null(); }
    // A nullable value: NULL when Null or Empty, else the value with the given type.
    void setValue(ParamType type, const Value& v) {
        set(type, v.isNullOrEmpty() ? Value::null() : v);
    }

    ParamType type() const { return type_; }
    const Value& value() const { return value_; }

  private:
    void set(ParamType t, Value v) {
        type_ = t;
        value_ = std::move(v);
    }
    ParamType type_ = ParamType::Text;
    Value value_;
};

class Query {
  public:
    explicit Query(std::string databaseName = kDataBase, std::string sql = {});

    const std::string& databaseName() const { return databaseName_; }
    void setDatabaseName(std::string name);
    void setSQL(std::string sql);
    void addLine(std::string_view line);  // appends a line, as SQL.Add does
    const std::string& sql() const { return sql_; }

    // Inside a transaction, what this statement's failure undoes (FailureUndoes): the statement
    // alone unless told otherwise. Code whose caller never goes on after the statement fails
    // says Transaction and spares the statement its savepoint on PostgreSQL.
    void setFailureUndoes(FailureUndoes undoes) { failureUndoes_ = undoes; }

    Param& param(std::string_view name);  // throws DatabaseError when the SQL has no such name
    bool hasParam(std::string_view name) const;
    std::vector<std::string> paramNames() const;  // in order of first appearance

    // Runs the statement(s) and keeps every row of the last one; positions on the first row.
    void open();
    // Runs the statement(s) without keeping rows; returns the rows affected by the last one.
    long long execSQL();
    void close();
    bool active() const { return active_; }

    bool isEmpty() const { return result_.rows.empty(); }
    size_t recordCount() const { return result_.rows.size(); }
    void first() { row_ = 0; }
    void next() {
        if (row_ < result_.rows.size())
            ++row_;
    }
    bool eof() const { return row_ >= result_.rows.size(); }
    size_t recNo() const { return row_; }
    // Moves to the first row whose field equals the value (numbers by value, text exactly).
    bool locate(std::string_view fieldName, const Value& v);

    const std::vector<FieldDef>& fields() const { return result_.fields; }
    std::optional<size_t> findField(std::string_view name) const;
    Field fieldByName(std::string_view name) const;  // throws DatabaseError when missing
    Field field(size_t index) const;

  private:
    // The parameters of the current text, values kept by name, worked out when first needed
    // (not at each added line).
    void syncParams() const;
    const std::vector<RenderedStatement>& rendered(BackendKind kind);
    ResultSet run();

    std::string databaseName_;
    std::string sql_;
    mutable std::shared_ptr<const std::vector<std::string>> paramOrder_;  // null: not yet known
    mutable std::map<std::string, Param> params_;                         // upper-case names
    std::optional<BackendKind> renderedFor_;
    std::shared_ptr<const std::vector<RenderedStatement>> rendered_;
    ResultSet result_;
    // Upper-case column name to its first index, built at the first look-up of a result.
    mutable std::unordered_map<std::string, size_t> fieldIndex_;
    size_t row_ = 0;
    bool active_ = false;
    FailureUndoes failureUndoes_ = FailureUndoes::Statement;
};

}  // namespace pa::db
