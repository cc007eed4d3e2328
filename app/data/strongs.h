// The Strong's index of the KJV text: which stretch of which verse carries which code, and the
// verses of each code. Built from strongs_kjv.json on a worker, queried on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/verse_spans.h"
#include "platform/json_fwd.h"

namespace cv {

// (book << 16) | ((chapter & 0xFF) << 8) | (verse & 0xFF). The book is not masked; only books
// 0..32767 are packed (the builders skip others), so a key is never negative.
constexpr std::int32_t strongsVerseKey(int book, int chapter, int verse) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(book) << 16) |
                                    ((static_cast<std::uint32_t>(chapter) & 0xFFu) << 8) |
                                    (static_cast<std::uint32_t>(verse) & 0xFFu));
}
inline constexpr int kMaxPackedBook = 0x7FFF;

// Walks a book -> chapter -> verse object tree as the study files store it: at each level the
// keys that parse as integers, in ascending numeric order and each number once, every value
// looked up under the number's plain decimal text (so "01" is never read), values that are not
// objects skipped. Calls `fn` for each verse value that is a non-empty array. Books outside
// 0..kMaxPackedBook and chapter or verse numbers outside int are skipped.
void forEachNumberedVerse(
    const json::Object& top,
    const std::function<void(int book, int chapter, int verse, const json::Array& entries)>& fn);
// The same walk over the JSON text of a study file; a text that is no JSON object walks nothing.
void forEachNumberedVerse(
    std::string_view text,
    const std::function<void(int book, int chapter, int verse, const json::Array& entries)>& fn);

// One stored verse entry [start, end, value, ...]: the entry's array when it has at least three
// items and the first two are integers that fit in 32 bits (then put in start and end); else null.
const json::Array* spanEntry(const json::Value& entry, std::int32_t& start, std::int32_t& end);

// One verse named by a verse key.
struct StrongsVerse {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  bool operator==(const StrongsVerse&) const = default;
};

// The worker's result: plain strings and packed 32-bit arrays, safe to hand between threads.
struct StrongsParts {
  // Every distinct code text in the order first met; its position is the code index.
  std::vector<std::string> codes;
  // verse key -> (start, end, code index) triples, in stored order.
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> byVerse;
  // code index -> ascending verse keys, each verse once.
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> byCode;
};

// Reads the text of strongs_kjv.json; malformed parts are skipped one by one, and a text that
// is no JSON object gives empty parts. Touches nothing but its argument.
StrongsParts buildStrongsParts(std::string_view text);

// Immutable once built; main thread.
class StrongsIndex {
 public:
  StrongsIndex() = default;
  static StrongsIndex fromParts(StrongsParts parts);
  // The shared index with no codes and no verses.
  static const std::shared_ptr<const StrongsIndex>& empty();

  // The verse's tagged words as (start, end, code index), offsets as stored (UTF-16 offsets
  // into the KJV verse string, not normalised); empty when the verse has none.
  std::vector<TaggedRange> spansFor(int book, int chapter, int verse) const;
  // Number of verses that use the code (not words); 0 for an unknown code index.
  int occurrences(int codeIndex) const;
  // The code's verses in ascending verse-key order.
  std::vector<StrongsVerse> versesFor(int codeIndex) const;
  // True when the code text starts with "G"; everything else counts as Hebrew.
  static bool isGreek(std::string_view code);
  // The code text of an index; "" when out of range.
  const std::string& codeAt(int codeIndex) const;

  int codeCount() const { return static_cast<int>(_codes.size()); }
  const std::vector<std::string>& codes() const { return _codes; }
  bool isEmpty() const { return _codes.empty() && _byVerse.empty(); }

 private:
  std::vector<std::string> _codes;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> _byVerse;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> _byCode;
};

}  // namespace cv
