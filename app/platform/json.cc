// JSON parsing, typed strict and lenient reads, and compact encoding over Boost.JSON.
#include "platform/json.h"

#include "platform/text.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace cv::json {

namespace {

// The three number kinds share one name, so reading 1.5 as an integer reports "expected integer,
// found number".
const char* kindName(const Value& v) {
  switch (v.kind()) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return "bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_: return "number";
    case boost::json::kind::string: return "string";
    case boost::json::kind::array: return "array";
    case boost::json::kind::object: return "object";
  }
  return "value";
}

[[noreturn]] void wrongType(std::string_view key, const char* expected, const Value& v) {
  throw JsonError("key \"" + std::string(key) + "\": expected " + expected + ", found " +
                  kindName(v));
}

[[noreturn]] void wrongElement(std::size_t i, const char* expected, const Value& v) {
  throw JsonError("element " + std::to_string(i) + ": expected " + expected + ", found " +
                  kindName(v));
}

// The result points into `o`. A missing key gives nullptr, but a key holding JSON null gives a
// pointer to a null value; callers rely on that difference.
const Value* find(const Object& o, std::string_view key) {
  return o.if_contains(boost::json::string_view(key.data(), key.size()));
}

// The value under key for an "opt" read: nullptr when missing or JSON null.
const Value* present(const Object& o, std::string_view key) {
  const Value* v = find(o, key);
  return v && !v->is_null() ? v : nullptr;
}

// `read` returns an empty optional when the value has the wrong type. JSON null counts as present
// here, so {"n": null} read as an integer fails with "expected integer, found null" and not with
// "missing key".
template <typename T, typename F>
T required(const Object& o, std::string_view key, const char* expected, F read) {
  const Value* v = find(o, key);
  if (!v) throw JsonError("missing key \"" + std::string(key) + "\"");
  auto r = read(*v);
  if (!r) wrongType(key, expected, *v);
  return *r;
}

// Only a missing key or JSON null yields nullopt; any other value that `read` refuses still
// throws, so bad data is not mistaken for absent data.
template <typename T, typename F>
std::optional<T> optional(const Object& o, std::string_view key, const char* expected, F read) {
  const Value* v = present(o, key);
  if (!v) return std::nullopt;
  auto r = read(*v);
  if (!r) wrongType(key, expected, *v);
  return T(*r);
}

// A missing key and a refused value both come back as the empty optional. The return type is that
// of `read`, which must therefore be an optional.
template <typename F>
auto lenient(const Object& o, std::string_view key, F read) -> decltype(read(std::declval<Value>())) {
  const Value* v = find(o, key);
  if (!v) return std::nullopt;
  return read(*v);
}

boost::json::parse_options parseOptions() {
  boost::json::parse_options opts;
  // Deeper nesting is reported as a parse error. The limit also bounds how far encodeValue
  // recurses on a parsed value.
  opts.max_depth = 128;
  return opts;
}

std::string_view withoutBom(std::string_view text) {
  // JSON does not count a byte order mark as white space, so the parser would reject text that
  // starts with one.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

void encodeString(std::string& out, boost::json::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
    // control characters below; as unsigned they are copied through unchanged.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void encodeDouble(std::string& out, double d) {
  if (!std::isfinite(d)) {  // JSON has no NaN or infinity
    out += "null";
    return;
  }
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back to the same double, at
  // most 24 characters, so the buffer cannot run out. 3.0 comes out as "3" and gets ".0" below;
  // 1e30 comes out as "1e+30" and stays as it is.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view s(buf, static_cast<std::size_t>(end - buf));
  out += s;
  // Keep a whole double a double when read back.
  if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Recurses into arrays and objects, appending to the one buffer. The get_ accessors do not check
// the kind, so each must stay under its own case.
void encodeValue(std::string& out, const Value& v) {
  switch (v.kind()) {
    case boost::json::kind::null: out += "null"; break;
    case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
    case boost::json::kind::int64: out += std::to_string(v.get_int64()); break;
    case boost::json::kind::uint64: out += std::to_string(v.get_uint64()); break;
    case boost::json::kind::double_: encodeDouble(out, v.get_double()); break;
    case boost::json::kind::string: encodeString(out, v.get_string()); break;
    case boost::json::kind::array: {
      out.push_back('[');
      bool first = true;
      for (const Value& e : v.get_array()) {
        if (!first) out.push_back(',');
        first = false;
        encodeValue(out, e);
      }
      out.push_back(']');
      break;
    }
    case boost::json::kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& kv : v.get_object()) {
        if (!first) out.push_back(',');
        first = false;
        encodeString(out, kv.key());
        out.push_back(':');
        encodeValue(out, kv.value());
      }
      out.push_back('}');
      break;
    }
  }
}

}  // namespace

