// Compare rows, their share text and copy text.
#include "screens/bible/compare_list_model.h"

#include "data/repository.h"
#include "data/verse_links.h"
#include "l10n.h"
#include "platform/text.h"
#include "widgets/verse_study_model.h"

namespace cv {

// Gathers one verse across the versions and writes it out as rows, shared text or copied text. A
// Bible not yet in memory would give an empty row, so compareReady() is asked before the rows are
// shown; it is also true when there are no versions. An empty row text stays empty until the text
// writers put the caller's `omitted` wording in its place.
bool compareReady(const ContentRepository& repo) {
  for (const BibleVersion& v : repo.versions()) {
    if (!repo.bibleResident(v.key())) return false;
  }
  return true;
}

std::vector<CompareRow> compareRows(const ContentRepository& repo, int book, int chapter, int verse) {
  const BibleBook* entry = repo.bibleBook(book);
  std::vector<CompareRow> rows;
  for (const BibleVersion& v : repo.versions()) {
    const Bible::Chapter& verses = repo.bible(v.key())->chapter(book, chapter);
    int used = verse;
    // Chapters can differ in length between versions: asked for verse 26 of a chapter with 25, the
    // row shows verse 25 and is labelled so. An empty chapter keeps the number asked for.
    if (!verses.empty() && static_cast<int>(verses.size()) < used) used = static_cast<int>(verses.size());
    const std::u16string name = entry ? bookNameIn(*entry, v.language()) : text::u16(std::to_string(book));
    std::u16string label = name + u" " + text::u16(std::to_string(chapter) + ":" + std::to_string(used));
    std::u16string text;
    // Verses count from 1 and the vector from 0. A verse below 1 or an empty chapter fails the
    // test and leaves the text empty.
    if (used >= 1 && used <= static_cast<int>(verses.size())) text = verses[static_cast<std::size_t>(used - 1)];
    rows.push_back(CompareRow{v, std::move(label), std::move(text)});
  }
  return rows;
}

std::string compareRowsText(const std::vector<CompareRow>& rows, std::string_view omitted) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += "\n\n";
    const CompareRow& r = rows[i];
    out += r.version.abbreviation() + " \u00B7 " + text::u8(r.label) + "\n";
    out += r.text.empty() ? std::string(omitted) : text::u8(r.text);
  }
  return out;
}

std::string compareShareText(const ContentRepository& repo, int book, int chapter, int verse) {
  const std::string body = compareRowsText(compareRows(repo, book, chapter, verse), L::get("verseOmitted"));
  const BibleBook* entry = repo.bibleBook(book);
  // Without a book entry there is nothing to build the link from, so the text goes out alone.
  if (entry == nullptr) return body;
  return withVerseLink(body, verseLink(*entry, chapter, verse));
}

std::string compareCopyText(const CompareRow& row, std::string_view omitted) {
  std::string out = row.text.empty() ? std::string(omitted) : text::u8(row.text);
  out += "\n\u2014 " + text::u8(row.label) + " (" + row.version.abbreviation() + ")";
  return out;
}

std::string compareCurrentKey(const ContentRepository& repo, std::string_view bibleLang) {
  const auto version = repo.versionFor(bibleLang);
  return version ? version->key() : std::string("kjv");
}

}  // namespace cv
