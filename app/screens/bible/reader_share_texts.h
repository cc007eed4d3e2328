// The reader's copy, share and image-card texts, as pure functions over UTF-16: the headings,
// the line breaks, the em dash, the middle dot and the ellipsis are exact to the character.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/verse_spans.h"
#include "data/word_selection.h"
#include "text/verse_card_content.h"

namespace cv {

class BibleBook;
class RedLetter;

using ShareVerses = std::vector<std::u16string>;

// One version's part of a verse selection's text: its abbreviation (possibly empty), the
// reference of the selection in it, and its chapter (verse n at n - 1).
struct ReaderEdition {
  std::u16string abbrev;
  std::u16string ref;
  std::shared_ptr<const ShareVerses> verses;
};

// What an edition is made from: the version's abbreviation and language ("en", "sn", "nd"),
// and its chapter.
struct EditionSource {
  std::u16string abbrev;
  std::string language;
  std::shared_ptr<const ShareVerses> verses;
};


// The editions of a verse selection: the primary one (every selected verse up to the longer
// chapter's verse count), then, in split view, the second version's (the selected verses its
// chapter has, or the smallest selected verse alone when it has none of them).
std::vector<ReaderEdition> readerEditions(const BibleBook& book, int chapter, const std::set<int>& selected,
                                          const EditionSource& primary,
                                          const std::optional<EditionSource>& second);

// The copy text of the selected verses: one edition's selection text, or every edition's
// block, separated by an empty line.
std::u16string shareText(const std::vector<ReaderEdition>& editions, const std::set<int>& selected);
// One edition alone: a single verse, then "\n— " and the heading; several under the heading
// and an empty line, numbered.
std::u16string selectionText(const ShareVerses& verses, const std::set<int>& selected, std::u16string_view ref,
                             std::u16string_view abbrev);
// One edition's block in split view: "KJV · John 3:16", then the verse, or numbered verses.
std::u16string editionBlock(const ReaderEdition& edition, const std::set<int>& selected);

// The selected text of one verse a word selection touches, trimmed, with "…" where the
// selection cuts into the verse.
struct WordFragment {
  int verse = 0;
  std::u16string text;
  friend bool operator==(const WordFragment&, const WordFragment&) = default;
};
std::vector<WordFragment> wordFragments(const WordSelection& selection, const ShareVerses& verses);
// The word selection's copy text; empty when the selection holds nothing but white space.
std::u16string wordShareText(const WordSelection& selection, const ShareVerses& verses, std::u16string_view ref,
                             std::u16string_view abbrev);

// From the selected 0-based indexes, ascending: an index past the chapter stands for its last
// verse, negatives and repeats are skipped.
std::vector<CardVerse> cardVerses(const ShareVerses& verses, const std::vector<int>& sortedIndexes);
// The italic ranges of the card's verses by verse number: only for "kjv" with italics data,
// and only for verses shown with their own text.
std::map<int, std::vector<TextRange>> cardItalics(std::string_view versionId, const RedLetter& italics,
                                                  int book, int chapter, const ShareVerses& verses,
                                                  const std::vector<CardVerse>& card);

// Whether a copy puts anything on the clipboard: an empty text copies nothing and confirms
// nothing (the clipboard keeps what it held).
inline bool copyHasText(std::u16string_view text) { return !text.empty(); }

}  // namespace cv
