// The span algebra of verse text: merging ranges, cutting by italics, segmenting by tagged
// ranges, composing red-letter pieces and emphasis runs. All offsets are UTF-16 code units,
// ranges are half-open; every function repairs the ranges it takes (reversed ends swapped,
// clamped to the text, empty ones dropped).
#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv {

// A half-open range [start, end) of UTF-16 offsets.
struct TextRange {
  int start = 0;
  int end = 0;
  bool operator==(const TextRange&) const = default;
};

// A range with a caller's id (for example a Strong's code index).
struct TaggedRange {
  int start = 0;
  int end = 0;
  int id = 0;
  bool operator==(const TaggedRange&) const = default;
};

// One stretch of the output of splitByItalics.
struct ItalicStretch {
  int start = 0;
  int end = 0;
  bool italic = false;
  bool operator==(const ItalicStretch&) const = default;
};

// One stretch of a verse with the ids of the tagged ranges that cover it (in the order the
// ranges were given; empty for an untagged stretch). Equality ignores the order of ids.
struct TaggedSegment {
  int start = 0;
  int end = 0;
  std::vector<int> ids;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const TaggedSegment& other) const;
};

// One stretch of a composed verse: red when inside a red-letter range; seg is the index of the
// segment it came from, or -1 when that segment has no ids.
struct VersePiece {
  int start = 0;
  int end = 0;
  bool red = false;
  int seg = -1;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const VersePiece&) const = default;
};

// One styled run of emphasise: its text and range, whether it takes the emphasis style (else
// the base style), and whether the italic font style is added on top. The caller maps the
// flags onto its own text styles.
struct EmphasisRun {
  std::u16string text;
  int start = 0;
  int end = 0;
  bool emphasised = false;
  bool italic = false;
  bool operator==(const EmphasisRun&) const = default;
};

// The usable ranges over a text of length n, sorted by start (then end), overlapping and
// touching ones merged.
std::vector<TextRange> mergeSpans(std::span<const TextRange> ranges, int n);

// Stretches covering [start, end) exactly, cut by italic ranges that are sorted and disjoint
// (as mergeSpans gives them). Reversed bounds are swapped.
std::vector<ItalicStretch> splitByItalics(int start, int end, std::span<const TextRange> italics);

// Calls fn(ItalicStretch) for each stretch splitByItalics gives, without collecting them.
template <typename Fn>
void forEachItalicStretch(int start, int end, std::span<const TextRange> italics, Fn&& fn) {
  if (end < start) std::swap(start, end);
  if (start >= end) return;
  int cursor = start;
  for (const TextRange& r : italics) {
    if (r.end <= cursor) continue;
    if (r.start >= end) break;
    const int s = r.start > cursor ? r.start : cursor;
    const int e = r.end < end ? r.end : end;
    if (e <= s) continue;
    if (cursor < s) fn(ItalicStretch{cursor, s, false});
    fn(ItalicStretch{s, e, true});
    cursor = e;
  }
  if (cursor < end) fn(ItalicStretch{cursor, end, false});
}

// Segments covering the whole text; neighbours merge only when their id lists are equal in
// order. An empty text gives no segments.
std::vector<TaggedSegment> segment(std::u16string_view text, std::span<const TaggedRange> tagged);

// The verse cut into plain and red pieces along the given segments (none: the whole text as
// one untagged segment).
std::vector<VersePiece> composeVerse(std::u16string_view text, std::span<const TextRange> red,
                                     std::span<const TaggedSegment> segments);

// Runs covering the whole text: the emphasised ranges in the emphasis style, the rest in the
// base style, each cut by the italic ranges. An empty text gives one empty base run.
std::vector<EmphasisRun> emphasise(std::u16string_view text, std::span<const TextRange> ranges,
                                   std::span<const TextRange> italics);

std::ostream& operator<<(std::ostream& os, const TextRange& v);
std::ostream& operator<<(std::ostream& os, const TaggedRange& v);
std::ostream& operator<<(std::ostream& os, const ItalicStretch& v);
std::ostream& operator<<(std::ostream& os, const TaggedSegment& v);
std::ostream& operator<<(std::ostream& os, const VersePiece& v);
std::ostream& operator<<(std::ostream& os, const EmphasisRun& v);

}  // namespace cv

template <>
struct std::hash<cv::TaggedSegment> {
  std::size_t operator()(const cv::TaggedSegment& s) const noexcept { return s.hash(); }
};
template <>
struct std::hash<cv::VersePiece> {
  std::size_t operator()(const cv::VersePiece& p) const noexcept { return p.hash(); }
};
