// Item keys (colon-separated names of content items), the keys of stored edits, and note keys
// (an item key, optionally followed by ":" and a note anchor).
#pragma once

#include "models/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

std::string bibleKey(int book, int chapter);                  // bible:<book>:<chapter>
std::string hymnKey(std::string_view hymnalId, int number);   // hymn:<hymnalId>:<number>
std::string lessonKey(int number);                            // lesson:<n>
// lesson:<n> for "en", else lesson:<n>:<lang>; keys the block highlights of that text.
std::string lessonBlockKey(int number, std::string_view lang);
std::string beliefKey(int number);                            // belief:<n>
std::string ssQuarterKey(std::string_view lang, std::string_view quarterId);  // ssq:<lang>:<id>
// ssday:<lang>:<quarterId>:<week>:<day>
std::string ssDayKey(std::string_view lang, std::string_view quarterId, int week, int day);
// ssteach:<lang>-teacher:<quarterId>:<week>; lang is the quarter's language.
std::string ssTeachKey(std::string_view lang, std::string_view quarterId, int week);
std::string devotionKey(std::string_view code, int month, int day);  // devotion:<code>:<m>:<d>
std::string pelkKey(std::string_view bookCode, int chapter);         // pelk:<code>:<chapter>
// hymnEdit:<hymnalId>:<number>:<lang>
std::string hymnEditKey(std::string_view hymnalId, int number, std::string_view lang);
std::string lessonEditKey(int number, std::string_view lang);  // lessonEdit:<n>:<lang>

// The prefixes that group one devotional's days and one book's chapters.
std::string devotionPrefix(std::string_view code);  // devotion:<code>:
std::string pelkPrefix(std::string_view bookCode);  // pelk:<code>:

// The parts of a key between its colons (an empty key gives one empty part).
std::vector<std::string_view> splitKeyParts(std::string_view key);
// lesson:<n>:<lang> folds to lesson:<n>; every other key is returned unchanged.
std::string canonicalItemKey(std::string_view key);

// itemKey + ":" + anchor.encode().
std::string anchoredNoteKey(std::string_view itemKey, const NoteAnchor& anchor);

struct NoteKeyParts {
  std::string itemKey;
  std::optional<NoteAnchor> anchor;
  bool operator==(const NoteKeyParts&) const = default;
};
// Splits at the last ":" when the text after it is an anchor; else the whole key is the item
// key. Never fails.
NoteKeyParts splitNoteKey(std::string_view noteKey);

}  // namespace cv
