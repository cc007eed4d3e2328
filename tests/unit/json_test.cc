// Tests of JSON parsing, strict and lenient typed reads, key order and encoding.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace cv::json {
namespace {

// Parses one shared JSON text and reads it through three families of typed accessors, then checks
// encoding, malformed input and integer keys. The families differ in how they fail: "req" reads
// throw JsonError on a missing key or a wrong type, "opt" reads take missing and null as absent
// but still throw on a wrong type, and "get" reads turn these failures into nullopt or a null
// pointer. The tests share no mutable state, since doc() parses the text anew on each call.
const char* const kDoc = R"({
  "s": "Caf\u00e9 \ud83d\ude4f", "i": 42, "neg": -7, "zero": -0, "d": 2.5, "whole": 3.0,
  "exp": 1e2, "big": 9223372036854775808, "huge": 1e400, "max": 9223372036854775807,
  "t": true, "n": null, "o": {"k": 1}, "a": [1, "x", 2.0]
})";

Object doc() { return parse(kDoc).as_object(); }

TEST(JsonTest, IntegersAreWholeNumbersWithinInt64) {
  const Object o = doc();
  struct Case {
    const char* key;
    std::optional<std::int64_t> asInteger;
    std::optional<double> asNum;
  };
  // Whether a number counts as an integer depends on how it is written, not on its value: 42 is
  // one, 3.0 and 1e2 are not. "max" and "big" both round to the double 2^63, so the numeric reads
  // give equal results and the integer read is what tells them apart.
  const std::vector<Case> cases = {
      {"i", 42, 42.0},
      {"neg", -7, -7.0},
      {"zero", 0, 0.0},
      {"max", std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0},
      {"d", std::nullopt, 2.5},
      {"whole", std::nullopt, 3.0},  // a double is never an integer
      {"exp", std::nullopt, 100.0},
      {"big", std::nullopt, 9223372036854775808.0},  // above int64: a number, not an integer
      {"s", std::nullopt, std::nullopt},
      {"t", std::nullopt, std::nullopt},
      {"n", std::nullopt, std::nullopt},
  };
  // asInt takes a value and getInt takes an object with a key; both must give the same answer for
  // the same entry.
  for (const auto& c : cases) {
    EXPECT_EQ(asInt(o.at(c.key)), c.asInteger) << c.key;
    EXPECT_EQ(asNumber(o.at(c.key)), c.asNum) << c.key;
    EXPECT_EQ(getInt(o, c.key), c.asInteger) << c.key;
  }
}

TEST(JsonTest, StrictReadsThrowOnMissingOrWrongType) {
  const Object o = doc();
  // The same JSON string is read as UTF-16 and then as UTF-8, where the last character takes four
  // bytes.
  EXPECT_EQ(reqString(o, "s"), u"Café 🙏");
  EXPECT_EQ(reqString8(o, "s"), "Caf\xC3\xA9 \xF0\x9F\x99\x8F");
  EXPECT_EQ(reqInt(o, "i"), 42);
  EXPECT_EQ(reqNumber(o, "i"), 42.0);
  EXPECT_TRUE(reqBool(o, "t"));
  EXPECT_EQ(reqObject(o, "o").size(), 1u);
  EXPECT_EQ(reqArray(o, "a").size(), 3u);
  // reqValue asks just for presence, so an explicit null passes here while the missing key below
  // throws.
  EXPECT_TRUE(reqValue(o, "n").is_null());

  struct Case {
    const char* what;
    std::function<void()> read;
  };
  // The reads are wrapped in lambdas so that they run inside EXPECT_THROW and not while the table
  // is built. They capture the local object by reference, so the table must not outlive it. Array
  // "a" has three elements, which makes index 3 the first one out of range; its element 2 is 2.0,
  // a double.
  const std::vector<Case> throwing = {
      {"missing string", [&] { reqString(o, "nope"); }},
      {"null string", [&] { reqString(o, "n"); }},
      {"number as string", [&] { reqString8(o, "i"); }},
      {"double as int", [&] { reqInt(o, "whole"); }},
      {"big as int", [&] { reqInt(o, "big"); }},
      {"string as number", [&] { reqNumber(o, "s"); }},
      {"missing value", [&] { reqValue(o, "nope"); }},
      {"array as object", [&] { reqObject(o, "a"); }},
      {"object as array", [&] { reqArray(o, "o"); }},
      {"int as bool", [&] { reqBool(o, "i"); }},
      {"opt of wrong type", [&] { optString(o, "i"); }},
      {"opt int of double", [&] { optInt(o, "d"); }},
      {"opt object of array", [&] { optObject(o, "a"); }},
      {"opt bool of string", [&] { optBool(o, "s"); }},
      {"element of wrong type", [&] { stringAt(reqArray(o, "a"), 0); }},
      {"double element as int", [&] { intAt(reqArray(o, "a"), 2); }},
      {"element out of range", [&] { intAt(reqArray(o, "a"), 3); }},
  };
  for (const auto& c : throwing) EXPECT_THROW(c.read(), JsonError) << c.what;

  // "opt" reads: missing and null are absent, a fitting value is read.
  EXPECT_EQ(optString(o, "nope"), std::nullopt);
  EXPECT_EQ(optString(o, "n"), std::nullopt);
  EXPECT_EQ(optInt(o, "n"), std::nullopt);
  // Objects and arrays are read as pointers, so absence shows as nullptr where scalars give
  // nullopt.
  EXPECT_EQ(optObject(o, "n"), nullptr);
  EXPECT_EQ(optArray(o, "nope"), nullptr);
  EXPECT_EQ(optNumber(o, "i"), 42.0);
  EXPECT_EQ(optString8(o, "s"), reqString8(o, "s"));
  EXPECT_NE(optArray(o, "a"), nullptr);
  EXPECT_EQ(stringAt(reqArray(o, "a"), 1), u"x");
  EXPECT_EQ(intAt(reqArray(o, "a"), 0), 1);
}

