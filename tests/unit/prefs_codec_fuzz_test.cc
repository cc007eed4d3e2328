// Every stored-data decoder over seeded random mutations of the stored fixtures: no crash, no
// exception, caps and usable entries kept, stable round trips. Deterministic, a few seconds.
#include "fuzz/prefs_codec_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>

#include "platform/json.h"
#include "support/fixtures.h"

namespace cv {
namespace {

// Feeds damaged copies of the stored fixtures to the shared decoder checks and counts the
// complaints. Inputs are made in two ways: mutate edits raw bytes and often breaks the syntax,
// while mutateTree edits the parsed tree and writes it out again, so the damage lands in the
// meaning of the data. The main test first checks the fixtures untouched, then runs the mutations
// from one fixed random seed. The seed list is sorted because its order decides which fixture gets
// which random numbers. A last test adds very deep and very large inputs built by hand.
std::vector<std::string> seeds() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(CV_FIXTURES_DIR) + "/stored")) {
    out.push_back(test::readFile(entry.path()));
  }
  std::sort(out.begin(), out.end());  // directory order is not stable
  return out;
}

// Pieces that push a JSON reader to its edges.
const char* const kTokens[] = {
    "[", "]", "{", "}", ",", ":", "\"", "-", "0", "1", "9", ".", "e", "null", "true", "false",
    "2147483647", "2147483648", "-2147483649", "9223372036854775807", "18446744073709551616",
    "1e400", "-0", "0.0005", "[1,4001]", "[[1,2147483647]]", "\\u0000", "\\ud800", "\\ud83d\\ude00",
    "\xf0\x9f\x98\x80", "\xff", "|u", "|s", "1.2-3.4", "0-0", ":", "\"k\"", "\"v\"", "\"d\"",
    "\"spans\"", "\"t\"", "\"b\"", "\"id\"", "\"s\"", "\"n\"", "\"c\"", "[[[[[[[[", "]]]]]]]]",
};

std::string mutate(std::string s, const std::vector<std::string>& all, std::mt19937& rng) {
  // Gives an index from 0 to n - 1, or 0 for n = 0, where the modulo would otherwise divide by
  // zero.
  auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : std::size_t(rng() % n); };
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    // The extra position allows an insert at the very end. It stays valid because a step edits the
    // string at most once, after this line.
    const std::size_t at = pick(s.size() + 1);
    switch (rng() % 6) {
      case 0:  // flip a byte
        // The mask has one bit set, so exactly one bit of the byte changes.
        if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 1:  // insert a token
        s.insert(at, kTokens[pick(std::size(kTokens))]);
        break;
      case 2:  // erase a stretch
        // Takes 1 to 16 bytes, and std::string cuts the count short at the end of the text.
        if (!s.empty()) s.erase(pick(s.size()), 1 + pick(16));
        break;
      case 3: {  // duplicate a stretch
        if (s.empty()) break;
        const std::size_t from = pick(s.size());
        const std::string piece = s.substr(from, 1 + pick(64));
        s.insert(at, piece);
        break;
      }
      case 4: {  // splice in part of another fixture
        // May pick the fixture the text came from. The list must not be empty, which the calling
        // test asserts first.
        const std::string& other = all[pick(all.size())];
        if (other.empty()) break;
        const std::size_t from = pick(other.size());
        s.insert(at, other.substr(from, 1 + pick(128)));
        break;
      }
      default:  // replace a digit run with an extreme integer
        // Each number is one step beyond a limit: the first over the largest 32-bit integer, the
        // second under the smallest 64-bit one.
        s.insert(at, rng() % 2 ? "2147483648" : "-9223372036854775809");
        break;
    }
  }
  return s;
}

json::Value randomValue(std::mt19937& rng, const std::vector<json::Value*>& nodes) {
  // Small counts and ids sit beside the limits of 32-bit and 64-bit integers, so range checks are
  // met from both sides.
  static const std::int64_t kInts[] = {0, 1, -1, 2, 5, 16, 4001, 20000, INT32_MAX, INT32_MIN,
                                       std::int64_t{INT32_MAX} + 1, INT64_MAX, INT64_MIN};
  static const char* const kStrings[] = {"", " ", "red|u", "kjv", "bible:1:1", "1-2", "f1",
                                         "x\u0000y", "\xff", "\U0001F600"};
  switch (rng() % 9) {
    case 0: return json::Value(kInts[rng() % std::size(kInts)]);
    // The cast to int comes before the subtraction, otherwise the unsigned result would wrap
    // instead of going negative. Values run from about -1.003 to 2.005, mostly fractions.
    case 1: return json::Value(static_cast<double>(static_cast<int>(rng() % 3000) - 1000) / 997.0);
    case 2: return json::Value(kStrings[rng() % std::size(kStrings)]);
    case 3: return json::Value(nullptr);
    case 4: return json::Value(rng() % 2 == 0);
    case 5: return json::Value(json::Array{});
    case 6: return json::Value(json::Object{});
    case 7: {
      json::Array a;
      const int n = static_cast<int>(rng() % 7);
      for (int i = 0; i < n; ++i) a.emplace_back(kInts[rng() % std::size(kInts)]);
      return json::Value(std::move(a));
    }
    // Copies a node already in the tree, which can put a whole branch where a single value is
    // expected.
    default: return nodes.empty() ? json::Value(nullptr) : *nodes[rng() % nodes.size()];
  }
}

