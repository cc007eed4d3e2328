// The span algebra of verse text.
#include "data/verse_spans.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace cv {

namespace {

// Works on verse text as integer offset ranges and cuts it into ordered stretches. Ranges given to
// mergeSpans and segment pass through repair first, and composeVerse and emphasise get their red,
// emphasis and italic ranges by way of mergeSpans. The walks that follow depend on that sorted,
// disjoint form, because they move a cursor forward and never go back. Segments made by segment
// can be handed to composeVerse, while emphasise sends each gap and each range through emitStretch
// to be cut by italics. Nothing is kept between calls.
int lengthOf(std::u16string_view text) {
  // Offsets are int, so a longer text is treated as ending at INT_MAX instead of wrapping to a
  // wrong length.
  return text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
}

// Swaps reversed ends and clamps to [0, n]; false when nothing is left.
bool repair(int& start, int& end, int n) {
  // The swap must come before the clamp: with n = 5, (9, -2) becomes (-2, 9) and then (0, 5). A
  // range wholly outside, such as (7, 9), ends up as (7, 5) and is rejected.
  if (end < start) std::swap(start, end);
  start = std::max(start, 0);
  end = std::min(end, n);
  return end > start;
}

// Expects bounds already inside the text and italics already merged. Each run gets its own copy of
// the characters, so it does not depend on the lifetime of text.
void emitStretch(std::vector<EmphasisRun>& out, std::u16string_view text, int s, int e,
                 bool emphasised, std::span<const TextRange> italics) {
  forEachItalicStretch(s, e, italics, [&](const ItalicStretch& st) {
    out.push_back(EmphasisRun{std::u16string(text.substr(st.start, st.end - st.start)), st.start,
                              st.end, emphasised, st.italic});
  });
}

std::string idList(const std::vector<int>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(ids[i]);
  }
  return out + "]";
}

}  // namespace

