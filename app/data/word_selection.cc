// Word selections and word marks.
#include "data/word_selection.h"

#include <algorithm>
#include <utility>

namespace cv {

namespace {

// Answers questions about a word selection and about stored word marks, and computes new stretches
// or marks without changing its inputs. A selection is put in reading order by startPosition and
// endPosition, rangeIn reduces it to one unit, and splitBySelection can cut a piece of text by
// that range. Marks follow a similar path: wordMarksFor filters, sorts and trims them into
// disjoint ranges, the form splitByMarks needs. The remaining operations test a range against the
// raw marks or cut a range out of one mark. No state is shared between calls.
void ordered(int& start, int& end) {
  if (end < start) std::swap(start, end);
}

// Both comparisons are strict because ranges are half-open: marks 2-5 and 5-8 touch but do not
// overlap.
bool overlaps(const WordMark& m, int start, int end) { return m.start < end && start < m.end; }

// The old seed takes part in each step, so the order of the calls matters and swapped start and
// end values tend to hash differently.
void hashMix(std::size_t& seed, std::size_t v) {
  seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

// --- WordSpan / WordSelection ---

std::string WordSpan::toString() const {
  return "WordSpan(v" + std::to_string(verse) + ", " + std::to_string(start) + "-" +
         std::to_string(end) + ")";
}

std::size_t WordSpan::hash() const {
  std::size_t h = std::hash<int>{}(verse);
  hashMix(h, std::hash<int>{}(start));
  hashMix(h, std::hash<int>{}(end));
  return h;
}

UnitPosition WordSelection::startPosition() const {
  // Within one unit the smaller start is taken here and the larger end in endPosition, so both
  // words are included whole whichever way the selection was extended: anchor 10-14 and focus 2-5
  // give 2 to 14.
  if (anchor.verse == focus.verse) return {anchor.verse, std::min(anchor.start, focus.start)};
  const WordSpan& lower = anchor.verse < focus.verse ? anchor : focus;
  return {lower.verse, lower.start};
}

UnitPosition WordSelection::endPosition() const {
  if (anchor.verse == focus.verse) return {anchor.verse, std::max(anchor.end, focus.end)};
  // Across units the unit number alone decides, since offsets in different texts cannot be
  // compared.
  const WordSpan& higher = anchor.verse > focus.verse ? anchor : focus;
  return {higher.verse, higher.end};
}

std::optional<TextRange> WordSelection::rangeIn(int unit, int length) const {
  if (length <= 0) return std::nullopt;
  const UnitPosition from = startPosition();
  const UnitPosition to = endPosition();
  if (unit < from.unit || unit > to.unit) return std::nullopt;
  // Only the first and last units are cut, and those between are taken whole. From unit 3 offset
  // 10 to unit 5 offset 4, with texts of length 50, the ranges are 10-50, 0-50 and 0-4.
  int a = unit == from.unit ? from.offset : 0;
  int b = unit == to.unit ? to.offset : length;
  // Offsets may lie outside a text of this length, so they are clamped, and a range with nothing
  // left gives nullopt.
  a = std::max(a, 0);
  b = std::min(b, length);
  if (a < b) return TextRange{a, b};
  return std::nullopt;
}

std::string WordSelection::toString() const {
  return "WordSelection(" + anchor.toString() + " -> " + focus.toString() + ")";
}

std::size_t WordSelection::hash() const {
  std::size_t h = anchor.hash();
  hashMix(h, focus.hash());
  return h;
}

// --- WordMark ---

WordMark WordMark::copyWith(std::optional<int> newStart, std::optional<int> newEnd) const {
  WordMark m = *this;
  if (newStart) m.start = *newStart;
  if (newEnd) m.end = *newEnd;
  return m;
}

std::string WordMark::toString() const {
  return "WordMark(v" + std::to_string(verse) + ", " + std::to_string(start) + "-" +
         std::to_string(end) + ", " + highlight.encode() + ", " + version + ")";
}

std::size_t WordMark::hash() const {
  std::size_t h = std::hash<int>{}(verse);
  hashMix(h, std::hash<int>{}(start));
  hashMix(h, std::hash<int>{}(end));
  hashMix(h, std::hash<std::string>{}(highlight.color));
  hashMix(h, static_cast<std::size_t>(highlight.style));
  hashMix(h, std::hash<std::string>{}(version));
  return h;
}

// --- operations ---

std::vector<MarkRange> wordMarksFor(std::span<const WordMark> marks, int unit, int length,
                                    std::string_view version) {
  std::vector<MarkRange> out;
  if (length <= 0) return out;
  std::vector<const WordMark*> mine;
  for (const WordMark& m : marks) {
    if (m.verse == unit && m.version == version) mine.push_back(&m);
  }
  if (mine.empty()) return out;
  // The stable sort keeps marks with identical ranges in their stored order, so the one stored
  // first is the one drawn.
  std::stable_sort(mine.begin(), mine.end(), [](const WordMark* a, const WordMark* b) {
    return a->start != b->start ? a->start < b->start : a->end < b->end;
  });
  int prevEnd = 0;
  for (const WordMark* m : mine) {
    // An overlap goes to the mark that starts earlier: with length 8, marks 2-6 and 4-9 give 2-6
    // and 6-8. A mark lying wholly inside an earlier one, or an empty or reversed one, produces no
    // range.
    const int s = std::max({m->start, prevEnd, 0});
    const int e = std::min(m->end, length);
    if (s < e) {
      out.push_back({s, e, m->highlight});
      prevEnd = e;
    }
    // Later marks start no earlier than this one, so none of them can add a range once the end of
    // the text is reached.
    if (e >= length) break;
  }
  return out;
}

std::optional<WordMark> firstWordMarkIn(std::span<const WordMark> marks, std::string_view version,
                                        std::span<const UnitRange> ranges) {
  const WordMark* answer = nullptr;
  for (UnitRange r : ranges) {
    ordered(r.start, r.end);
    if (r.start >= r.end) continue;  // an empty range holds no word, as in wordMarkTouches
    for (const WordMark& m : marks) {
      if (m.verse != r.verse || m.version != version || m.end <= r.start || m.start >= r.end)
        continue;
      // The ranges may come in any order, so every candidate is compared with the best so far. The
      // strict comparison keeps the first one met when unit and start are equal.
      if (!answer || m.verse < answer->verse ||
          (m.verse == answer->verse && m.start < answer->start))
        answer = &m;
    }
  }
  if (!answer) return std::nullopt;
  return *answer;
}

std::vector<WordMark> subtractRange(const WordMark& mark, int unit, int start, int end) {
  ordered(start, end);
  // An untouched mark comes back as it was, so a caller can replace each mark by the returned
  // list. The edition is not compared, so marks of other editions must be kept out by the caller.
  if (mark.verse != unit || start >= end || !overlaps(mark, start, end)) return {mark};
  std::vector<WordMark> out;
  // Cutting 4-6 out of mark 2-10 leaves 2-4 and 6-10, cutting 0-5 leaves 5-10, and cutting 0-12
  // leaves nothing. The pieces keep the highlight and edition through copyWith.
  if (mark.start < start) out.push_back(mark.copyWith(std::nullopt, start));
  if (mark.end > end) out.push_back(mark.copyWith(end, std::nullopt));
  return out;
}

bool wordMarkCovers(std::span<const WordMark> marks, std::string_view version, int unit,
                    int start, int end, std::string_view color) {
  ordered(start, end);
  if (start >= end) return false;
  std::vector<const WordMark*> hits;
  for (const WordMark& m : marks) {
    if (m.verse == unit && m.version == version && m.highlight.color == color &&
        overlaps(m, start, end))
      hits.push_back(&m);
  }
  if (hits.empty()) return false;
  std::stable_sort(hits.begin(), hits.end(),
                   [](const WordMark* a, const WordMark* b) { return a->start < b->start; });
  // The cursor marks how far the range is covered without a gap. For 2-8, marks 0-4 and 4-9 move
  // it from 2 to 4 to 9 and succeed, while marks 0-4 and 5-9 fail because 5 lies beyond 4.
  int cursor = start;
  for (const WordMark* m : hits) {
    if (m->start > cursor) return false;
    // The max keeps a short mark nested in a longer one from pulling the cursor back.
    cursor = std::max(cursor, m->end);
    if (cursor >= end) return true;
  }
  return cursor >= end;
}

bool wordMarkTouches(std::span<const WordMark> marks, std::string_view version, int unit,
                     int start, int end) {
  ordered(start, end);
  if (start >= end) return false;
  // One shared code unit is enough here, and unlike in wordMarkCovers the colour plays no part.
  return std::any_of(marks.begin(), marks.end(), [&](const WordMark& m) {
    return m.verse == unit && m.version == version && overlaps(m, start, end);
  });
}

std::vector<SelectionStretch> splitBySelection(int start, int end,
                                               std::optional<TextRange> selected) {
  std::vector<SelectionStretch> out;
  ordered(start, end);
  if (start >= end) return out;
  if (selected) {
    TextRange sel = *selected;
    ordered(sel.start, sel.end);
    // The selection is clipped to the stretch: 10-20 with 15-30 selected gives unselected 10-15
    // and selected 15-20. A selection that is empty or lies outside falls through to the single
    // unselected stretch at the end.
    const int c = std::max(start, sel.start);
    const int d = std::min(end, sel.end);
    if (c < d) {
      if (start < c) out.push_back({start, c, false});
      out.push_back({c, d, true});
      if (d < end) out.push_back({d, end, false});
      return out;
    }
  }
  out.push_back({start, end, false});
  return out;
}

std::vector<MarkStretch> splitByMarks(int start, int end, std::span<const MarkRange> marks) {
  std::vector<MarkStretch> out;
  ordered(start, end);
  if (start >= end) return out;
  if (marks.empty()) {
    out.push_back({start, end, -1});
    return out;
  }
  int cursor = start;
  // For 0-10 with marks 2-4 and 6-12, the stretches are 0-2 unmarked, 2-4 with index 0, 4-6
  // unmarked and 6-10 with index 1. The index counts skipped marks, so it can be used directly on
  // the caller's span.
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].end <= cursor) continue;
    // Stopping here is valid only because the marks are sorted; a later mark with a lower start
    // would be missed.
    if (marks[i].start >= end) break;
    const int s = std::max(marks[i].start, cursor);
    const int e = std::min(marks[i].end, end);
    if (e <= s) continue;
    if (cursor < s) out.push_back({cursor, s, -1});
    out.push_back({s, e, static_cast<int>(i)});
    cursor = e;
  }
  if (cursor < end) out.push_back({cursor, end, -1});
  return out;
}

// --- printing ---

std::ostream& operator<<(std::ostream& os, const WordSpan& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const WordSelection& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const WordMark& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const MarkRange& v) {
  return os << "(" << v.start << ", " << v.end << ", " << v.highlight.encode() << ")";
}
std::ostream& operator<<(std::ostream& os, const SelectionStretch& v) {
  return os << "(" << v.start << ", " << v.end << ", " << (v.selected ? "true" : "false") << ")";
}
// An unmarked stretch prints its index as -1.
std::ostream& operator<<(std::ostream& os, const MarkStretch& v) {
  return os << "(" << v.start << ", " << v.end << ", " << v.mark << ")";
}

}  // namespace cv
