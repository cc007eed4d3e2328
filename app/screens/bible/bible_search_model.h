// What the Bible search screen shows, as plain values: the versions it searches, the versions
// chip, the status line, the empty-state text, and the hits grouped by verse.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bible_search.h"
#include "models/bible.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

// The versions a search covers: the available versions (in table order) among `chosen`, at most
// three; when none is left, the primary key if available, else "kjv". `chosen` empty counts as
// the primary key alone.
std::vector<std::string> scopedVersions(std::span<const std::string> chosen, const std::string& primaryKey,
                                        std::span<const BibleVersion> available);

// "KJV · King James Version" for one version, "KJV +2" for three. A key missing from the table
// gives an empty abbreviation and name.
std::string searchVersionsChipLabel(std::span<const std::string> versions,
                                    std::span<const BibleVersion> available);

// The badge of a hit's version: its abbreviation, or the key in capitals when not in the table.
std::string versionBadge(const std::string& key, std::span<const BibleVersion> available);

// The query is searched when its trimmed length is at least two units.
bool searchableQuery(std::u16string_view query);

struct SearchStatus {
  std::string text;      // empty: a 4-pixel gap
  bool narrow = false;   // the "narrowSearch" line follows
};
SearchStatus searchStatus(std::u16string_view query, bool running, std::size_t groups, bool truncated);

// The empty-state text key when there are no groups, or empty for none.
std::string searchEmptyKey(std::u16string_view query, bool historyEmpty, bool running, bool hasGroups);

// The hits of one verse, in frame order.
struct VerseGroup {
  std::shared_ptr<const BibleBook> book;
  int chapter = 0;
  int verse = 0;
  std::vector<BibleHit> hits;
};

// Groups `hits[from..]` onto `groups`: a hit of the last group's verse joins it, any other
// starts a new group. Returns the index of the first group that changed (groups.size() before
// the call when only new groups were added).
std::size_t appendVerseGroups(std::vector<VerseGroup>& groups, std::span<const BibleHit> hits,
                              std::size_t from);

// The group's header: book name in the primary version's language, chapter and verse.
std::u16string verseGroupHeader(const VerseGroup& group, BookNameLanguage language);

// The book-name language of a version's table entry: "sn" Shona, "nd" Ndebele, else English
// (a key missing from the table too).
BookNameLanguage versionNameLanguage(const std::string& key, std::span<const BibleVersion> available);

}  // namespace cv
