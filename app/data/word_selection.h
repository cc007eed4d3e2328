// Word selections across numbered units (verses or paragraphs) and the user's word marks, with
// the pure operations the reader, the passage screens and the mark mutators use. Offsets are
// UTF-16 code units, ranges half-open; reversed query ranges are swapped before use.
#pragma once

#include "data/verse_spans.h"
#include "models/records.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// One word of one unit.
struct WordSpan {
  int verse = 0;
  int start = 0;
  int end = 0;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const WordSpan&) const = default;
};

// A position (unit, UTF-16 offset) at one end of a selection.
struct UnitPosition {
  int unit = 0;
  int offset = 0;
  bool operator==(const UnitPosition&) const = default;
};

// A selection from the word where it began (anchor) to the word it was extended to (focus),
// which may lie before the anchor.
struct WordSelection {
  WordSpan anchor;
  WordSpan focus;

  UnitPosition startPosition() const;
  UnitPosition endPosition() const;
  int firstVerse() const { return startPosition().unit; }
  int lastVerse() const { return endPosition().unit; }
  bool isWord() const { return anchor == focus; }
  // The selected range of one unit whose text has that length, or nullopt.
  std::optional<TextRange> rangeIn(int unit, int length) const;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const WordSelection&) const = default;
};

// A user's highlight over part of one unit, in the text of one edition ("kjv", "ss", "pelk", ...).
struct WordMark {
  int verse = 0;
  int start = 0;
  int end = 0;
  Highlight highlight;
  std::string version;

  WordMark copyWith(std::optional<int> newStart = std::nullopt,
                    std::optional<int> newEnd = std::nullopt) const;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const WordMark&) const = default;
};

// A range to draw for one unit (output of wordMarksFor).
struct MarkRange {
  int start = 0;
  int end = 0;
  Highlight highlight;
  bool operator==(const MarkRange&) const = default;
};

// A (unit, start, end) triple.
struct UnitRange {
  int verse = 0;
  int start = 0;
  int end = 0;
  bool operator==(const UnitRange&) const = default;
};

struct SelectionStretch {
  int start = 0;
  int end = 0;
  bool selected = false;
  bool operator==(const SelectionStretch&) const = default;
};

// A stretch of splitByMarks: mark is the index into the mark ranges, or -1 for unmarked.
struct MarkStretch {
  int start = 0;
  int end = 0;
  int mark = -1;
  bool operator==(const MarkStretch&) const = default;
};

// The marks of one unit and edition as sorted, non-overlapping ranges within [0, length).
std::vector<MarkRange> wordMarksFor(std::span<const WordMark> marks, int unit, int length,
                                    std::string_view version);
// The mark of the edition met first in the ranges (lowest unit, then lowest start), or nullopt.
std::optional<WordMark> firstWordMarkIn(std::span<const WordMark> marks, std::string_view version,
                                        std::span<const UnitRange> ranges);
// What is left of the mark once [start, end) of the unit is cut out: 0, 1 or 2 marks.
std::vector<WordMark> subtractRange(const WordMark& mark, int unit, int start, int end);
// Whether marks of that colour (any style) cover [start, end) without a gap.
bool wordMarkCovers(std::span<const WordMark> marks, std::string_view version, int unit,
                    int start, int end, std::string_view color);
// Whether any mark of the unit and edition overlaps [start, end).
bool wordMarkTouches(std::span<const WordMark> marks, std::string_view version, int unit,
                     int start, int end);
// [start, end) cut into unselected and selected stretches.
std::vector<SelectionStretch> splitBySelection(int start, int end,
                                               std::optional<TextRange> selected);
// [start, end) cut by sorted, disjoint mark ranges (as wordMarksFor gives them).
std::vector<MarkStretch> splitByMarks(int start, int end, std::span<const MarkRange> marks);

std::ostream& operator<<(std::ostream& os, const WordSpan& v);
std::ostream& operator<<(std::ostream& os, const WordSelection& v);
std::ostream& operator<<(std::ostream& os, const WordMark& v);
std::ostream& operator<<(std::ostream& os, const MarkRange& v);
std::ostream& operator<<(std::ostream& os, const SelectionStretch& v);
std::ostream& operator<<(std::ostream& os, const MarkStretch& v);

}  // namespace cv

template <>
struct std::hash<cv::WordSpan> {
  std::size_t operator()(const cv::WordSpan& s) const noexcept { return s.hash(); }
};
template <>
struct std::hash<cv::WordSelection> {
  std::size_t operator()(const cv::WordSelection& s) const noexcept { return s.hash(); }
};
template <>
struct std::hash<cv::WordMark> {
  std::size_t operator()(const cv::WordMark& m) const noexcept { return m.hash(); }
};
