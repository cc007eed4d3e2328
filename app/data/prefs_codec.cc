// The stored-data codec: encoders and lenient, capped decoders of the user's collections.
#include "data/prefs_codec.h"

#include "data/prefs_codec_json.h"

#include "platform/text.h"

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace cv {

namespace {

// Borrows the characters without copying, so the result is valid only while the string behind s is
// alive.
boost::json::string_view sv(std::string_view s) { return {s.data(), s.size()}; }
// Copies the characters, so a key taken out of a parsed document can outlive that document.
std::string str(boost::json::string_view s) { return {s.data(), s.size()}; }

// The value under key, or nullptr when the key is missing or holds JSON null.
const json::Value* present(const json::Object& o, std::string_view key) {
  // Folding JSON null into "missing" lets callers treat both as "keep the field's default", while
  // a value of the wrong type still reaches them and can reject the entry.
  const json::Value* v = o.if_contains(sv(key));
  return v && !v->is_null() ? v : nullptr;
}

// Runs a decoder body; any exception (only an allocation failure can raise) gives the empty
// collection, so decoding never throws.
template <typename R, typename F>
R guarded(F body) noexcept {
  // The body builds its collection in a local, so an exception discards everything read up to then
  // rather than returning part of it. Building the empty R can itself throw, hence the inner try;
  // as the function is noexcept, terminating is all that remains at that point.
  try {
    return body();
  } catch (...) {
    g_debug("a stored value could not be decoded");
    try {
      return R{};
    } catch (...) {
      std::terminate();
    }
  }
}

// The pointer refers into v, so the caller has to keep the parsed value in a local for as long as
// it walks the object. A failed parse and a root of another kind both give nullptr, which the
// decoders answer with an empty collection.
const json::Object* rootObject(const std::optional<json::Value>& v) {
  return v ? json::asObject(*v) : nullptr;
}

const json::Array* rootArray(const std::optional<json::Value>& v) {
  return v ? json::asArray(*v) : nullptr;
}

// Turns an object key back into the int it was written from. The range test comes before the
// narrowing cast, so a key such as "2147483648" is refused instead of wrapping to a negative
// index.
std::optional<int> intKey(boost::json::string_view key) {
  auto v = json::parseIntKey(std::string_view(key.data(), key.size()));
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*v);
}

// x rounded to three decimals as its fixed-point text would read back: the nearest multiple
// of 0.001, ties towards the larger one.
double fixedThree(double x) {
  // Example: 0.12345 scales to 123.45, the floor is 123 and the remainder 0.45, giving 0.123. The
  // tie 0.0625 scales to 62.5 and goes up to 0.063; -0.0625 has floor -63 and remainder 0.5, so it
  // also goes up, to -0.062.
  const long double scaled = static_cast<long double>(x) * 1000.0L;  // exact for a double
  long double n = std::floor(scaled);
  if (scaled - n >= 0.5L) n += 1.0L;
  return static_cast<double>(n) / 1000.0;
}

// Counts the steps from space to non-space, so leading, trailing and repeated spaces add nothing:
// " ab  c" gives 2. The text is walked by code point, because a surrogate pair has to be tested as
// one character.
template <typename Pred>
int countWords(std::u16string_view s, Pred isSpace) {
  int n = 0;
  bool inWord = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t units = 1;
    const char32_t c = text::codePointAt(s, i, &units);
    if (isSpace(c)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++n;
    }
    // Advancing by at least one unit guarantees that the loop ends even if no length was reported
    // for this position.
    i += units ? units : 1;
  }
  return n;
}

}  // namespace

// Gives nullopt alike for an absent, an empty and an unparsable text; storedTextReadable tells
// these cases apart by testing for the first two itself.
std::optional<json::Value> tryStoredJson(StoredText text) {
  if (!text || text->empty()) return std::nullopt;
  if (auto v = json::tryParse(*text)) return v;
  // The encoders write strings byte for byte, so one malformed UTF-8 sequence in a single note
  // or key would make the whole stored text unreadable, and the next write would then replace
  // every entry. Read such a text with each bad sequence as U+FFFD instead.
  std::string repaired = text::toU8(text::toU16(*text));
  // If the round trip through UTF-16 changed nothing, the encoding was not the cause of the
  // failure, and parsing the same bytes again would fail again.
  if (repaired == *text) return std::nullopt;
  return json::tryParse(repaired);
}

