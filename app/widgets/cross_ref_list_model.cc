// Cross-reference rows: labels, joined texts with the King James fallback, copy texts.
#include "widgets/cross_ref_list_model.h"

#include <algorithm>

#include "data/bible_reference.h"
#include "data/crossrefs_tsk.h"
#include "data/repository.h"
#include "platform/text.h"
#include "widgets/verse_study_model.h"

namespace cv {

// Turns cross references into rows ready to show and copy. For each reference, crossRefRows has
// crossRefText join the target's verses in the reader's version, with a second pass over the "kjv"
// text when the first comes out empty. The label takes its own language, so it can differ from
// that of the verses.
std::string crossRefCredit() {
  return "Cross references from the Treasury of Scripture Knowledge, in its enlarged edition of about 1880 "
         "built on the work of Canne, Browne, Blayney and Scott; the data is in the public domain.";
}

std::u16string crossRefLabel(const ContentRepository& repo, const CrossRef& ref, std::string_view language) {
  const BibleBook* book = repo.bibleBook(ref.book());
  const std::u16string name = book ? bookNameIn(*book, language) : text::u16(std::to_string(ref.book()));
  return formatVerseRange(name, ref.chapter(), ref.verse(), crossRefLastVerse(ref));
}

std::u16string joinCrossRef(const Bible::Chapter& verses, const CrossRef& ref) {
  std::u16string out;
  const bool numbered = crossRefIsRange(ref);
  // Cuts a range at the chapter's end: verses 35 to 38 of a chapter holding 36 give 35 and 36.
  const int last = std::min(crossRefLastVerse(ref), static_cast<int>(verses.size()));
  bool first = true;
  for (int i = std::max(ref.verse(), 1); i <= last; ++i) {
    const std::u16string& verse = verses[static_cast<std::size_t>(i - 1)];
    if (verse.empty()) continue;
    if (!first) out += u' ';
    first = false;
    // Numbers come from the position in the chapter, so a range 1 to 3 with an empty verse 2 shows
    // 1 and 3.
    if (numbered) out += text::u16(std::to_string(i)) + u" ";
    out += verse;
  }
  return out;
}

CrossRefText crossRefText(const ContentRepository& repo, std::string_view bibleLang, const CrossRef& ref) {
  const auto version = repo.versionFor(bibleLang);
  const std::string key = version ? version->key() : std::string("kjv");
  std::u16string text = joinCrossRef(repo.bible(key)->chapter(ref.book(), ref.chapter()), ref);
  if (!text.empty()) return {std::move(text), false};
  // This text was already tried, so there is no second pass. The flag marks a fallback, and stays
  // false when "kjv" was the version asked for.
  if (key == "kjv") return {std::u16string(), false};
  return {joinCrossRef(repo.bible("kjv")->chapter(ref.book(), ref.chapter()), ref), true};
}

std::string crossRefCopyText(std::u16string_view joined, std::u16string_view label) {
  return text::u8(joined) + "\n\u2014 " + text::u8(label) + "\n\n" + crossRefCredit();
}

std::vector<CrossRefRow> crossRefRows(const ContentRepository& repo, std::string_view bibleLang,
                                      std::string_view language, const std::vector<CrossRef>& refs) {
  std::vector<CrossRefRow> rows;
  rows.reserve(refs.size());
  for (const CrossRef& ref : refs) {
    CrossRefText t = crossRefText(repo, bibleLang, ref);
    // The preview and canCopy are worked out before `t` is moved into the row, which leaves its
    // text unspecified.
    std::u16string shown = t.text.empty() ? std::u16string() : previewText(t.text);
    const bool canCopy = !t.text.empty();
    rows.push_back(CrossRefRow{ref, crossRefLabel(repo, ref, language), std::move(t), std::move(shown),
                               repo.bibleBook(ref.book()) != nullptr, canCopy});
  }
  return rows;
}

}  // namespace cv