// Lists the node before its children, so the result holds at least the root. The pointers lead
// into the tree itself and are valid only until the tree changes.
void collect(json::Value& v, std::vector<json::Value*>& out) {
  out.push_back(&v);
  if (auto* a = v.if_array()) for (auto& e : *a) collect(e, out);
  if (auto* o = v.if_object()) for (auto& kv : *o) collect(kv.value(), out);
}

// Changes the JSON tree of the text: a value replaced, an element dropped or added, a key renamed.
std::optional<std::string> mutateTree(const std::string& text, std::mt19937& rng) {
  auto parsed = json::tryParse(text);
  // Text that is not JSON has no tree to change, and the caller then falls back to byte edits.
  if (!parsed) return std::nullopt;
  json::Value root = std::move(*parsed);
  const int steps = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < steps; ++i) {
    std::vector<json::Value*> nodes;
    // Collected anew for each step, because the previous edit may have moved or removed nodes.
    collect(root, nodes);
    json::Value* target = nodes[rng() % nodes.size()];
    switch (rng() % 4) {
      // The new value is a complete copy before the target is overwritten, so even a parent of the
      // target can be placed inside it.
      case 0: *target = randomValue(rng, nodes); break;
      case 1:
        if (auto* a = target->if_array(); a && !a->empty()) a->erase(a->begin() + rng() % a->size());
        else if (auto* o = target->if_object(); o && !o->empty()) o->erase(o->begin() + rng() % o->size());
        break;
      case 2:
        // The value is built before the array grows, while the node pointers are still good. Keys
        // added to an object are numbers from -5 to 34 written as text.
        if (auto* a = target->if_array()) a->emplace_back(randomValue(rng, nodes));
        else if (auto* o = target->if_object()) o->emplace(std::to_string(static_cast<int>(rng() % 40) - 5), randomValue(rng, nodes));
        break;
      default:
        if (auto* o = target->if_object(); o && !o->empty()) {
          auto it = o->begin() + rng() % o->size();
          // Copied out first, since the erase below invalidates the iterator. If the new key is
          // already in use, its old value is replaced.
          json::Value moved = it->value();
          o->erase(it);
          static const char* const kKeys[] = {"k", "v", "t", "b", "i", "u", "id", "name", "d", "s", "c", "n", "ref", "spans", "-1", " 3", "x"};
          (*o)[kKeys[rng() % std::size(kKeys)]] = std::move(moved);
        }
        break;
    }
  }
  return json::encode(root);
}

TEST(PrefsCodecFuzzTest, SeededMutationsOfTheFixtures) {
  const std::vector<std::string> all = seeds();
  ASSERT_FALSE(all.empty());
  // The fixed seed lets a failure be repeated with the same build and fixtures.
  std::mt19937 rng(20240601u);
  int failures = 0;
  auto fail = [&](const char* what) {
    // Counts all failures but reports only the first ten, so one broken decoder does not flood the
    // log.
    if (++failures <= 10) ADD_FAILURE() << what;
  };
  // The untouched fixtures come first, so a fault that needs no mutation shows up on its own.
  for (const std::string& seed : all) fuzz::checkDecoders(seed, fail);
  constexpr int kRounds = 3000;
  int parsed = 0;  // mutations that are still JSON reach the decoders' inner paths
  for (int i = 0; i < kRounds; ++i) {
    const std::string& seed = all[i % all.size()];
    // About half the rounds try the tree, and a fixture that does not parse goes to the byte edits
    // instead.
    std::optional<std::string> tree = rng() % 2 ? mutateTree(seed, rng) : std::nullopt;
    const std::string input = tree ? *tree : mutate(seed, all, rng);
    if (json::tryParse(input)) ++parsed;
    const int before = failures;
    fuzz::checkDecoders(input, fail);
    // Adds the input that caused the complaint, since the check's own message does not receive it
    // from here.
    if (failures != before && failures <= 10) ADD_FAILURE() << "input: " << input;
  }
  EXPECT_EQ(failures, 0);
  // Needs more than 300 of the 3000 inputs to parse. With fewer, the run would mostly exercise the
  // rejection of bad syntax.
  EXPECT_GT(parsed, kRounds / 10);
}

TEST(PrefsCodecFuzzTest, DeepNestingAndLargeValuesStayBounded) {
  auto fail = [](const char* what) { ADD_FAILURE() << what; };
  // Balanced brackets nested 100000 deep, where unlimited recursion could exhaust the stack. The
  // next input never closes its braces.
  fuzz::checkDecoders(std::string(100000, '[') + std::string(100000, ']'), fail);
  fuzz::checkDecoders(std::string(100000, '{'), fail);
  std::string runs = "[";
  // Makes 1500 entries with only 13 different ids, so ids repeat. Their ranges overlap and reach
  // the 32-bit limit: entry 1 holds 1 to 999999999 and 4002 to 2147483647. Expanding them number
  // by number would take far too much memory.
  for (int i = 0; i < 1500; ++i) runs += "{\"id\":\"p" + std::to_string(i % 13) + "\",\"d\":[[1,999999999],[" +
                                         std::to_string(i * 4001 + 1) + ",2147483647]]},";
  // The plain 1 follows the last comma, which keeps the array valid JSON and adds an element that
  // is not an object.
  runs += "1]";
  fuzz::checkDecoders(runs, fail);
}

}  // namespace
}  // namespace cv