// Lets a caller distinguish "nothing stored" from "stored but unreadable", which the decoders both
// turn into an empty collection. Only the root is examined: "[1,2]" passes as an array even where
// a decoder would skip both of its entries.
bool storedTextReadable(StoredText text, StoredForm form) {
  if (!text || text->empty()) return true;
  try {
    const auto v = tryStoredJson(text);
    return form == StoredForm::object ? rootObject(v) != nullptr : rootArray(v) != nullptr;
  } catch (...) {
    return false;
  }
}

// --- highlights ---

std::string encodeHighlights(const HighlightMap& highlights) {
  // Writes two levels: the outer key, then the index as a decimal string, since JSON object keys
  // must be strings. intKey reverses that step when decoding.
  json::Object root;
  for (const auto& [key, indexes] : highlights) {
    json::Object inner;
    for (const auto& [index, hl] : indexes) inner[std::to_string(index)] = hl.encode();
    root[sv(key)] = std::move(inner);
  }
  return json::encode(root);
}

// Reads both stored shapes into the same map, choosing by the kind of each value: an array holds
// bare indexes, an object maps indexes to encoded highlights. Values of other kinds are skipped
// without affecting their neighbours.
HighlightMap decodeHighlights(StoredText text) {
  return guarded<HighlightMap>([&] {
    HighlightMap out;
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return out;
    for (const auto& kv : *root) {
      IndexHighlights indexes;
      if (const json::Array* arr = json::asArray(kv.value())) {
        // older shape: a list of highlighted indexes
        for (const json::Value& e : *arr) {
          if (auto i = intValue(e)) indexes.insertOrAssign(*i, Highlight::defaultHighlight());
        }
      } else if (const json::Object* obj = json::asObject(kv.value())) {
        for (const auto& entry : *obj) {
          auto i = intKey(entry.key());
          if (!i) continue;
          auto s = json::asStr8(entry.value());
          // A value that is not a string still proves that the index was highlighted, so the mark
          // is kept with the default look instead of being lost.
          indexes.insertOrAssign(*i, s ? Highlight::parse(*s) : Highlight::defaultHighlight());
        }
      } else {
        continue;
      }
      // A key whose indexes were all unusable is left out, so no key read here maps to an empty
      // set of highlights.
      if (!indexes.empty()) out.insertOrAssign(str(kv.key()), std::move(indexes));
    }
    return out;
  });
}

// --- word marks ---

std::string encodeWordHighlights(const WordMarkMap& marks) {
  json::Object root;
  for (const auto& [key, list] : marks) {
    json::Array arr;
    arr.reserve(list.size());
    for (const WordMark& m : list) {
      // The fields are stored by position, without names: verse, start, end, highlight, version.
      // decodeWordHighlights reads them by the same positions, so the two must change together.
      json::Array e;
      e.emplace_back(m.verse);
      e.emplace_back(m.start);
      e.emplace_back(m.end);
      e.emplace_back(m.highlight.encode());
      e.emplace_back(sv(m.version));
      arr.emplace_back(std::move(e));
    }
    root[sv(key)] = std::move(arr);
  }
  return json::encode(root);
}

WordMarkMap decodeWordHighlights(StoredText text) {
  return guarded<WordMarkMap>([&] {
    WordMarkMap out;
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return out;
    for (const auto& kv : *root) {
      const json::Array* arr = json::asArray(kv.value());
      if (!arr) continue;
      std::vector<WordMark> list;
      for (const json::Value& e : *arr) {
        const json::Array* a = json::asArray(e);
        // Longer arrays are accepted and their extra elements ignored; shorter ones would make the
        // fixed positions below read past the end.
        if (!a || a->size() < 5) continue;
        auto verse = intValue((*a)[0]);
        auto start = intValue((*a)[1]);
        auto end = intValue((*a)[2]);
        auto hl = json::asStr8((*a)[3]);
        auto version = json::asStr8((*a)[4]);
        if (!verse || !start || !end || !hl || !version || version->empty()) continue;
        // Keeps the rule 0 <= start < end for marks read from storage: 0 and 1 pass, while 4 and 4
        // (empty) or 5 and 2 (reversed) are dropped.
        if (*start < 0 || *start >= *end) continue;
        list.push_back(WordMark{*verse, *start, *end, Highlight::parse(*hl), std::string(*version)});
      }
      if (!list.empty()) out.insertOrAssign(str(kv.key()), std::move(list));
    }
    return out;
  });
}

