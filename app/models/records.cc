// Stored user-data records: stored forms, tolerant readers and diagnostic text.
#include "models/records.h"

#include "platform/json.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace cv {

namespace {

// The value under key, or nullptr when the key is missing or holds JSON null.
const json::Value* present(const json::Object& o, std::string_view key) {
  const json::Value* v = o.if_contains(boost::json::string_view(key.data(), key.size()));
  // An explicit JSON null counts as absent, so the readers below keep a member's default for it
  // instead of rejecting the record.
  return v && !v->is_null() ? v : nullptr;
}

// "1 or true", as the style flags of a span are read.
bool isSetFlag(const json::Value& v) {
  // A boolean is taken as it is. A number must equal 1 exactly, so 1.0 sets the flag while 0 and 2
  // leave it off; no value makes the read fail.
  if (auto b = json::asBool(v)) return *b;
  if (auto d = json::asNumber(v)) return *d == 1.0;
  return false;
}

constexpr std::size_t kClipUnits = 24;

// Shortens text for the diagnostic strings. Length is measured in UTF-16 units rather than bytes,
// hence the conversion: 24 units come back unchanged, while 25 or more are cut and get an
// ellipsis.
std::string clipped(std::string_view utf8) {
  std::u16string u = text::toU16(utf8);
  if (u.size() <= kClipUnits) return std::string(utf8);
  return text::toU8(text::cutTo(u, kClipUnits)) + "\u2026";
}

// Folds v into seed in place. The old seed takes part through the shifts, so the result depends on
// the order of calls: equal objects must mix their fields in the same order.
void hashMix(std::size_t& seed, std::size_t v) {
  seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// 1 to 9 ASCII digits and nothing else.
std::optional<int> parseAnchorNumber(std::string_view s) {
  // Nine digits give at most 999999999, which fits in a 32-bit int, so the multiplication below
  // cannot overflow. Leading zeros are accepted: "007" gives 7.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

struct AnchorSide {
  int index;
  std::optional<int> offset;
};

// Reads one side of an anchor: "4" gives index 4 without an offset, "4.12" gives index 4 and
// offset 12. "4." and ".12" fail because an empty number is refused.
std::optional<AnchorSide> parseAnchorSide(std::string_view s) {
  std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) {
    auto n = parseAnchorNumber(s);
    if (!n) return std::nullopt;
    return AnchorSide{*n, std::nullopt};
  }
  auto index = parseAnchorNumber(s.substr(0, dot));
  auto offset = parseAnchorNumber(s.substr(dot + 1));  // a second "." fails here
  if (!index || !offset) return std::nullopt;
  return AnchorSide{*index, *offset};
}

// Puts an absent offset below offset 0 when anchors are ordered.
int orMinusOne(const std::optional<int>& v) { return v ? *v : -1; }

}  // namespace

std::optional<int> intValue(const json::Value& value) {
  auto i = json::asInt(value);
  // The range is tested before the cast, so 2147483648 gives nullopt on a 32-bit int instead of a
  // changed number.
  if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*i);
}

// --- HighlightStyle / Highlight ---

std::string toString(HighlightStyle style) {
  switch (style) {
    case HighlightStyle::fill: return "HighlightStyle.fill";
    case HighlightStyle::underline: return "HighlightStyle.underline";
    case HighlightStyle::strike: return "HighlightStyle.strike";
  }
  // Reached only for a value outside the three enumerators. The switch has no default label, so
  // compilers that check for it can warn when a new style is not handled.
  return "HighlightStyle.fill";
}

const Highlight& Highlight::defaultHighlight() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const Highlight kDefault{};
  return kDefault;
}

std::string Highlight::encode() const {
  switch (style) {
    case HighlightStyle::underline: return color + "|u";
    case HighlightStyle::strike: return color + "|s";
    // Fill is the style without a suffix, matching parse, which reads text without a bar as fill.
    case HighlightStyle::fill: break;
  }
  return color;
}

