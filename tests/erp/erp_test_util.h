// Small helpers of the ERP tests: run the library's SQL on "Data_Base" (or another name).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/value.h"
#include "db/query.h"

namespace pa::test {

struct Bind {
    std::string name;
    pa::Value value;  // text, integer, double or Null: bound with that type
};

inline void BindAll(pa::db::Query& q, const std::vector<Bind>& binds) {
    for (const auto& b : binds) {
        auto& p = q.param(b.name);
        if (b.value.isNullOrEmpty())
            p.clear();
        else if (b.value.kind() == pa::Value::Kind::Text)
            p.setAsString(b.value.asText());
        else if (b.value.kind() == pa::Value::Kind::Double)
            p.setAsFloat(b.value.asDouble());
        else
            p.setAsInteger(b.value.asInt());
    }
}

// The first column of the first row; Null when there is no row.
inline pa::Value Scalar(const std::string& sql, const std::vector<Bind>& binds = {},
                        const std::string& database = pa::db::kDataBase) {
    pa::db::Query q(database, sql);
    BindAll(q, binds);
    q.open();
    return q.isEmpty() ? pa::Value::null() : q.field(0).value();
}

inline long long Exec(const std::string& sql, const std::vector<Bind>& binds = {},
                      const std::string& database = pa::db::kDataBase) {
    pa::db::Query q(database, sql);
    BindAll(q, binds);
    return q.execSQL();
}

}  // namespace pa::test
