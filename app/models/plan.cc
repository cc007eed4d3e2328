// Derived values and text forms of the reading-plan models.
#include "models/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace cv {
namespace {

// The shifted seed makes the result depend on order, so the same values mixed in another order
// generally give another hash. Unsigned arithmetic wraps, so overflow is well defined.
void hashMix(std::size_t& seed, std::size_t v) {
  seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// An absent value gives 0. The added 1 sets a present 0 apart where std::hash returns the int
// itself: 0 * 31 + 1 = 1.
std::size_t optHash(const std::optional<int>& v) {
  return v ? std::hash<int>{}(*v) * 31 + 1 : 0;
}

}  // namespace

std::size_t ChapterRun::hash() const {
  std::size_t h = std::hash<int>{}(book);
  hashMix(h, std::hash<int>{}(fromChapter));
  hashMix(h, std::hash<int>{}(toChapter));
  hashMix(h, optHash(fromParagraph));
  hashMix(h, optHash(toParagraph));
  return h;
}

PlanTrack PlanTrack::bible(std::vector<int> books, std::vector<int> chapterCounts) {
  std::int64_t sum = 0;
  // Summed at 64 bits and before chapterCounts is moved into the track below; afterwards the
  // parameter could no longer be relied on. Counts of 50 and 40 give 90 units.
  for (int c : chapterCounts) sum += c;
  PlanTrack t;
  t.books = std::move(books);
  t.chapterCounts = std::move(chapterCounts);
  t.units = static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
  return t;
}

PlanTrack PlanTrack::pelk(std::string code, int chapters) {
  PlanTrack t;
  t.pelkCode = std::move(code);
  t.units = chapters;
  return t;
}

int PlanDef::units() const {
  std::int64_t sum = 0;
  for (const PlanTrack& t : tracks) sum += t.units;
  // The tracks are added at 64 bits and limited to the int range, so a huge plan gives the largest
  // int and does not wrap.
  return static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

int PlanDef::minutesPerDay() const {
  // Also keeps the division below away from zero days.
  if (days <= 0) return 0;
  // A pelk plan uses its word count, other kinds their units times 810. For example, 90000 words
  // over 30 days are 3000 a day, and 3000 / 200 gives 15 minutes.
  const double volume =
      kind == PlanKind::pelk ? static_cast<double>(words) : static_cast<double>(units()) * 810.0;
  if (volume <= 0) return 0;
  const double minutes = std::round(volume / days / 200.0);  // halves away from zero
  // Limited while still a double, because converting a value outside the int range is undefined. A
  // small positive volume still gives 1.
  return static_cast<int>(std::clamp(minutes, 1.0, static_cast<double>(1 << 30)));
}

// Returns a changed copy and leaves this reading as it was. The index is not checked against the
// number of runs, so the caller must do that.
PlanReading PlanReading::next() const {
  PlanReading r = *this;
  ++r.runIndex;
  return r;
}

std::ostream& operator<<(std::ostream& os, const ChapterRun& r) {
  // The chapter range is printed only when both paragraphs are absent. The other form leaves out
  // toChapter and prints 0 for a missing start and "end" for a missing end, as in "ChapterRun(1, 3
  // ¶5-end)".
  if (!r.fromParagraph && !r.toParagraph) {
    return os << "ChapterRun(" << r.book << ", " << r.fromChapter << "-" << r.toChapter << ")";
  }
  os << "ChapterRun(" << r.book << ", " << r.fromChapter << " \u00b6" << r.fromParagraph.value_or(0)
     << "-";
  if (r.toParagraph) {
    os << *r.toParagraph;
  } else {
    os << "end";
  }
  return os << ")";
}

std::ostream& operator<<(std::ostream& os, const PlanTrack& t) {
  if (t.isPelk()) return os << "PlanTrack(" << t.pelkCode << ", " << t.units << ")";
  return os << "PlanTrack(" << t.books.size() << "bk, " << t.units << ")";
}

std::ostream& operator<<(std::ostream& os, const PlanDef& p) {
  return os << "PlanDef(" << p.id << ", " << planKindName(p.kind) << ", " << p.days << " days, "
            << p.units() << " units)";
}

std::ostream& operator<<(std::ostream& os, const PlanDay& d) {
  os << "PlanDay(" << d.day << ", [";
  for (std::size_t i = 0; i < d.runs.size(); ++i) {
    // Written before each run but the first, so a day without runs prints "[]".
    if (i) os << ", ";
    os << d.runs[i];
  }
  return os << "])";
}

}  // namespace cv