Highlight Highlight::parse(std::string_view text) {
  // The first bar ends the colour. An unknown suffix falls back to fill and is lost: "yellow|x"
  // becomes yellow with fill and encodes again as "yellow".
  std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return Highlight{std::string(text), HighlightStyle::fill};
  std::string_view rest = text.substr(bar + 1);
  HighlightStyle style = rest == "u"   ? HighlightStyle::underline
                         : rest == "s" ? HighlightStyle::strike
                                       : HighlightStyle::fill;
  return Highlight{std::string(text.substr(0, bar)), style};
}

Highlight Highlight::copyWith(std::optional<std::string> newColor,
                              std::optional<HighlightStyle> newStyle) const {
  // Only an absent argument keeps the current value; an empty colour string is present and
  // replaces it.
  return Highlight{newColor ? std::move(*newColor) : color, newStyle ? *newStyle : style};
}

std::string Highlight::toString() const { return "Highlight(" + encode() + ")"; }

// --- NoteAnchor ---

NoteAnchor NoteAnchor::units(int startIndex, int endIndex) {
  return NoteAnchor{startIndex, endIndex, std::nullopt, std::nullopt};
}

NoteAnchor NoteAnchor::words(int startIndex, int startOffset, int endIndex, int endOffset) {
  return NoteAnchor{startIndex, endIndex, startOffset, endOffset};
}

std::string NoteAnchor::encode() const {
  // The long form needs both offsets; otherwise only the indexes are written.
  if (hasOffsets()) {
    return std::to_string(startIndex) + "." + std::to_string(*startOffset) + "-" +
           std::to_string(endIndex) + "." + std::to_string(*endOffset);
  }
  return std::to_string(startIndex) + "-" + std::to_string(endIndex);
}

