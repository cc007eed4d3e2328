// Readers and text forms of the devotional models.
#include "models/devotional.h"

#include <climits>
#include <utility>

#include "platform/json.h"
#include "platform/text.h"

namespace cv {
namespace {

// Throws instead of clamping, so an oversized year, month or day fails the read; the key goes into
// the message to locate it.
int toInt(std::int64_t v, std::string_view key) {
  if (v < INT_MIN || v > INT_MAX) {
    throw json::JsonError("integer out of range: " + std::string(key));
  }
  return static_cast<int>(v);
}

// An absent value becomes 0, so callers cannot tell a missing number from a stored 0.
int optInt(const json::Object& o, std::string_view key) {
  const auto v = json::optInt(o, key);
  return v ? toInt(*v, key) : 0;
}

std::u16string optText(const json::Object& o, std::string_view key) {
  auto v = json::optString(o, key);
  return v ? std::move(*v) : std::u16string{};
}

std::string optId(const json::Object& o, std::string_view key) {
  auto v = json::optString8(o, key);
  return v ? std::move(*v) : std::string{};
}

// [book, chapter, verse] when the value is an array whose first three elements are integers
// that fit in int; none otherwise. Never throws.
std::optional<DevotionalDay::VerseKey> verseKeyOf(const json::Object& o) {
  // Uses getArray, not the optArray of the strict readers, because a "k" of another type must read
  // as none and not throw.
  const json::Array* a = json::getArray(o, "k");
  if (!a || a->size() < 3) return std::nullopt;
  DevotionalDay::VerseKey key{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto v = json::asInt((*a)[i]);
    // Checks the range itself instead of calling toInt, which would throw and lose the whole day
    // over an unusable verse key.
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    key[i] = static_cast<int>(*v);
  }
  return key;
}

}  // namespace

DevotionalRef::DevotionalRef(std::string code, std::u16string title, int year, std::string file)
    : _code(std::move(code)), _title(std::move(title)), _year(year), _file(std::move(file)) {}

DevotionalRef DevotionalRef::fromJson(const json::Object& o) {
  std::string code = optId(o, "c");
  std::u16string title = optText(o, "t");
  const int year = optInt(o, "y");
  (void)json::optInt(o, "n");  // type check only
  std::string file = optId(o, "f");
  return DevotionalRef(std::move(code), std::move(title), year, std::move(file));
}

DevotionalDay::DevotionalDay(std::optional<VerseKey> verseKey, int month, int day,
                             std::u16string title, std::u16string verse,
                             std::u16string reference, std::vector<std::u16string> paragraphs)
    : _verseKey(verseKey),
      _month(month),
      _day(day),
      _title(std::move(title)),
      _verse(std::move(verse)),
      _reference(std::move(reference)),
      _paragraphs(std::move(paragraphs)) {}

DevotionalDay DevotionalDay::fromJson(const json::Object& o) {
  auto key = verseKeyOf(o);
  const int month = optInt(o, "m");
  const int day = optInt(o, "d");
  std::u16string title = optText(o, "t");
  std::u16string verse = optText(o, "v");
  std::u16string reference = optText(o, "r");
  std::vector<std::u16string> paragraphs;
  // An absent "b" leaves the list empty. Elements that are not strings are skipped, and the rest
  // keep their order.
  if (const json::Array* b = json::optArray(o, "b")) {
    for (const json::Value& v : *b) {
      if (auto s = json::asStr(v)) paragraphs.push_back(std::move(*s));
    }
  }
  return DevotionalDay(key, month, day, std::move(title), std::move(verse),
                       std::move(reference), std::move(paragraphs));
}

Devotional::Devotional(std::string code, std::u16string title, int year,
                       std::vector<DevotionalDay> days)
    : _code(std::move(code)), _title(std::move(title)), _year(year), _days(std::move(days)) {
  // Reads the member _days, since the parameter days has already been moved from. Positions stay
  // valid because no method changes _days after this.
  for (std::size_t i = 0; i < _days.size(); ++i) {
    // Widened before multiplying, as a large month from the file times 100 could overflow int.
    // March 5 becomes 3 * 100 + 5 = 305.
    const long long key = static_cast<long long>(_days[i].month()) * 100 + _days[i].day();
    if (key < INT_MIN || key > INT_MAX) continue;  // no real date maps there
    // Assignment overwrites, which is what lets the later of two days with one date win; the
    // earlier one is still in days().
    _dayIndex[static_cast<int>(key)] = static_cast<int>(i);
  }
}

Devotional Devotional::fromJson(const json::Object& o) {
  std::string code = optId(o, "c");
  std::u16string title = optText(o, "t");
  const int year = optInt(o, "y");
  std::vector<DevotionalDay> days;
  if (const json::Array* a = json::optArray(o, "days")) {
    days.reserve(a->size());
    for (const json::Value& v : *a) {
      // Elements that are not objects are skipped, so indexes count only the days kept: in [day,
      // 7, day] the second day has index 1. An error inside a day still ends the whole read.
      if (const json::Object* day = json::asObject(v)) days.push_back(DevotionalDay::fromJson(*day));
    }
  }
  return Devotional(std::move(code), std::move(title), year, std::move(days));
}

// Builds the key with the same formula and range check as the constructor, so the two must change
// together. The result is a position in days(), not a day number, and a date without a reading
// gives nothing.
std::optional<int> Devotional::indexOf(int month, int day) const {
  const long long key = static_cast<long long>(month) * 100 + day;
  if (key < INT_MIN || key > INT_MAX) return std::nullopt;
  const auto it = _dayIndex.find(static_cast<int>(key));
  if (it == _dayIndex.end()) return std::nullopt;
  return it->second;
}

std::ostream& operator<<(std::ostream& os, const DevotionalRef& r) {
  // The title is UTF-16 and the stream takes bytes, so it is converted to UTF-8 first.
  return os << "DevotionalRef(" << r.code() << ", " << text::toU8(r.title()) << ", " << r.year()
            << ")";
}

std::ostream& operator<<(std::ostream& os, const Devotional& d) {
  return os << "Devotional(" << d.code() << ", " << d.days().size() << " days)";
}

std::ostream& operator<<(std::ostream& os, const DevotionalDay& d) {
  return os << "DevotionalDay(" << d.month() << "/" << d.day() << ", " << text::toU8(d.title())
            << ")";
}

}  // namespace cv
