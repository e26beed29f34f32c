// A nullable value as the ERP's variants carry it: Empty (never assigned) and Null are kept apart.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "common/datetime.h"

namespace pa {

// long long where it is a type of its own beside int64_t (sqlite3_int64, TryStrToInt's result).
template <typename T>
concept DistinctLongLong = std::same_as<T, long long> && !std::same_as<long long, int64_t>;

class Value {
  public:
    enum class Kind { Empty, Null, Bool, Int, Int64, Double, Text, DateTime, Bytes };

    Value() = default;
    Value(bool v) : kind_(Kind::Bool), data_(static_cast<int64_t>(v)) {}
    Value(int v) : kind_(Kind::Int), data_(static_cast<int64_t>(v)) {}
    Value(int64_t v) : kind_(Kind::Int64), data_(v) {}
    template <DistinctLongLong T>
    Value(T v) : kind_(Kind::Int64), data_(static_cast<int64_t>(v)) {}
    Value(double v) : kind_(Kind::Double), data_(v) {}
    Value(std::string v) : kind_(Kind::Text), data_(std::move(v)) {}
    Value(const char* v) : kind_(Kind::Text), data_(std::string(v)) {}

    static Value null() { return Value(Kind::Null, int64_t{0}); }
    static Value dateTime(TDateTime t) { return Value(Kind::DateTime, t); }
    static Value bytes(std::string raw) { return Value(Kind::Bytes, std::move(raw)); }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNullOrEmpty() const { return kind_ == Kind::Empty || kind_ == Kind::Null; }
    bool isNumber() const;  // Int, Int64, Double or Bool

    // Conversions as a variant converts: numbers and dates to text with the process's format
    // settings, text to numbers with them. Empty and Null give 0 or empty text; a text that is
    // not a number throws ConversionError.
    int64_t asInt() const;  // rounds half to even, as the variant conversion does; throws
                            // ConversionError when the number does not fit
    double asDouble() const;
    bool asBool() const;
    std::string asText() const;
    TDateTime asDateTime() const;
    const std::string& asBytes() const;  // Text or Bytes

    bool operator==(const Value& other) const;

  private:
    Value(Kind k, int64_t v) : kind_(k), data_(v) {}
    Value(Kind k, double v) : kind_(k), data_(v) {}
    Value(Kind k, std::string v) : kind_(k), data_(std::move(v)) {}

    Kind kind_ = Kind::Empty;
    std::variant<int64_t, double, std::string> data_{int64_t{0}};
};

struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace pa