// --- verse bookmarks ---

std::string encodeVerseBookmarks(const VerseBookmarkMap& bookmarks) {
  json::Object root;
  for (const auto& [key, set] : bookmarks) {
    json::Array arr;
    for (int i : set) arr.emplace_back(i);
    root[sv(key)] = std::move(arr);
  }
  return json::encode(root);
}

VerseBookmarkMap decodeVerseBookmarks(StoredText text) {
  return guarded<VerseBookmarkMap>([&] {
    VerseBookmarkMap out;
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return out;
    for (const auto& kv : *root) {
      const json::Array* arr = json::asArray(kv.value());
      if (!arr) continue;
      std::set<int> set;
      for (const json::Value& e : *arr) {
        if (auto i = intValue(e)) set.insert(*i);
      }
      // Unlike the highlight decoders, this keeps a key whose list is empty or held nothing
      // usable, and it maps to an empty set. Repeated numbers collapse in the set.
      out.insertOrAssign(str(kv.key()), std::move(set));
    }
    return out;
  });
}

// --- notes ---

std::string encodeNotes(const NoteMap& notes) {
  json::Object root;
  for (const auto& [key, note] : notes) root[sv(key)] = note.toJson();
  return json::encode(root);
}

// An object is read as a rich note and a string as plain text; other values, and objects that
// RichNote refuses, cost only their own entry.
NoteMap decodeNotes(StoredText text) {
  return guarded<NoteMap>([&] {
    NoteMap out;
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return out;
    for (const auto& kv : *root) {
      if (const json::Object* o = json::asObject(kv.value())) {
        if (auto note = RichNote::fromJson(*o)) out.insertOrAssign(str(kv.key()), std::move(*note));
      } else if (auto s = json::asStr8(kv.value())) {
        // older shape: the note's plain text
        out.insertOrAssign(str(kv.key()), RichNote::plain(text::toU16(*s)));
      }
    }
    return out;
  });
}

// Merges into the caller's map instead of returning a new one. Since present keys are left alone,
// a richer note already there is not overwritten by its plain predecessor, and repeating the call
// with the same text adds nothing.
int migratePlainNotes(StoredText text, NoteMap& notes) {
  try {
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return 0;
    int added = 0;
    for (const auto& kv : *root) {
      auto s = json::asStr8(kv.value());
      // Trimming serves only the blank test; the note is built from the untrimmed string, so its
      // own leading and trailing white space survives.
      if (!s || text::trim(*s).empty()) continue;
      if (notes.insertIfAbsent(str(kv.key()), RichNote::plain(text::toU16(*s)))) ++added;
    }
    return added;
  } catch (...) {
    g_debug("plain notes could not be migrated");
    return 0;
  }
}

// --- folders ---

std::string encodeFolders(const std::vector<Folder>& folders) {
  json::Array arr;
  arr.reserve(folders.size());
  for (const Folder& f : folders) arr.emplace_back(f.toJson());
  return json::encode(arr);
}

// An id or name of the wrong type drops the folder, while a missing or null name leaves the
// field's default. Order is kept, and repeated ids are not filtered here.
std::vector<Folder> decodeFolders(StoredText text) {
  return guarded<std::vector<Folder>>([&] {
    std::vector<Folder> out;
    const auto v = tryStoredJson(text);
    const json::Array* root = rootArray(v);
    if (!root) return out;
    for (const json::Value& e : *root) {
      const json::Object* o = json::asObject(e);
      if (!o) continue;
      Folder f;
      if (const json::Value* id = present(*o, "id")) {
        auto s = json::asStr8(*id);
        if (!s) continue;
        f.id = std::string(*s);
      }
      if (const json::Value* name = present(*o, "name")) {
        auto s = json::asStr8(*name);
        if (!s) continue;
        f.name = std::string(*s);
      }
      if (f.id.empty()) continue;
      out.push_back(std::move(f));
    }
    return out;
  });
}

