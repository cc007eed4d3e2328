// The cross-reference index (crossrefs_tsk.json): the anchor words of each KJV verse and the
// passages they point to, packed in 32-bit arrays. Built on a worker, read on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/verse_spans.h"
#include "models/bible.h"

namespace cv {

// A target passage: (book << 24) | (chapter << 16) | (verse << 8) | end verse. An end verse
// not greater than the verse (0 in the common case) names the single verse.
constexpr std::int32_t packCrossRef(int book, int chapter, int verse, int endVerse) {
  return static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(book) << 24) | ((static_cast<std::uint32_t>(chapter) & 0xFFu) << 16) |
      ((static_cast<std::uint32_t>(verse) & 0xFFu) << 8) | (static_cast<std::uint32_t>(endVerse) & 0xFFu));
}
// Decodes a packed target as stored; the end verse is kept as written (see CrossRef).
constexpr CrossRef unpackCrossRef(std::int32_t value) {
  return CrossRef(value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// The last verse a target covers: its end verse when greater than its verse, else the verse
// itself (an end verse of 0 or below the verse names the single verse). Consumers use this
// rather than reading endVerse() as a bound.
inline int crossRefLastVerse(const CrossRef& ref) {
  return ref.endVerse() > ref.verse() ? ref.endVerse() : ref.verse();
}
inline bool crossRefIsRange(const CrossRef& ref) { return ref.endVerse() > ref.verse(); }

// The worker's result: two maps of packed 32-bit arrays under the verse key (strongsVerseKey).
// A verse has entries in both maps or in neither.
struct CrossRefsParts {
  // Four values per anchor: start, end, offset of its targets in `refs`, their count.
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> anchors;
  // The verse's packed targets, anchor after anchor, duplicates kept.
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> refs;
};

// Reads the text of crossrefs_tsk.json. Malformed anchors and targets are skipped; a target
// must be a positive integer that fits in 32 bits (a larger one is rejected, not truncated).
CrossRefsParts buildCrossRefsTskParts(std::string_view text);

// Immutable; main thread.
class CrossRefsTsk {
 public:
  CrossRefsTsk() = default;
  static CrossRefsTsk fromParts(CrossRefsParts parts);
  // The shared index with no anchors and no references.
  static const std::shared_ptr<const CrossRefsTsk>& empty();

  // The verse's anchors as (start, end, anchor index): UTF-16 offsets into the KJV verse
  // string as stored, and the anchor's 0-based position among the verse's anchors.
  std::vector<TaggedRange> spansFor(int book, int chapter, int verse) const;
  // Every target of the verse's anchors, each passage once, in first-met order.
  std::vector<CrossRef> refsForVerse(int book, int chapter, int verse) const;

  bool isEmpty() const { return _anchors.empty(); }
  std::size_t verseCount() const { return _anchors.size(); }

 private:
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> _anchors;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> _refs;
};

}  // namespace cv
