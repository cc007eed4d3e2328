// The reader's copy, share and image-card texts.
#include "screens/bible/reader_share_texts.h"

#include "widgets/verse_study_model.h"

#include <algorithm>

#include "data/bible_reference.h"
#include "l10n.h"
#include "models/bible.h"
#include "platform/text.h"

namespace cv {
namespace {

// Turns a verse or word selection into the strings that are copied or shared and into the verse
// list and italic ranges of an image card. A verse selection goes through readerEditions, which
// pairs each version's reference with its chapter, and then shareText, which picks the
// single-edition or the block layout. A word selection is cut into fragments first, and
// wordShareText lays those out. Cards start from 0-based indexes, and cardItalics needs the list
// cardVerses made. Verse numbers are 1-based throughout, so verse n is read at n - 1.
constexpr std::u16string_view kEmDashLine = u"\n\u2014 ";
constexpr std::u16string_view kMiddleDot = u" \u00B7 ";
constexpr char16_t kEllipsis = u'\u2026';

std::u16string omittedText() { return text::toU16(L::get("verseOmitted")); }

// The verse's text, or the omitted text when the chapter lacks it or it is empty.
std::u16string verseOrOmitted(const ShareVerses& verses, int verse) {
  // The range is checked before the cast, since verse 0 would otherwise wrap to a huge index.
  if (verse >= 1 && verse <= static_cast<int>(verses.size())) {
    const std::u16string& text = verses[static_cast<std::size_t>(verse - 1)];
    if (!text.empty()) return text;
  }
  return omittedText();
}

// The selected verse numbers the chapter holds, ascending.
std::vector<int> within(const std::set<int>& selected, const ShareVerses& verses) {
  std::vector<int> out;
  for (int v : selected) {
    // After this filter, callers that pass these numbers to verseOrOmitted get the omitted text
    // only for empty verses.
    if (v >= 1 && v <= static_cast<int>(verses.size())) out.push_back(v);
  }
  return out;
}

std::u16string bracketed(std::u16string_view ref, std::u16string_view abbrev) {
  std::u16string heading(ref);
  if (!abbrev.empty()) {
    heading += u" (";
    heading += abbrev;
    heading += u")";
  }
  return heading;
}

std::u16string number(int v) { return text::toU16(std::to_string(v)); }

const ShareVerses& versesOf(const ReaderEdition& edition) {
  // Static, so the returned reference stays valid; an edition without a chapter then reads as one
  // with no verses.
  static const ShareVerses none;
  return edition.verses ? *edition.verses : none;
}

}  // namespace

std::vector<ReaderEdition> readerEditions(const BibleBook& book, int chapter, const std::set<int>& selected,
                                          const EditionSource& primary,
                                          const std::optional<EditionSource>& second) {
  const int primaryCount = primary.verses ? static_cast<int>(primary.verses->size()) : 0;
  const int secondCount = second && second->verses ? static_cast<int>(second->verses->size()) : 0;
  // The longer chapter sets the limit: with 30 primary verses and 31 in the second, a selected
  // verse 31 still appears in the primary reference.
  const int listCount = std::max(primaryCount, secondCount);
  std::vector<int> listed;
  for (int v : selected) {
    if (v <= listCount) listed.push_back(v);
  }
  std::vector<ReaderEdition> editions;
  editions.push_back(
      ReaderEdition{primary.abbrev, formatVerseSet(bookNameIn(book, primary.language), chapter, listed), primary.verses});
  if (second) {
    std::vector<int> own;
    for (int v : selected) {
      if (v >= 1 && v <= secondCount) own.push_back(v);
    }
    // Keeps the second reference on a verse: with {31, 32} selected and 30 verses here, it names
    // verse 31, and editionBlock puts the omitted text under it.
    if (own.empty() && !selected.empty()) own.push_back(*selected.begin());
    editions.push_back(
        ReaderEdition{second->abbrev, formatVerseSet(bookNameIn(book, second->language), chapter, own), second->verses});
  }
  return editions;
}

std::u16string selectionText(const ShareVerses& verses, const std::set<int>& selected, std::u16string_view ref,
                             std::u16string_view abbrev) {
  const std::u16string heading = bracketed(ref, abbrev);
  const std::vector<int> shown = within(selected, verses);
  if (shown.empty()) return heading + u"\n" + omittedText();
  if (shown.size() == 1) return verseOrOmitted(verses, shown[0]) + std::u16string(kEmDashLine) + heading;
  // This newline and the one before each verse together make the empty line under the heading.
  std::u16string out = heading + u"\n";
  for (int v : shown) out += u"\n" + number(v) + u" " + verseOrOmitted(verses, v);
  return out;
}

std::u16string editionBlock(const ReaderEdition& edition, const std::set<int>& selected) {
  std::u16string heading = edition.abbrev.empty() ? edition.ref : edition.abbrev + std::u16string(kMiddleDot) + edition.ref;
  const ShareVerses& verses = versesOf(edition);
  const std::vector<int> shown = within(selected, verses);
  if (shown.empty()) return heading + u"\n" + omittedText();
  if (shown.size() == 1) return heading + u"\n" + verseOrOmitted(verses, shown[0]);
  // The heading string grows into the whole block, with no empty line before the first verse,
  // unlike selectionText.
  for (int v : shown) heading += u"\n" + number(v) + u" " + verseOrOmitted(verses, v);
  return heading;
}

std::u16string shareText(const std::vector<ReaderEdition>& editions, const std::set<int>& selected) {
  if (editions.size() == 1) {
    return selectionText(versesOf(editions[0]), selected, editions[0].ref, editions[0].abbrev);
  }
  std::u16string out;
  for (std::size_t i = 0; i < editions.size(); ++i) {
    if (i > 0) out += u"\n\n";
    out += editionBlock(editions[i], selected);
  }
  return out;
}

std::vector<WordFragment> wordFragments(const WordSelection& selection, const ShareVerses& verses) {
  std::vector<WordFragment> out;
  for (int v = selection.firstVerse(); v <= selection.lastVerse(); ++v) {
    if (v < 1 || v > static_cast<int>(verses.size())) continue;
    const std::u16string& t = verses[static_cast<std::size_t>(v - 1)];
    const int length = static_cast<int>(t.size());
    const std::optional<TextRange> r = selection.rangeIn(v, length);
    if (!r) continue;
    const int start = std::clamp(r->start, 0, length);
    // Clamping the end to no less than start keeps the substr length from going negative.
    const int end = std::clamp(r->end, start, length);
    const std::u16string_view cut =
        text::trim(std::u16string_view(t).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    if (cut.empty()) continue;
    std::u16string fragment;
    // The marks follow the selection's range, not the trimmed text: in a 16-unit verse, range 3 to
    // 6 gets both, while 0 to 6 gets only the trailing one.
    if (r->start > 0) fragment += kEllipsis;
    fragment += cut;
    if (r->end < length) fragment += kEllipsis;
    out.push_back(WordFragment{v, std::move(fragment)});
  }
  return out;
}

std::u16string wordShareText(const WordSelection& selection, const ShareVerses& verses, std::u16string_view ref,
                             std::u16string_view abbrev) {
  const std::vector<WordFragment> fragments = wordFragments(selection, verses);
  if (fragments.empty()) return {};
  const std::u16string heading = bracketed(ref, abbrev);
  // Counts fragments, not verses touched: a selection over two verses, one contributing only white
  // space, is laid out as a single quotation.
  if (fragments.size() == 1) return fragments[0].text + std::u16string(kEmDashLine) + heading;
  std::u16string out = heading + u"\n";
  for (const WordFragment& f : fragments) out += u"\n" + number(f.verse) + u" " + f.text;
  return out;
}

std::vector<CardVerse> cardVerses(const ShareVerses& verses, const std::vector<int>& sortedIndexes) {
  std::vector<CardVerse> out;
  if (verses.empty()) return out;
  const int last = static_cast<int>(verses.size()) - 1;
  std::set<int> used;
  for (int index : sortedIndexes) {
    if (index < 0) continue;
    const int i = std::min(index, last);
    // Repeats are tested after capping: in a 30-verse chapter, indexes 29, 30 and 35 all become 29
    // and give one card entry, verse 30.
    if (!used.insert(i).second) continue;
    out.push_back(CardVerse{i + 1, verseOrOmitted(verses, i + 1)});
  }
  return out;
}

std::map<int, std::vector<TextRange>> cardItalics(std::string_view versionId, const RedLetter& italics,
                                                  int book, int chapter, const ShareVerses& verses,
                                                  const std::vector<CardVerse>& card) {
  std::map<int, std::vector<TextRange>> out;
  if (versionId != "kjv" || italics.isEmpty()) return out;
  for (const CardVerse& c : card) {
    const int i = c.verse - 1;
    // The ranges are offsets into the verse's own text, so an entry carrying the omitted text is
    // skipped; its italics would fall on unrelated characters.
    if (i < 0 || i >= static_cast<int>(verses.size()) || verses[static_cast<std::size_t>(i)] != c.text) continue;
    std::vector<TextRange> ranges;
    for (const auto& [start, end] : italics.verse(book, chapter, c.verse)) ranges.push_back(TextRange{start, end});
    if (!ranges.empty()) out.emplace(c.verse, std::move(ranges));
  }
  return out;
}

}  // namespace cv
