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
#include "platform/json_fwd.h"

#include <glib.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// The root form of a stored collection text.
enum class StoredForm { object, array };
// Whether the text reads as a collection of that form (an absent or empty text does); one
// that does not would decode as empty.
bool storedTextReadable(StoredText text, StoredForm form);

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


std::string encodeHymnEdits(const HymnEditMap& edits);
HymnEditMap decodeHymnEdits(StoredText text);
std::string encodeLessonEdits(const LessonEditMap& edits);
LessonEditMap decodeLessonEdits(StoredText text);

}  // namespace cv
