// The Bible search screen's pure parts.
#include "screens/bible/bible_search_model.h"

#include <algorithm>

#include "l10n.h"
#include "platform/text.h"

namespace cv {

namespace {
// Works out the plain values of the search screen: which versions to search, the texts of the
// chip, badge and status line, and the hits gathered by verse. Version keys are looked up by a
// linear scan of the available table, and a key that is not there gives nullptr, for which each
// caller has its own fallback. Nothing is kept between calls; the growing list of groups belongs
// to the caller.
const BibleVersion* findVersion(const std::string& key, std::span<const BibleVersion> available) {
  for (const BibleVersion& v : available) {
    if (v.key() == key) return &v;
  }
  return nullptr;
}
}  // namespace

std::vector<std::string> scopedVersions(std::span<const std::string> chosen, const std::string& primaryKey,
                                        std::span<const BibleVersion> available) {
  std::vector<std::string> set(chosen.begin(), chosen.end());
  if (set.empty()) set.push_back(primaryKey);
  std::vector<std::string> out;
  for (const BibleVersion& v : available) {
    // The loop follows the table, not the order of choice: with a table of a, b, c and a choice of
    // c, a the result is a, c. Versions past the third are dropped.
    if (out.size() == 3) break;
    if (std::find(set.begin(), set.end(), v.key()) != set.end()) out.push_back(v.key());
  }
  if (!out.empty()) return out;
  if (findVersion(primaryKey, available) != nullptr) return {primaryKey};
  // With this last fallback the result is never empty, even when the table is.
  return {"kjv"};
}

std::string searchVersionsChipLabel(std::span<const std::string> versions,
                                    std::span<const BibleVersion> available) {
  if (versions.empty()) return {};
  const BibleVersion* v = findVersion(versions.front(), available);
  const std::string abbrev = v ? v->abbreviation() : std::string();
  if (versions.size() == 1) return abbrev + " \u00b7 " + (v ? v->name() : std::string());
  return abbrev + " +" + std::to_string(versions.size() - 1);
}

std::string versionBadge(const std::string& key, std::span<const BibleVersion> available) {
  if (const BibleVersion* v = findVersion(key, available)) return v->abbreviation();
  return text::toU8(text::toUpper(text::toU16(key)));
}

bool searchableQuery(std::u16string_view query) { return text::trim(query).size() >= 2; }

// Length is tested before running, so a query too short to search never reads as searching. Twelve
// groups of a truncated search give "12+" before the word for results.
SearchStatus searchStatus(std::u16string_view query, bool running, std::size_t groups, bool truncated) {
  const std::size_t n = text::trim(query).size();
  if (n == 0) return {};
  if (n == 1) return {L::get("searchMinChars"), false};
  if (running) return {L::get("searching"), false};
  return {std::to_string(groups) + (truncated ? "+" : "") + " " + L::get("results"), truncated};
}

std::string searchEmptyKey(std::u16string_view query, bool historyEmpty, bool running, bool hasGroups) {
  if (hasGroups) return {};
  const std::size_t n = text::trim(query).size();
  if (n == 0) return historyEmpty ? "searchBibleHint" : std::string();
  // Waits for the search to end, so "noResults" does not show while hits may still come. A single
  // character gets no text here because the status line already asks for more.
  if (!running && n >= 2) return "noResults";
  return {};
}

// Only the last group is compared, so the hits of one verse must arrive next to each other;
// otherwise the verse gets a second group. `from` must be the number of hits already grouped, or
// hits are repeated or lost.
std::size_t appendVerseGroups(std::vector<VerseGroup>& groups, std::span<const BibleHit> hits, std::size_t from) {
  std::size_t firstChanged = groups.size();
  for (std::size_t i = from; i < hits.size(); ++i) {
    const BibleHit& hit = hits[i];
    if (!groups.empty()) {
      VerseGroup& last = groups.back();
      if (last.book->number() == hit.book->number() && last.chapter == hit.chapter && last.verse == hit.verse) {
        // With 5 groups before the call, a hit that joins the last of them gives 4. Joining a
        // group added in this call has index 5 or more, so the result stays 5.
        firstChanged = std::min(firstChanged, groups.size() - 1);
        last.hits.push_back(hit);
        continue;
      }
    }
    groups.push_back(VerseGroup{hit.book, hit.chapter, hit.verse, {hit}});
  }
  return firstChanged;
}

std::u16string verseGroupHeader(const VerseGroup& group, BookNameLanguage language) {
  std::u16string out = bookName(*group.book, language);
  // A book without a name in this language shows its number: book 43, chapter 3, verse 16 becomes
  // "43 3:16".
  if (out.empty()) out = text::toU16(std::to_string(group.book->number()));
  out += u" " + text::toU16(std::to_string(group.chapter)) + u":" + text::toU16(std::to_string(group.verse));
  return out;
}

BookNameLanguage versionNameLanguage(const std::string& key, std::span<const BibleVersion> available) {
  const BibleVersion* v = findVersion(key, available);
  if (v == nullptr) return BookNameLanguage::english;
  if (v->language() == "sn") return BookNameLanguage::shona;
  if (v->language() == "nd") return BookNameLanguage::ndebele;
  return BookNameLanguage::english;
}

}  // namespace cv