// Boost.JSON keeps the last of duplicate keys at the first one's position, as promised.
Value parse(std::string_view text) {
  text = withoutBom(text);
  boost::system::error_code ec;
  // The error_code overload reports syntax errors through `ec`, so callers see JsonError and not a
  // Boost exception.
  Value v = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, {},
                               parseOptions());
  if (ec) throw JsonError("malformed JSON: " + ec.message());
  return v;
}

// The function is noexcept, so an exception that escaped would end the program; hence the catch of
// everything around the parse.
std::optional<Value> tryParse(std::string_view text) noexcept {
  try {
    text = withoutBom(text);
    boost::system::error_code ec;
    Value v = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, {},
                                 parseOptions());
    if (ec) return std::nullopt;
    return v;
  } catch (...) {  // allocation failure
    g_debug("a JSON text of %zu bytes could not be parsed", text.size());
    return std::nullopt;
  }
}

std::string encode(const Value& value) {
  std::string out;
  encodeValue(out, value);
  return out;
}

std::optional<std::int64_t> asInt(const Value& v) {
  if (v.is_int64()) return v.get_int64();
  // An unsigned value counts only up to the int64 maximum: 9223372036854775807 is accepted,
  // 9223372036854775808 gives nullopt. Doubles are refused even when whole, such as 1.0.
  if (v.is_uint64() && v.get_uint64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(v.get_uint64());
  return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
std::optional<double> asNumber(const Value& v) {
  if (v.is_double()) return v.get_double();
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  return std::nullopt;
}

std::optional<bool> asBool(const Value& v) {
  if (v.is_bool()) return v.get_bool();
  return std::nullopt;
}

// The view points into the string held by `v`, so it must not be used after `v` is changed or
// destroyed.
std::optional<std::string_view> asStr8(const Value& v) {
  if (!v.is_string()) return std::nullopt;
  const auto& s = v.get_string();
  return std::string_view(s.data(), s.size());
}

std::optional<std::u16string> asStr(const Value& v) {
  if (!v.is_string()) return std::nullopt;
  const auto& s = v.get_string();
  return text::toU16(std::string_view(s.data(), s.size()));
}

const Object* asObject(const Value& v) { return v.if_object(); }
const Array* asArray(const Value& v) { return v.if_array(); }

namespace {
// Wraps the pointer in an optional so that required and optional can treat a wrong kind as they do
// for the scalar readers; the pointer inside is never null.
auto objPtr = [](const Value& v) -> std::optional<const Object*> {
  if (auto* p = v.if_object()) return p;
  return std::nullopt;
};
auto arrPtr = [](const Value& v) -> std::optional<const Array*> {
  if (auto* p = v.if_array()) return p;
  return std::nullopt;
};
// Copies the view from asStr8, so the result does not depend on the value's lifetime.
auto str8 = [](const Value& v) -> std::optional<std::string> {
  if (auto s = asStr8(v)) return std::string(*s);
  return std::nullopt;
};
}  // namespace

// Accepts every kind, JSON null included; only a missing key throws. The reference points into
// `o`.
const Value& reqValue(const Object& o, std::string_view key) {
  const Value* v = find(o, key);
  if (!v) throw JsonError("missing key \"" + std::string(key) + "\"");
  return *v;
}

std::u16string reqString(const Object& o, std::string_view key) {
  return required<std::u16string>(o, key, "string", asStr);
}
std::string reqString8(const Object& o, std::string_view key) {
  return required<std::string>(o, key, "string", str8);
}
std::int64_t reqInt(const Object& o, std::string_view key) {
  return required<std::int64_t>(o, key, "integer", asInt);
}
double reqNumber(const Object& o, std::string_view key) {
  return required<double>(o, key, "number", asNumber);
}
bool reqBool(const Object& o, std::string_view key) {
  return required<bool>(o, key, "bool", asBool);
}
const Object& reqObject(const Object& o, std::string_view key) {
  // The dereference cannot meet null, because required throws first when objPtr comes back empty.
  return *required<const Object*>(o, key, "object", objPtr);
}
const Array& reqArray(const Object& o, std::string_view key) {
  return *required<const Array*>(o, key, "array", arrPtr);
}

std::optional<std::u16string> optString(const Object& o, std::string_view key) {
  return optional<std::u16string>(o, key, "string", asStr);
}
std::optional<std::string> optString8(const Object& o, std::string_view key) {
  return optional<std::string>(o, key, "string", str8);
}
std::optional<std::int64_t> optInt(const Object& o, std::string_view key) {
  return optional<std::int64_t>(o, key, "integer", asInt);
}
std::optional<double> optNumber(const Object& o, std::string_view key) {
  return optional<double>(o, key, "number", asNumber);
}
std::optional<bool> optBool(const Object& o, std::string_view key) {
  return optional<bool>(o, key, "bool", asBool);
}
const Object* optObject(const Object& o, std::string_view key) {
  // Absent turns into nullptr here; a wrong type has already thrown.
  return optional<const Object*>(o, key, "object", objPtr).value_or(nullptr);
}
const Array* optArray(const Object& o, std::string_view key) {
  return optional<const Array*>(o, key, "array", arrPtr).value_or(nullptr);
}

std::u16string stringAt(const Array& a, std::size_t i) {
  // Must come before a[i], which does not check its bounds.
  if (i >= a.size()) throw JsonError("element " + std::to_string(i) + " out of range");
  auto s = asStr(a[i]);
  if (!s) wrongElement(i, "string", a[i]);
  return std::move(*s);
}

std::int64_t intAt(const Array& a, std::size_t i) {
  if (i >= a.size()) throw JsonError("element " + std::to_string(i) + " out of range");
  auto n = asInt(a[i]);
  if (!n) wrongElement(i, "integer", a[i]);
  return *n;
}

std::optional<std::u16string> getString(const Object& o, std::string_view key) {
  return lenient(o, key, asStr);
}
std::optional<std::int64_t> getInt(const Object& o, std::string_view key) {
  return lenient(o, key, asInt);
}
std::optional<double> getNumber(const Object& o, std::string_view key) {
  return lenient(o, key, asNumber);
}
std::optional<bool> getBool(const Object& o, std::string_view key) {
  return lenient(o, key, asBool);
}
const Object* getObject(const Object& o, std::string_view key) {
  const Value* v = find(o, key);
  // if_object gives nullptr for any other kind, so missing and mistyped look the same to the
  // caller.
  return v ? v->if_object() : nullptr;
}
const Array* getArray(const Object& o, std::string_view key) {
  const Value* v = find(o, key);
  return v ? v->if_array() : nullptr;
}

std::optional<std::int64_t> parseIntKey(std::string_view key) {
  std::string_view s = text::trim(key);
  bool negative = false;
  // Takes a single sign; in "+-5" the minus reaches the digit loop and is refused.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Covers an empty key, one of white space only and a lone sign.
  if (s.empty()) return std::nullopt;
  // Accumulate as a negative number so INT64_MIN fits.
  std::int64_t acc = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Checks before multiplying, since signed overflow is undefined. With acc at
    // -922337203685477580, digit 8 passes and lands exactly on kMin, while digit 9 makes the bound
    // -922337203685477579 and is refused.
    if (acc < (kMin + d) / 10) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (!negative) {
    // 9223372036854775808 has no positive int64, and negating kMin would overflow; with a minus
    // sign the same digits are valid. An ordinary key such as "42" goes through -4 and -42 and
    // returns 42.
    if (acc == kMin) return std::nullopt;
    return -acc;
  }
  return acc;
}

}  // namespace cv::json
