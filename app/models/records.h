// The stored user-data records (highlights, note anchors, rich notes, folders, reading history,
// plan progress) with their JSON forms, value equality and compact diagnostic text.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Boost.JSON's value types, declared only: platform/json.h gives the access.
namespace boost::json {
class value;
class object;
class array;
}  // namespace boost::json

namespace cv {

namespace json {
using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;
}  // namespace json

enum class HighlightStyle { fill, underline, strike };

// "HighlightStyle.fill" and so on.
std::string toString(HighlightStyle style);

// The look of one block highlight or word mark. Colour names are not validated.
struct Highlight {
  std::string color = "default";
  HighlightStyle style = HighlightStyle::fill;

  // The shared default: colour "default", fill.
  static const Highlight& defaultHighlight();

  // "yellow", "yellow|u" (underline) or "yellow|s" (strike).
  std::string encode() const;
  // The inverse of encode, tolerant of any text.
  static Highlight parse(std::string_view text);
  Highlight copyWith(std::optional<std::string> newColor = std::nullopt,
                     std::optional<HighlightStyle> newStyle = std::nullopt) const;

  std::string toString() const;
  bool operator==(const Highlight&) const = default;
};

// The part of an item a note hangs on: 0-based unit indexes, and optionally UTF-16 offsets of
// the first noted word's start (in the first unit) and the last one's end (in the last unit).
// Offsets are both present or both absent; all numbers are non-negative.
struct NoteAnchor {
  int startIndex = 0;
  int endIndex = 0;
  std::optional<int> startOffset;
  std::optional<int> endOffset;

  static NoteAnchor units(int startIndex, int endIndex);
  static NoteAnchor words(int startIndex, int startOffset, int endIndex, int endOffset);

  bool hasOffsets() const { return startOffset.has_value() && endOffset.has_value(); }

  // "4-6" or "4.12-4.30".
  std::string encode() const;
  // nullopt for any text that is not exactly such a form (1 to 9 digits per number, end index
  // not below start index, offsets on both sides or neither).
  static std::optional<NoteAnchor> parse(std::string_view text);
  // Orders by start index, start offset, end index, end offset (an absent offset as -1).
  int compareTo(const NoteAnchor& other) const;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const NoteAnchor&) const = default;
  bool operator<(const NoteAnchor& other) const { return compareTo(other) < 0; }
};

// One run of note text (UTF-16, so offsets into it are those of the note editor) with its
// style flags. Stored as UTF-8 JSON text.
struct NoteSpan {
  std::u16string text;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  // nullopt when "t" is present and not a string.
  static std::optional<NoteSpan> fromJson(const json::Object& object);
  json::Object toJson() const;

  std::string toString() const;
  bool operator==(const NoteSpan&) const = default;
};

// One formatted note: an optional label of the noted passage and its styled runs.
struct RichNote {
  std::optional<std::string> ref;
  std::vector<NoteSpan> spans;

  // nullopt when "spans" is present and not an array, or "ref" is present and not a string.
  static std::optional<RichNote> fromJson(const json::Object& object);
  json::Object toJson() const;
  // A note of one unstyled span with that text and no ref.
  static RichNote plain(std::u16string text);

  // The span texts joined with no separator.
  std::u16string plainText() const;
  // True when the plain text, trimmed, is empty.
  bool isEmpty() const;
  bool isNotEmpty() const { return !isEmpty(); }

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const RichNote&) const = default;
};

// A folder of saved items; the id is "f" followed by a number.
struct Folder {
  std::string id;
  std::string name;

  json::Object toJson() const;
  std::string toString() const;
  bool operator==(const Folder&) const = default;
};

// One entry of the reading history: the item key read and where reading stood.
struct ReadingEntry {
  std::string key;
  std::optional<int> verse;

  json::Object toJson() const;
  std::string toString() const;
  bool operator==(const ReadingEntry&) const = default;
};

enum class PlanKind { bible, pelk };

// "PlanKind.bible" or "PlanKind.pelk".
std::string toString(PlanKind kind);
// "bible" / "pelk", the stored names.
std::string_view planKindName(PlanKind kind);

// The user's progress in one reading plan. `done` holds 1-based day numbers; `start` is the
// epoch day the plan started.
struct PlanProgress {
  PlanProgress() = default;
  PlanProgress(std::string planId, int startDay) : id(std::move(planId)), start(startDay) {}

  std::string id;
  std::set<int> done;
  int start = 0;
  std::optional<PlanKind> kind;
  std::optional<std::string> pelkCode;
  std::vector<int> books;
  std::optional<int> days;

  // nullopt when "id", "c" or "b" is present with another type, or "s" or "n" is present and
  // not an integer (within the range of int).
  static std::optional<PlanProgress> fromJson(const json::Object& object);
  json::Object toJson() const;
  // A copy with a new done set and start day; everything else carried over.
  PlanProgress copyWith(std::set<int> newDone, int newStart) const;

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const PlanProgress&) const = default;
};

// Most days one decoded day-run value may hold, and most days one run may add.
inline constexpr std::size_t kMaxDoneDays = 40000;
inline constexpr int kMaxDaysPerRun = 4001;

// Day runs: [[first, last], ...] of consecutive positive day numbers, ascending.
json::Array encodeDayRunsRaw(const std::set<int>& days);
// Lenient reader of day runs; also accepts bare positive integers and one-element runs.
std::set<int> decodeDayRunsRaw(const json::Value& value);

// A JSON integer that fits in int; nullopt for any other value (also for larger integers).
std::optional<int> intValue(const json::Value& value);

std::ostream& operator<<(std::ostream& os, HighlightStyle v);
std::ostream& operator<<(std::ostream& os, PlanKind v);
std::ostream& operator<<(std::ostream& os, const Highlight& v);
std::ostream& operator<<(std::ostream& os, const NoteAnchor& v);
std::ostream& operator<<(std::ostream& os, const NoteSpan& v);
std::ostream& operator<<(std::ostream& os, const RichNote& v);
std::ostream& operator<<(std::ostream& os, const Folder& v);
std::ostream& operator<<(std::ostream& os, const ReadingEntry& v);
std::ostream& operator<<(std::ostream& os, const PlanProgress& v);

}  // namespace cv

template <>
struct std::hash<cv::NoteAnchor> {
  std::size_t operator()(const cv::NoteAnchor& a) const noexcept { return a.hash(); }
};
template <>
struct std::hash<cv::RichNote> {
  std::size_t operator()(const cv::RichNote& n) const noexcept { return n.hash(); }
};
template <>
struct std::hash<cv::PlanProgress> {
  std::size_t operator()(const cv::PlanProgress& p) const noexcept { return p.hash(); }
};