std::vector<TextRange> mergeSpans(std::span<const TextRange> ranges, int n) {
  std::vector<TextRange> out;
  if (ranges.empty() || n <= 0) return out;
  std::vector<TextRange> usable;
  usable.reserve(ranges.size());
  for (TextRange r : ranges) {
    if (repair(r.start, r.end, n)) usable.push_back(r);
  }
  if (usable.empty()) return out;
  // With starts in ascending order, only the last range in the output can meet the next one, so a
  // single pass is enough.
  std::sort(usable.begin(), usable.end(), [](const TextRange& a, const TextRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  out.push_back(usable.front());
  for (std::size_t i = 1; i < usable.size(); ++i) {
    TextRange& last = out.back();
    // Touching ranges join, so (0, 3) and (3, 5) give (0, 5). The max below keeps the longer end
    // when the next range is nested, as (2, 4) is in (0, 10).
    if (usable[i].start <= last.end) {
      last.end = std::max(last.end, usable[i].end);
    } else {
      out.push_back(usable[i]);
    }
  }
  return out;
}

std::vector<ItalicStretch> splitByItalics(int start, int end, std::span<const TextRange> italics) {
  std::vector<ItalicStretch> out;
  forEachItalicStretch(start, end, italics, [&](const ItalicStretch& st) { out.push_back(st); });
  return out;
}

std::vector<TaggedSegment> segment(std::u16string_view text, std::span<const TaggedRange> tagged) {
  std::vector<TaggedSegment> out;
  const int n = lengthOf(text);
  if (n == 0) return out;
  std::vector<TaggedRange> usable;
  usable.reserve(tagged.size());
  for (TaggedRange r : tagged) {
    if (repair(r.start, r.end, n)) usable.push_back(r);
  }
  if (usable.empty()) {
    out.push_back({0, n, {}});
    return out;
  }
  // Every range end becomes a cut. For a text of 10 with (2, 6) id 1 and (4, 8) id 2, the cuts are
  // 0, 2, 4, 6, 8, 10, and the stretches carry no id, [1], [1, 2], [2] and no id.
  std::vector<int> bounds;
  bounds.reserve(usable.size() * 2 + 2);
  bounds.push_back(0);
  bounds.push_back(n);
  for (const TaggedRange& r : usable) {
    bounds.push_back(r.start);
    bounds.push_back(r.end);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const int b = bounds[i];
    const int c = bounds[i + 1];
    std::vector<int> ids;
    for (const TaggedRange& r : usable) {
      // No range can begin or stop between two neighbouring cuts, so a range either covers the
      // whole stretch or none of it. An id shared by several ranges is listed once.
      if (r.start <= b && r.end >= c && std::find(ids.begin(), ids.end(), r.id) == ids.end())
        ids.push_back(r.id);
    }
    // Rejoins stretches that a cut separated without changing the ids, such as two touching ranges
    // with the same id. The vectors are compared directly, so [1, 2] and [2, 1] stay apart here.
    if (!out.empty() && out.back().ids == ids) {
      out.back().end = c;
    } else {
      out.push_back({b, c, std::move(ids)});
    }
  }
  return out;
}

std::vector<VersePiece> composeVerse(std::u16string_view text, std::span<const TextRange> red,
                                     std::span<const TaggedSegment> segments) {
  std::vector<VersePiece> out;
  const int n = lengthOf(text);
  if (n == 0) return out;
  const std::vector<TextRange> r = mergeSpans(red, n);
  const TaggedSegment whole{0, n, {}};
  std::span<const TaggedSegment> segs = segments.empty() ? std::span<const TaggedSegment>(&whole, 1)
                                                         : segments;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    int a = std::max(segs[i].start, 0);
    const int b = std::min(segs[i].end, n);
    if (a >= b) continue;
    // The index counts skipped segments too, so it stays valid in the list the caller passed.
    const int segIndex = segs[i].ids.empty() ? -1 : static_cast<int>(i);
    // The variable a is the cursor inside this segment. The red ranges are walked afresh for each
    // segment, so one that crosses a border is split: red 3-8 over segments 0-5 and 5-10 gives
    // plain 0-3, red 3-5, red 5-8 and plain 8-10.
    for (const TextRange& range : r) {
      if (range.end <= a) continue;
      if (range.start >= b) break;
      const int g = std::max(range.start, a);
      if (a < g) out.push_back({a, g, false, segIndex});
      a = std::min(range.end, b);
      if (g < a) out.push_back({g, a, true, segIndex});
    }
    if (a < b) out.push_back({a, b, false, segIndex});
  }
  return out;
}

std::vector<EmphasisRun> emphasise(std::u16string_view text, std::span<const TextRange> ranges,
                                   std::span<const TextRange> italics) {
  std::vector<EmphasisRun> out;
  const int n = lengthOf(text);
  const std::vector<TextRange> m = mergeSpans(ranges, n);
  const std::vector<TextRange> it = mergeSpans(italics, n);
  // An empty text also ends here, since mergeSpans returns nothing for n = 0; the loop below would
  // give it no run at all.
  if (m.empty() && it.empty()) {
    out.push_back(EmphasisRun{std::u16string(text.substr(0, static_cast<std::size_t>(n))), 0, n,
                              false, false});
    return out;
  }
  int cursor = 0;
  // For a text of 10 with emphasis 2-6 and italics 4-8, the runs are base 0-2, emphasised 2-4,
  // emphasised italic 4-6, base italic 6-8 and base 8-10.
  for (const TextRange& r : m) {
    if (r.start > cursor) emitStretch(out, text, cursor, r.start, false, it);
    emitStretch(out, text, r.start, r.end, true, it);
    cursor = r.end;
  }
  if (cursor < n) emitStretch(out, text, cursor, n, false, it);
  return out;
}

// --- value classes ---

std::string TaggedSegment::toString() const {
  return "TaggedSegment(" + std::to_string(start) + "-" + std::to_string(end) + ", " +
         idList(ids) + ")";
}

// Only the number of ids is mixed in, because equality ignores their order and equal segments must
// have equal hashes.
std::size_t TaggedSegment::hash() const {
  std::size_t h = std::hash<int>{}(start);
  h = h * 31 + std::hash<int>{}(end);
  return h * 31 + ids.size();
}

// Equal sizes plus a one-way search amount to comparing sets, given that segment lists no id
// twice.
bool TaggedSegment::operator==(const TaggedSegment& other) const {
  if (start != other.start || end != other.end || ids.size() != other.ids.size()) return false;
  for (int id : ids) {
    if (std::find(other.ids.begin(), other.ids.end(), id) == other.ids.end()) return false;
  }
  return true;
}

std::string VersePiece::toString() const {
  return "VersePiece(" + std::to_string(start) + "-" + std::to_string(end) +
         ", red: " + (red ? "true" : "false") + ", seg: " + std::to_string(seg) + ")";
}

std::size_t VersePiece::hash() const {
  std::size_t h = std::hash<int>{}(start);
  h = h * 31 + std::hash<int>{}(end);
  h = h * 31 + (red ? 1 : 0);
  return h * 31 + std::hash<int>{}(seg);
}

std::ostream& operator<<(std::ostream& os, const TextRange& v) {
  return os << "(" << v.start << ", " << v.end << ")";
}
std::ostream& operator<<(std::ostream& os, const TaggedRange& v) {
  return os << "(" << v.start << ", " << v.end << ", " << v.id << ")";
}
std::ostream& operator<<(std::ostream& os, const ItalicStretch& v) {
  return os << "(" << v.start << ", " << v.end << ", " << (v.italic ? "true" : "false") << ")";
}
std::ostream& operator<<(std::ostream& os, const TaggedSegment& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const VersePiece& v) { return os << v.toString(); }
// Prints offsets and flags but leaves out the run's text.
std::ostream& operator<<(std::ostream& os, const EmphasisRun& v) {
  return os << "(" << v.start << "-" << v.end << (v.emphasised ? " emph" : " base")
            << (v.italic ? " italic" : "") << ")";
}

}  // namespace cv