std::string encodeFolderItems(const FolderItemMap& items) {
  json::Object root;
  for (const auto& [key, id] : items) root[sv(key)] = sv(id);
  return json::encode(root);
}

FolderItemMap decodeFolderItems(StoredText text) {
  return guarded<FolderItemMap>([&] {
    FolderItemMap out;
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return out;
    for (const auto& kv : *root) {
      auto s = json::asStr8(kv.value());
      // An empty folder id is treated as no assignment at all. Whether the id names an existing
      // folder is not checked, because this decoder sees only its own text.
      if (s && !s->empty()) out.insertOrAssign(str(kv.key()), std::string(*s));
    }
    return out;
  });
}

// --- reading history ---

std::string encodeHistory(const std::vector<ReadingEntry>& history) {
  json::Array arr;
  arr.reserve(history.size());
  for (const ReadingEntry& e : history) arr.emplace_back(e.toJson());
  return json::encode(arr);
}

std::vector<ReadingEntry> decodeHistory(StoredText text) {
  return guarded<std::vector<ReadingEntry>>([&] {
    std::vector<ReadingEntry> out;
    const auto v = tryStoredJson(text);
    const json::Array* root = rootArray(v);
    if (!root) return out;
    std::unordered_set<std::string> seen;
    for (const json::Value& e : *root) {
      // The cap counts accepted entries, so damaged or repeated ones ahead of good ones do not use
      // up places. Stored order decides which entries are kept.
      if (out.size() >= kMaxReadingHistory) break;
      const json::Object* o = json::asObject(e);
      if (!o) continue;
      ReadingEntry entry;
      if (const json::Value* k = present(*o, "k")) {
        auto s = json::asStr8(*k);
        if (!s) continue;
        entry.key = std::string(*s);
      }
      if (const json::Value* verse = present(*o, "v")) {
        auto i = intValue(*verse);
        if (!i) continue;
        entry.verse = *i;
      }
      // The first usable entry for a key wins. The key is recorded only after the verse has passed
      // its check, so an entry with a bad verse does not block a later good one with the same key.
      if (entry.key.empty() || !seen.insert(entry.key).second) continue;
      out.push_back(std::move(entry));
    }
    return out;
  });
}

// --- active days ---

std::string encodeActiveDays(const std::set<int>& days) {
  json::Array arr;
  for (int d : days) arr.emplace_back(d);  // a set iterates ascending
  return json::encode(arr);
}

std::set<int> decodeActiveDays(StoredText text) {
  return guarded<std::set<int>>([&] {
    std::set<int> out;
    const auto v = tryStoredJson(text);
    const json::Array* root = rootArray(v);
    if (!root) return out;
    for (const json::Value& e : *root) {
      auto d = intValue(e);
      // Zero and negative day numbers are dropped, and the set removes repeats and restores
      // ascending order whatever the stored order was.
      if (d && *d > 0) out.insert(*d);
    }
    return out;
  });
}

std::set<int> pruneActiveDays(const std::set<int>& days, int today) {
  // Both ends are included, hence the minus one: for today = 100 the window starts at 41 and holds
  // 60 days. The 64-bit subtraction avoids overflow when today is near the smallest int.
  const std::int64_t from = std::int64_t{today} - (kActiveDayWindow - 1);
  std::set<int> out;
  // The start is clamped to the int range before the cast back. Days are visited in ascending
  // order, so hinting at the end makes each insertion cheap; days after today end the loop and are
  // left out.
  for (auto it = days.lower_bound(static_cast<int>(std::max<std::int64_t>(
           from, std::numeric_limits<int>::min())));
       it != days.end() && *it <= today; ++it)
    out.insert(out.end(), *it);
  return out;
}

// --- reading progress ---

std::string encodeReadingProgress(const ReadingProgressMap& progress) {
  json::Object root;
  for (const auto& [key, fraction] : progress) {
    if (!std::isfinite(fraction)) continue;  // JSON has no such number; it would read as 0
    // A fraction below 0.0005 is written as 0, which decodeReadingProgress then skips as not
    // started.
    root[sv(key)] = fixedThree(fraction);
  }
  return json::encode(root);
}