TEST(JsonTest, LenientReadsNeverThrow) {
  const Object o = doc();
  // A wrong type, a null and a missing key all end in the same nullopt, so a caller can't tell
  // them apart by the result.
  EXPECT_EQ(getString(o, "i"), std::nullopt);
  EXPECT_EQ(getString(o, "n"), std::nullopt);
  EXPECT_EQ(getString(o, "nope"), std::nullopt);
  EXPECT_EQ(getString(o, "s"), u"Café 🙏");
  EXPECT_EQ(getNumber(o, "s"), std::nullopt);
  EXPECT_EQ(getNumber(o, "i"), 42.0);
  EXPECT_EQ(getBool(o, "i"), std::nullopt);
  EXPECT_EQ(getBool(o, "t"), true);
  EXPECT_EQ(getObject(o, "a"), nullptr);
  EXPECT_NE(getObject(o, "o"), nullptr);
  EXPECT_EQ(getArray(o, "o"), nullptr);
  EXPECT_NE(getArray(o, "a"), nullptr);
}

TEST(JsonTest, KeyOrderAndDuplicatesSurviveParseAndEncode) {
  // The repeated "b" keeps its first position but takes its last value: the keys come out as b, a,
  // c, and b is 3.
  const Value v = parse(R"({"b":1,"a":{"z":true,"y":null},"c":2,"b":3})");
  std::vector<std::string> keys;
  for (const auto& kv : v.as_object()) keys.emplace_back(kv.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(v.as_object().at("b").as_int64(), 3);  // the later duplicate wins
  EXPECT_EQ(encode(v), R"({"b":3,"a":{"z":true,"y":null},"c":2})");
}

TEST(JsonTest, EncodeRoundTripsKinds) {
  struct Case {
    const char* in;
    const char* out;
  };
  // 18446744073709551615 is 2^64-1, above int64. It has to come back digit for digit, which a
  // double could not do, as it would round to 2^64. Control characters return as escapes, while é
  // and the emoji stay as plain UTF-8.
  const std::vector<Case> cases = {
      {R"([1.0, 2.5, 0.1, -0.0, 1e300, 18446744073709551615])",
       "[1.0,2.5,0.1,-0.0,1e+300,18446744073709551615]"},
      {R"("tab\t quote\" back\\ nl\n \u0001 é 🙏")", "\"tab\\t quote\\\" back\\\\ nl\\n \\u0001 é 🙏\""},
      {"[]", "[]"},
      {"{}", "{}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(parse(c.in)), c.out) << c.in;
    // A second round trip must give the same text, so encoded output is stable when it is read and
    // written again.
    EXPECT_EQ(encode(parse(encode(parse(c.in)))), c.out) << c.in;
  }
  // A whole double stays a double; non-finite numbers have no JSON form and become null.
  EXPECT_FALSE(asInt(parse(encode(Value(4.0)))).has_value());
  EXPECT_EQ(encode(Value(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(encode(Value(std::numeric_limits<double>::quiet_NaN())), "null");
}

TEST(JsonTest, MalformedTextIsRejected) {
  const std::vector<std::string> bad = {
      "", "{", R"({"a":1,})", "[1 2]", "{a:1}", "'x'", R"({"a":1} x)", "[01]", "[NaN]",
      "\"\xFF\"",  // invalid UTF-8 in a string
      std::string(200, '[') + std::string(200, ']'),  // nested too deep
  };
  // Each text goes through both entry points: parse() reports the failure by throwing, tryParse()
  // by an empty optional.
  for (const auto& text : bad) {
    EXPECT_THROW(parse(text), JsonError) << text;
    EXPECT_EQ(tryParse(text), std::nullopt) << text;
  }
  EXPECT_TRUE(tryParse("\xEF\xBB\xBF{\"a\":1}").has_value());  // a leading byte-order mark is fine
  EXPECT_EQ(tryParse(" [1] ")->as_array().size(), 1u);
}

TEST(JsonTest, ParseIntKey) {
  struct Case {
    std::string key;
    std::optional<std::int64_t> value;
  };
  // Keys follow looser rules than JSON numbers: a plus sign, leading zeros and surrounding white
  // space are accepted, so "007" is 7 although [01] is malformed JSON. The no-break space literal
  // is split before the 3 because the hex escape would otherwise take that digit in as well.
  // Values one step beyond either int64 limit give nullopt and do not wrap.
  const std::vector<Case> cases = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"-1", -1},
      {"+5", 5},
      {" 12\t", 12},
      {"\xC2\xA0" "3\n", 3},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1 2", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x1F", std::nullopt},
      {"abc", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // Arabic-Indic digit three
  };
  for (const auto& c : cases) EXPECT_EQ(parseIntKey(c.key), c.value) << c.key;
}

}  // namespace
}  // namespace cv::json
