// One column of a result: its name, type and the value of the current row.
#pragma once

#include <string>

#include "common/value.h"

namespace pa::db {

enum class FieldType { Text, Integer, Float, DateTime, Blob, Unknown };

struct FieldDef {
    std::string name;  // as the backend reports it
    FieldType type = FieldType::Unknown;
};

// A view of one column in the query's current row.
class Field {
  public:
    Field(const FieldDef& def, const Value& value) : def_(&def), value_(&value) {}

    const std::string& name() const { return def_->name; }
    FieldType type() const { return def_->type; }
    const Value& value() const { return *value_; }
    bool isNull() const { return value_->isNullOrEmpty(); }
    double asFloat() const { return value_->asDouble(); }
    int64_t asInteger() const { return value_->asInt(); }
    std::string asString() const { return value_->asText(); }
    TDateTime asDateTime() const { return value_->asDateTime(); }

  private:
    const FieldDef* def_;
    const Value* value_;
};

}  // namespace pa::db
