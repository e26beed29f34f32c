/*
 * Implements Value's conversions. Bool, Int and Int64 all hold an int64_t, Double and DateTime
 * hold a double, and Text and Bytes hold a string. Each as* method switches on the kind to read
 * the matching alternative. Text is parsed with the number_text helpers, and a failure is thrown
 * as ConversionError.
 */
#include "common/value.h"

#include <cmath>

#include "common/number_text.h"

namespace pa {

bool Value::isNumber() const {
    return kind_ == Kind::Int || kind_ == Kind::Int64 || kind_ == Kind::Double ||
           kind_ == Kind::Bool;
}

double Value::asDouble() const {
    switch (kind_) {
        case Kind::Empty:
        case Kind::Null:
            return 0.0;
        case Kind::Bool:
        case Kind::Int:
        case Kind::Int64:
            return static_cast<double>(std::get<int64_t>(data_));
        case Kind::Double:
        case Kind::DateTime:
            return std::get<double>(data_);
        case Kind::Text:
        case Kind::Bytes: {
            const auto& s = std::get<std::string>(data_);
            if (auto v = TryStrToFloat(s))
                return *v;
            throw ConversionError("Não foi possível converter '" + s + "' em número");
        }
    }
    // Reached only for a kind value outside the enumeration.
    return 0.0;
}

int64_t Value::asInt() const {
    switch (kind_) {
        case Kind::Bool:
        case Kind::Int:
        case Kind::Int64:
            return std::get<int64_t>(data_);
        case Kind::Text:
        case Kind::Bytes:
            if (auto i = TryStrToInt(std::get<std::string>(data_)))
                return *i;
            // Text that TryStrToInt rejects falls through, to be parsed as a float and rounded.
            [[fallthrough]];
        default: {
            // Also covers Empty, Null, Double and DateTime. Under the default rounding mode, 2.5
            // gives 2 and 3.5 gives 4.
            const double rounded = std::nearbyint(asDouble());
            // 2^63 is the first double past the int64 range (and NaN fails both tests).
            if (!(rounded >= -0x1p63 && rounded < 0x1p63))
                throw ConversionError("O número " + asText() + " não cabe em um inteiro");
            return static_cast<int64_t>(rounded);
        }
    }
}

bool Value::asBool() const {
    if (kind_ == Kind::Text) {
        const auto& s = std::get<std::string>(data_);
        if (s == "True" || s == "true" || s == "TRUE")
            return true;
        if (s == "False" || s == "false" || s == "FALSE")
            return false;
    }
    // Any other text goes through asDouble: "1" is true, "0" is false, and "yes" throws
    // ConversionError. Empty and Null are false.
    return asDouble() != 0.0;
}

std::string Value::asText() const {
    switch (kind_) {
        case Kind::Empty:
        case Kind::Null:
            return {};
        case Kind::Bool:
            // Uses the spellings that asBool accepts, so a Bool survives a round trip through
            // text.
            return std::get<int64_t>(data_) ? "True" : "False";
        case Kind::Int:
        case Kind::Int64:
            return std::to_string(std::get<int64_t>(data_));
        case Kind::Double:
            return FloatToStr(std::get<double>(data_));
        case Kind::DateTime:
            return DateTimeToStr(std::get<double>(data_));
        case Kind::Text:
        case Kind::Bytes:
            return std::get<std::string>(data_);
    }
    return {};
}

TDateTime Value::asDateTime() const {
    if (kind_ == Kind::Text) {
        const auto& s = std::get<std::string>(data_);
        if (auto t = TryStrToDateTime(s))
            return *t;
        throw ConversionError("Não foi possível converter '" + s + "' em data");
    }
    // Any other kind is read as its number through asDouble; a DateTime gives its stored double.
    return asDouble();
}

const std::string& Value::asBytes() const {
    if (kind_ != Kind::Text && kind_ != Kind::Bytes)
        throw ConversionError("O valor não é texto");
    // The reference stays valid only while this Value lives and is not changed.
    return std::get<std::string>(data_);
}

bool Value::operator==(const Value& other) const {
    // The kinds must match as well: Int 1 differs from Int64 1, and Empty differs from Null even
    // though both hold 0.
    return kind_ == other.kind_ && data_ == other.data_;
}

}  // namespace pa