std::optional<NoteAnchor> NoteAnchor::parse(std::string_view text) {
  std::size_t dash = text.find('-');
  // A dash in first place would leave the start side empty. Together with the next check this
  // demands exactly one dash, so signed numbers such as "-4-6" are refused.
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  if (text.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
  auto from = parseAnchorSide(text.substr(0, dash));
  auto to = parseAnchorSide(text.substr(dash + 1));
  if (!from || !to) return std::nullopt;
  // Mixed forms such as "4.12-6" are refused, which keeps the rule that offsets come in pairs.
  if (from->offset.has_value() != to->offset.has_value()) return std::nullopt;
  // Equal indexes pass: "4-4" covers a single unit.
  if (to->index < from->index) return std::nullopt;
  return NoteAnchor{from->index, to->index, from->offset, to->offset};
}

// The start offset is compared before the end index, so "4-9" sorts before "4.0-4.3": both start
// at 4, and the absent offset counts as -1 against 0. With non-negative offsets the result is 0
// exactly when operator== holds, as ordered containers and equality checks used together expect.
int NoteAnchor::compareTo(const NoteAnchor& other) const {
  auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (int c = cmp(startIndex, other.startIndex)) return c;
  if (int c = cmp(orMinusOne(startOffset), orMinusOne(other.startOffset))) return c;
  if (int c = cmp(endIndex, other.endIndex)) return c;
  return cmp(orMinusOne(endOffset), orMinusOne(other.endOffset));
}

std::string NoteAnchor::toString() const { return "NoteAnchor(" + encode() + ")"; }

std::size_t NoteAnchor::hash() const {
  std::size_t h = 0;
  hashMix(h, std::hash<int>{}(startIndex));
  hashMix(h, std::hash<int>{}(endIndex));
  // The smallest int marks an absent offset, so it is not mixed in like offset 0 or any other
  // non-negative offset.
  hashMix(h, std::hash<int>{}(startOffset ? *startOffset : std::numeric_limits<int>::min()));
  hashMix(h, std::hash<int>{}(endOffset ? *endOffset : std::numeric_limits<int>::min()));
  return h;
}

// --- NoteSpan / RichNote ---

std::optional<NoteSpan> NoteSpan::fromJson(const json::Object& object) {
  // Missing keys keep the defaults, so an empty object reads as an unstyled span with empty text.
  NoteSpan span;
  if (const json::Value* t = present(object, "t")) {
    auto s = json::asStr8(*t);
    if (!s) return std::nullopt;
    span.text = text::toU16(*s);
  }
  if (const json::Value* b = present(object, "b")) span.bold = isSetFlag(*b);
  if (const json::Value* i = present(object, "i")) span.italic = isSetFlag(*i);
  if (const json::Value* u = present(object, "u")) span.underline = isSetFlag(*u);
  return span;
}

json::Object NoteSpan::toJson() const {
  json::Object o;
  // The converted text needs a name because the view on the next line points into it; the JSON
  // value then makes its own copy.
  const std::string utf8 = text::toU8(text);
  o["t"] = boost::json::string_view(utf8.data(), utf8.size());
  // Flags are written only when set, as the number 1, which isSetFlag reads back as true; a
  // missing flag reads as false.
  if (bold) o["b"] = 1;
  if (italic) o["i"] = 1;
  if (underline) o["u"] = 1;
  return o;
}

std::string NoteSpan::toString() const {
  return "NoteSpan(" + clipped(text::toU8(text)) + (bold || italic || underline ? " *" : "") + ")";
}

std::optional<RichNote> RichNote::fromJson(const json::Object& object) {
  RichNote note;
  if (const json::Value* r = present(object, "ref")) {
    auto s = json::asStr8(*r);
    if (!s) return std::nullopt;
    note.ref = std::string(*s);
  }
  if (const json::Value* sp = present(object, "spans")) {
    const json::Array* arr = json::asArray(*sp);
    if (!arr) return std::nullopt;
    note.spans.reserve(arr->size());
    for (const json::Value& e : *arr) {
      const json::Object* so = json::asObject(e);
      // An element that is not an object is skipped, but an object whose "t" is not a string
      // rejects the whole note below.
      if (!so) continue;
      auto span = NoteSpan::fromJson(*so);
      if (!span) return std::nullopt;
      note.spans.push_back(std::move(*span));
    }
  }
  return note;
}

json::Object RichNote::toJson() const {
  json::Object o;
  // Written with every note; fromJson does not look at it.
  o["v"] = 1;
  if (ref) o["ref"] = boost::json::string_view(ref->data(), ref->size());
  json::Array arr;
  arr.reserve(spans.size());
  for (const NoteSpan& s : spans) arr.emplace_back(s.toJson());
  // Written even when there are no spans, as an empty array.
  o["spans"] = std::move(arr);
  return o;
}

RichNote RichNote::plain(std::u16string text) {
  RichNote note;
  note.spans.push_back(NoteSpan{std::move(text), false, false, false});
  return note;
}

std::u16string RichNote::plainText() const {
  std::u16string out;
  for (const NoteSpan& s : spans) out += s.text;
  return out;
}

bool RichNote::isEmpty() const {
  // Span by span, without joining a long note: white space never spans two units.
  for (const NoteSpan& s : spans) {
    if (!text::trim(std::u16string_view(s.text)).empty()) return false;
  }
  return true;
}

std::string RichNote::toString() const {
  return "RichNote(" + clipped(text::toU8(plainText())) + (ref ? " @" + *ref : std::string()) + ")";
}

std::size_t RichNote::hash() const {
  // Hashes the same parts that operator== compares, span by span. One span "ab" and two spans "a"
  // and "b" are different notes, although their plain text is the same.
  std::size_t h = ref ? std::hash<std::string>{}(*ref) : 0x51ed;
  for (const NoteSpan& s : spans) {
    hashMix(h, std::hash<std::u16string>{}(s.text));
    // Packs the three flags into one number from 0 to 7: bold with underline gives 1 + 4 = 5.
    hashMix(h, (s.bold ? 1u : 0u) | (s.italic ? 2u : 0u) | (s.underline ? 4u : 0u));
  }
  return h;
}

// --- Folder / ReadingEntry ---

json::Object Folder::toJson() const {
  json::Object o;
  o["id"] = boost::json::string_view(id.data(), id.size());
  o["name"] = boost::json::string_view(name.data(), name.size());
  return o;
}

std::string Folder::toString() const { return "Folder(" + id + ", " + name + ")"; }

json::Object ReadingEntry::toJson() const {
  json::Object o;
  o["k"] = boost::json::string_view(key.data(), key.size());
  // An absent verse leaves the key out instead of writing null.
  if (verse) o["v"] = *verse;
  return o;
}

std::string ReadingEntry::toString() const {
  return "ReadingEntry(" + key + (verse ? ":" + std::to_string(*verse) : std::string()) + ")";
}

// --- PlanKind / PlanProgress ---

std::string toString(PlanKind kind) { return "PlanKind." + std::string(planKindName(kind)); }

std::string_view planKindName(PlanKind kind) {
  return kind == PlanKind::pelk ? "pelk" : "bible";
}

std::optional<PlanProgress> PlanProgress::fromJson(const json::Object& object) {
  PlanProgress p;
  if (const json::Value* k = present(object, "k")) {
    // An unknown or wrongly typed kind leaves the member unset and the read goes on, unlike the
    // other scalar fields, where a wrong type rejects the record.
    if (auto s = json::asStr8(*k)) {
      if (*s == "bible") p.kind = PlanKind::bible;
      else if (*s == "pelk") p.kind = PlanKind::pelk;
    }
  }
  if (const json::Value* id = present(object, "id")) {
    auto s = json::asStr8(*id);
    if (!s) return std::nullopt;
    p.id = std::string(*s);
  }
  if (const json::Value* s = present(object, "s")) {
    auto v = intValue(*s);
    if (!v) return std::nullopt;
    p.start = *v;
  }
  if (const json::Value* c = present(object, "c")) {
    auto s = json::asStr8(*c);
    if (!s) return std::nullopt;
    p.pelkCode = std::string(*s);
  }
  if (const json::Value* b = present(object, "b")) {
    const json::Array* arr = json::asArray(*b);
    if (!arr) return std::nullopt;
    for (const json::Value& e : *arr) {
      // Elements that are not ints are dropped one by one; the rest keep their order and repeats.
      if (auto v = intValue(e)) p.books.push_back(*v);
    }
  }
  if (const json::Value* n = present(object, "n")) {
    auto v = intValue(*n);
    if (!v) return std::nullopt;
    p.days = *v;
  }
  // "d" never fails the read; it is read last so a rejected entry costs no day expansion.
  if (const json::Value* d = present(object, "d")) p.done = decodeDayRunsRaw(*d);
  return p;
}

json::Object PlanProgress::toJson() const {
  json::Object o;
  o["id"] = boost::json::string_view(id.data(), id.size());
  // The done days are stored as runs, so days 1 to 30 take one pair instead of thirty numbers.
  o["d"] = encodeDayRunsRaw(done);
  o["s"] = start;
  if (kind) {
    std::string_view name = planKindName(*kind);
    o["k"] = boost::json::string_view(name.data(), name.size());
  }
  // An empty code is left out like an absent one, so both read back as absent.
  if (pelkCode && !pelkCode->empty())
    o["c"] = boost::json::string_view(pelkCode->data(), pelkCode->size());
  if (!books.empty()) {
    json::Array arr;
    for (int b : books) arr.emplace_back(b);
    o["b"] = std::move(arr);
  }
  if (days) o["n"] = *days;
  return o;
}

PlanProgress PlanProgress::copyWith(std::set<int> newDone, int newStart) const {
  PlanProgress p = *this;
  p.done = std::move(newDone);
  p.start = newStart;
  return p;
}

std::string PlanProgress::toString() const {
  return "PlanProgress(" + id + ", " + std::to_string(done.size()) + " done, start " +
         std::to_string(start) + ")";
}

std::size_t PlanProgress::hash() const {
  std::size_t h = std::hash<std::string>{}(id);
  hashMix(h, std::hash<int>{}(start));
  // Adding 1 keeps the first kind, whose value is 0, apart from an absent kind.
  hashMix(h, kind ? static_cast<std::size_t>(*kind) + 1 : 0);
  hashMix(h, pelkCode ? std::hash<std::string>{}(*pelkCode) : 0x9c);
  hashMix(h, days ? std::hash<int>{}(*days) : 0x3d);
  // Only the sizes of the day set and the book list are mixed in, which avoids walking them. Equal
  // records still hash alike; records differing only in which days are done share a hash, and
  // operator== tells them apart.
  hashMix(h, done.size());
  hashMix(h, books.size());
  return h;
}

// --- day runs ---

json::Array encodeDayRunsRaw(const std::set<int>& days) {
  json::Array out;
  // Starts at the first day above 0, so zero and negative numbers are not written.
  auto it = days.upper_bound(0);
  while (it != days.end()) {
    // A group longer than one run may hold is written as several runs, so that reading it
    // back gives every day.
    int first = *it;
    // Extends the run while the days are consecutive: {1, 2, 3, 7} gives [1,3] and [7,7]. A run
    // stops once last - first reaches 4000, so days 1 to 5000 become [1,4001] and [4002,5000].
    int last = first;
    for (++it; it != days.end() && *it - last == 1 && last - first < kMaxDaysPerRun - 1; ++it)
      last = *it;
    json::Array run;
    run.emplace_back(first);
    run.emplace_back(last);
    out.emplace_back(std::move(run));
  }
  return out;
}

std::set<int> decodeDayRunsRaw(const json::Value& value) {
  std::set<int> days;
  const json::Array* arr = json::asArray(value);
  // A value that is not an array yields an empty set, not an error.
  if (!arr) return days;
  // Collect the runs first and merge them, so overlapping or repeated runs cost no more than
  // the days they add, and the result stays within kMaxDoneDays.
  std::vector<std::pair<int, int>> runs;
  for (const json::Value& e : *arr) {
    // A bare number is a run of one day: [3, [5, 7], [9]] gives days 3, 5, 6, 7 and 9.
    if (auto d = intValue(e)) {
      if (*d > 0) runs.emplace_back(*d, *d);
      continue;
    }
    const json::Array* run = json::asArray(e);
    if (!run || run->empty()) continue;
    auto first = intValue((*run)[0]);
    // A one-element run ends where it starts; elements after the second are ignored.
    auto last = run->size() >= 2 ? intValue((*run)[1]) : first;
    if (!first || !last || *first < 1 || *last < *first) continue;
    // first + 4000 may not fit in int: compare the widths instead of adding.
    std::int64_t width = std::min<std::int64_t>(std::int64_t{*last} - *first, kMaxDaysPerRun - 1);
    runs.emplace_back(*first, static_cast<int>(*first + width));
  }
  // Ascending starts are what let the loop below track coverage with a single number.
  std::sort(runs.begin(), runs.end());
  std::int64_t covered = 0;  // last day already added
  for (const auto& [from, to] : runs) {
    // Starts past the days already added: after [1,5], the run [3,8] adds only 6 to 8. The 64-bit
    // counter can step beyond the largest int, so a run ending there still terminates.
    for (std::int64_t d = std::max<std::int64_t>(from, covered + 1); d <= to; ++d) {
      if (days.size() >= kMaxDoneDays) return days;
      // Days arrive in ascending order, so the end is the right hint and each insertion takes
      // constant time on average.
      days.emplace_hint(days.end(), static_cast<int>(d));
    }
    // The maximum matters for nested runs: after [1,10], the run [2,3] must not pull the mark back
    // to 3.
    covered = std::max<std::int64_t>(covered, to);
  }
  return days;
}

// --- printing ---

std::ostream& operator<<(std::ostream& os, HighlightStyle v) { return os << toString(v); }
std::ostream& operator<<(std::ostream& os, PlanKind v) { return os << toString(v); }
std::ostream& operator<<(std::ostream& os, const Highlight& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const NoteAnchor& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const NoteSpan& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const RichNote& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const Folder& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const ReadingEntry& v) { return os << v.toString(); }
std::ostream& operator<<(std::ostream& os, const PlanProgress& v) { return os << v.toString(); }

}  // namespace cv
