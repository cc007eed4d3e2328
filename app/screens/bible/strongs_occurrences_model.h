// What the Strong's occurrences screen shows for one code: the count line, the book headings
// and reference lines of its verses, and the words to set in bold.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/strongs.h"
#include "data/verse_spans.h"
#include "models/bible.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

// "Where else it appears · 5519".
std::string occurrencesCountLine(std::size_t count);

// The book's name in `language`, or its number in decimal when the book is not listed or has
// no name in that language.
std::u16string occurrenceBookName(std::span<const BibleBook> books, int bookNumber, BookNameLanguage language);

// Entry i starts a new book heading: the first entry, or a book other than the previous one's.
bool occurrenceStartsBook(std::span<const StrongsVerse> verses, std::size_t i);

// "Genesis 2:4".
std::u16string occurrenceReference(std::span<const BibleBook> books, const StrongsVerse& v,
                                   BookNameLanguage language);

// The verse's text: verse n at position n - 1 of its chapter, empty when missing.
const std::u16string& occurrenceVerseText(const Bible& bible, const StrongsVerse& v);

// The ranges of the verse's words that carry `codeIndex`.
std::vector<TextRange> occurrenceEmphasis(const StrongsIndex& index, int codeIndex, const StrongsVerse& v);

// The index of a code text ("H3068") in the index, or -1.
int strongsCodeIndex(const StrongsIndex& index, std::string_view code);

}  // namespace cv
