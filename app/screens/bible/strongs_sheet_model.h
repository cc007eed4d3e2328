// What the Strong's sheet shows, as pure functions: the KJV renderings of a code, the card's
// copied text, the first and the next selection, the title and the verse's styled runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "data/verse_spans.h"
#include "models/bible.h"
#include "theme.h"
#include "widgets/reference_suggestions_model.h"
#include "text/rich_text_model.h"

namespace cv {

// One English word the KJV uses for a code, and in how many tagged ranges it stands.
struct StrongsRendering {
  std::u16string word;
  int count = 0;
  bool operator==(const StrongsRendering&) const = default;
};
inline constexpr std::size_t kMaxStrongsRenderings = 6;

// The at most six commonest folded words under `codeIndex`'s ranges over the verses that use
// it: count first (highest first), then the word in UTF-16 unit order. Verses `bible` lacks,
// ranges outside their verse or empty, and words that fold to nothing are skipped.
std::vector<StrongsRendering> strongsRenderings(const StrongsIndex& index, const Bible& bible, int codeIndex);

// "Strong's G25 — Greek", then the word with its transliteration in parentheses (when the
// entry has a word), then the full definition (when not empty), joined by line feeds. UTF-8.
std::string strongsCardText(std::string_view code, const StrongsEntry* entry);

// The code chosen when the sheet opens: `codeId` when a tagged segment carries it, else the
// first code of the first tagged segment, else none.
std::optional<int> strongsFirstSelection(const std::vector<TaggedSegment>& segments, std::optional<int> codeId);
// A tap on a segment with `codes`: the code after the selected one among them, wrapping
// around (the first when the selection is not among them); an empty list keeps the selection.
std::optional<int> strongsNextSelection(const std::vector<int>& codes, std::optional<int> selected);

// "<book> <chapter>:<verse> (KJV)", the book named in `language`.
std::u16string strongsSheetTitle(const BibleBook& book, BookNameLanguage language, int chapter, int verse);

struct StrongsVerseInputs {
  std::u16string text;
  std::vector<TaggedSegment> segments;
  std::optional<int> selected;
  std::vector<std::string> families;  // the reading font's list; empty: the platform's font
  // One handler per segment (by position); untagged segments' entries are ignored.
  std::vector<TapHandler> taps;
};
inline constexpr double kStrongsVerseSize = 19;
inline constexpr double kStrongsVerseLineHeight = 1.6;

// The verse segment by segment: untagged ones plain; tagged ones with a dotted underline, their
// tap and a hand cursor; the segments holding the selected code bold in the primary colour
// (underline too), the others in the text colour over a rule-coloured underline.
RichText strongsVerseText(const StrongsVerseInputs& in, const Theme& theme);

namespace detail {
// A rendering as counted: lower-cased, folded, with everything but a-z, "'", "æ" and "œ"
// stripped from both ends (so it may come out empty).
std::u16string foldWord(std::u16string_view word);
}  // namespace detail

}  // namespace cv