ReadingProgressMap decodeReadingProgress(StoredText text) {
  return guarded<ReadingProgressMap>([&] {
    ReadingProgressMap out;
    const auto v = tryStoredJson(text);
    const json::Object* root = rootObject(v);
    if (!root) return out;
    for (const auto& kv : *root) {
      if (kv.key().empty()) continue;
      // Once 60 entries are accepted the rest of the object is not looked at, so the order of the
      // stored keys decides what stays.
      if (out.size() >= kMaxReadingProgress) break;
      auto d = json::asNumber(kv.value());
      if (!d || !std::isfinite(*d) || *d <= 0) continue;
      // Values above 1 are clamped rather than dropped: 1.2 reads as 1.0 and 0.4 stays as it is.
      // Together with the test above, decoded fractions lie above 0 and at most at 1.
      out.insertOrAssign(str(kv.key()), *d > 1 ? 1.0 : *d);
    }
    return out;
  });
}

// --- search history ---

std::string foldSearchQuery(std::string_view query) {
  // Goes through UTF-16 because the lower-casing works on that form. cleanSearchHistory uses the
  // result only as a key for comparison and does not store it in the list.
  return text::toU8(text::toLower(text::toU16(text::trim(query))));
}

std::vector<std::string> cleanSearchHistory(const std::vector<std::string>& list) {
  return guarded<std::vector<std::string>>([&] {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const std::string& raw : list) {
      if (out.size() >= kMaxSearchHistory) break;
      const std::string_view trimmed = text::trim(std::string_view(raw));
      // Length is measured in UTF-16 units, not bytes: "é" takes two bytes in UTF-8 but is one
      // unit, so it is dropped, while a single emoji outside the basic plane is two units and
      // passes.
      if (text::toU16(trimmed).size() < 2) continue;
      // The folded form detects the repeat, but the first spelling is what is kept: " Grace "
      // followed by "grace" leaves just "Grace".
      if (!seen.insert(foldSearchQuery(trimmed)).second) continue;
      out.emplace_back(trimmed);
    }
    return out;
  });
}

// --- plans ---

std::string encodePlanProgress(const std::vector<PlanProgress>& plans) {
  json::Array arr;
  arr.reserve(plans.size());
  for (const PlanProgress& p : plans) arr.emplace_back(p.toJson());
  return json::encode(arr);
}

std::vector<PlanProgress> decodePlanProgress(StoredText text) {
  return guarded<std::vector<PlanProgress>>([&] {
    std::vector<PlanProgress> out;
    const auto v = tryStoredJson(text);
    const json::Array* root = rootArray(v);
    if (!root) return out;
    std::unordered_set<std::string> seen;
    for (const json::Value& e : *root) {
      if (out.size() >= kMaxPlans) break;
      const json::Object* o = json::asObject(e);
      if (!o) continue;
      // An entry with an empty or repeated id is skipped whatever else it holds; telling so
      // before reading it keeps a long list of repeats from expanding day runs again and again.
      if (const json::Value* id = present(*o, "id")) {
        auto s = json::asStr8(*id);
        // An id that is present but not a string is not judged here; it falls through and
        // PlanProgress::fromJson decides.
        if (s && (s->empty() || seen.count(std::string(*s)))) continue;
      } else {
        continue;  // an absent id reads as ""
      }
      auto p = PlanProgress::fromJson(*o);
      // The id is checked again on the decoded plan, and recorded only now, so an entry that fails
      // to decode does not shut out a later valid one with the same id.
      if (!p || p->id.empty() || !seen.insert(p->id).second) continue;
      out.push_back(std::move(*p));
    }
    return out;
  });
}

// --- word counts ---

int cvCountWords(const std::vector<std::u16string>& texts) {
  // Strings are counted separately, so a word never joins across two of them: "ab" and "cd" give
  // 2, not 1.
  int n = 0;
  for (const std::u16string& s : texts) n += countWords(s, text::isWhiteSpace);
  return n;
}

int cvCountWords(const std::vector<std::string>& texts) {
  int n = 0;
  // Converting first lets both overloads share one counter and one definition of white space, so
  // the same text gives the same count in either encoding.
  for (const std::string& s : texts) n += countWords(text::toU16(s), text::isWhiteSpace);
  return n;
}

}  // namespace cv
