// The stored-data codec: encoders from the user's collections to preference texts, and
// lenient, capped decoders back. Decoders never throw: an absent, empty or damaged text gives
// an empty collection, and every entry that cannot be used is skipped.
#pragma once

#include "data/ordered_map.h"
#include "data/user_collections.h"
#include "data/word_selection.h"
#include "models/hymn.h"
#include "models/lesson.h"
#include "models/records.h"
#include "platform/json.h"

#include <glib.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace cv {

// Caps applied when reading.
inline constexpr std::size_t kMaxReadingHistory = 30;
inline constexpr std::size_t kMaxReadingProgress = 60;
inline constexpr std::size_t kMaxSearchHistory = 12;
inline constexpr std::size_t kMaxPlans = 12;
inline constexpr int kActiveDayWindow = 60;  // today and the 59 days before

// The stored text handed to a decoder; nullopt when the key is absent.
using StoredText = std::optional<std::string_view>;

std::string encodeHighlights(const HighlightMap& highlights);
HighlightMap decodeHighlights(StoredText text);

std::string encodeWordHighlights(const WordMarkMap& marks);
WordMarkMap decodeWordHighlights(StoredText text);

std::string encodeVerseBookmarks(const VerseBookmarkMap& bookmarks);
VerseBookmarkMap decodeVerseBookmarks(StoredText text);

std::string encodeNotes(const NoteMap& notes);
NoteMap decodeNotes(StoredText text);
// Adds every non-blank plain note of the legacy text whose key has no note yet; returns how
// many were added.
int migratePlainNotes(StoredText text, NoteMap& notes);

std::string encodeFolders(const std::vector<Folder>& folders);
std::vector<Folder> decodeFolders(StoredText text);

std::string encodeFolderItems(const FolderItemMap& items);
FolderItemMap decodeFolderItems(StoredText text);

std::string encodeHistory(const std::vector<ReadingEntry>& history);
std::vector<ReadingEntry> decodeHistory(StoredText text);

std::string encodeActiveDays(const std::set<int>& days);
std::set<int> decodeActiveDays(StoredText text);
// The days d with today - 59 <= d <= today.
std::set<int> pruneActiveDays(const std::set<int>& days, int today);

// Each fraction written with three decimals.
std::string encodeReadingProgress(const ReadingProgressMap& progress);
ReadingProgressMap decodeReadingProgress(StoredText text);

// Trimmed entries of at least 2 UTF-16 units, case-insensitive duplicates dropped, at most 12.
std::vector<std::string> cleanSearchHistory(const std::vector<std::string>& list);
// The comparison form of a search query: trimmed and in lower case.
std::string foldSearchQuery(std::string_view query);

std::string encodePlanProgress(const std::vector<PlanProgress>& plans);
std::vector<PlanProgress> decodePlanProgress(StoredText text);

// The number of white-space separated words in the strings.
int cvCountWords(const std::vector<std::string>& texts);
int cvCountWords(const std::vector<std::u16string>& texts);

// The parsed top-level value of a stored text, or nullopt when absent, empty or not JSON.
std::optional<json::Value> tryStoredJson(StoredText text);

// Reads an object of edit key -> edit object with T::fromJson(const json::Object&), which may
// throw or return an optional; an entry that is not an object or whose reading fails is
// skipped. Serves the hymn and lesson edits.
template <typename T>
OrderedMap<std::string, T> decodeEditMap(StoredText text) {
  OrderedMap<std::string, T> out;
  try {
    auto v = tryStoredJson(text);
    const json::Object* root = v ? json::asObject(*v) : nullptr;
    if (!root) return out;
    for (const auto& kv : *root) {
      const json::Object* o = json::asObject(kv.value());
      if (!o) continue;
      try {
        auto read = T::fromJson(*o);
        std::string key(kv.key().data(), kv.key().size());
        if constexpr (std::is_same_v<std::decay_t<decltype(read)>, std::optional<T>>) {
          if (read) out.insertOrAssign(key, std::move(*read));
        } else {
          out.insertOrAssign(key, std::move(read));
        }
      } catch (...) {
        g_debug("a damaged stored edit is skipped");
      }
    }
  } catch (...) {
    g_debug("stored edits could not be decoded");
    out.clear();
  }
  return out;
}

// Encodes a map of edit key -> edit with T::toJson().
template <typename Map>
std::string encodeEditMap(const Map& edits) {
  json::Object o;
  for (const auto& [key, edit] : edits)
    o[boost::json::string_view(key.data(), key.size())] = edit.toJson();
  return json::encode(o);
}

std::string encodeHymnEdits(const HymnEditMap& edits);
HymnEditMap decodeHymnEdits(StoredText text);
std::string encodeLessonEdits(const LessonEditMap& edits);
LessonEditMap decodeLessonEdits(StoredText text);

}  // namespace cv
