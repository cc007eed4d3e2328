// JSON access over Boost.JSON: parsing, the strict and lenient typed reads every content
// reader and stored-data decoder uses, and encoding back to text. Object keys keep document order.
#pragma once

#include <boost/json.hpp>

#include "platform/json_fwd.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cv::json {

// Raised by parse() on malformed text and by the strict reads below.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses UTF-8 JSON text. Throws JsonError on a syntax error. Duplicate keys: the later wins,
// at the position of the first.
Value parse(std::string_view text);
// Same, but returns nullopt instead of throwing.
std::optional<Value> tryParse(std::string_view text) noexcept;
// Compact JSON text of a value (keys in their order).
std::string encode(const Value& value);

// --- value classification (never throw) ---
// An integer is a JSON number written without fraction or exponent that fits in int64.
std::optional<std::int64_t> asInt(const Value& v);
// Any JSON number (integer or not) as a double.
std::optional<double> asNumber(const Value& v);
std::optional<bool> asBool(const Value& v);
// String as UTF-8 / as UTF-16.
std::optional<std::string_view> asStr8(const Value& v);
std::optional<std::u16string> asStr(const Value& v);
const Object* asObject(const Value& v);
const Array* asArray(const Value& v);

// --- strict reads: a missing required key, or a present key of another JSON type, throws
// JsonError. "opt" reads treat a missing key or JSON null as absent. ---
const Value& reqValue(const Object& o, std::string_view key);
std::u16string reqString(const Object& o, std::string_view key);
std::string reqString8(const Object& o, std::string_view key);
std::int64_t reqInt(const Object& o, std::string_view key);
double reqNumber(const Object& o, std::string_view key);
bool reqBool(const Object& o, std::string_view key);
const Object& reqObject(const Object& o, std::string_view key);
const Array& reqArray(const Object& o, std::string_view key);

std::optional<std::u16string> optString(const Object& o, std::string_view key);
std::optional<std::string> optString8(const Object& o, std::string_view key);
std::optional<std::int64_t> optInt(const Object& o, std::string_view key);
std::optional<double> optNumber(const Object& o, std::string_view key);
std::optional<bool> optBool(const Object& o, std::string_view key);
const Object* optObject(const Object& o, std::string_view key);
const Array* optArray(const Object& o, std::string_view key);

// Strict element reads of an array (throw JsonError when the element has another type).
std::u16string stringAt(const Array& a, std::size_t i);
std::int64_t intAt(const Array& a, std::size_t i);

// --- lenient reads: never throw; a wrong type reads as absent ---
std::optional<std::u16string> getString(const Object& o, std::string_view key);
std::optional<std::int64_t> getInt(const Object& o, std::string_view key);
std::optional<double> getNumber(const Object& o, std::string_view key);
std::optional<bool> getBool(const Object& o, std::string_view key);
const Object* getObject(const Object& o, std::string_view key);
const Array* getArray(const Object& o, std::string_view key);

// Lenient numeric key, as integer parsing of an object key: an optional sign and decimal
// digits, surrounding white space allowed, value within int64; nullopt otherwise.
std::optional<std::int64_t> parseIntKey(std::string_view key);

}  // namespace cv::json
