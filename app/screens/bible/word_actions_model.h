// What the reader offers for a word selection: the word action bar's values and rules, and the
// entries of the popup over a single word.
#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "data/word_selection.h"
#include "models/records.h"

namespace cv {

class AppState;

// The word bar's state for the selected ranges (verse, start, end), UTF-16 offsets of the
// primary version's text.
struct WordBarValues {
  HighlightStyle style = HighlightStyle::fill;  // the first mark's, else the reader's last chosen
  std::string color = "yellow";                 // the first mark's, else yellow
  bool canRemove = false;                       // some mark touches a range
  std::set<std::string> selectedColors;         // palette names whose marks cover every range
};

WordBarValues wordBarValues(std::span<const WordMark> marks, std::string_view version,
                            std::span<const UnitRange> ranges, HighlightStyle lastStyle);

// The style control: the style after `values.style`, applied with the word colour. Returns the
// new last chosen style.
HighlightStyle applyWordBarStyle(AppState& app, const std::string& itemKey, const std::string& version,
                                 const std::vector<UnitRange>& ranges, const WordBarValues& values);

enum class WordActionKind { lookUp, crossRef };

struct WordPopupEntry {
  WordActionKind kind = WordActionKind::lookUp;
  // Look Up: the Strong's code indexes under the word, without repeats, in span order.
  std::vector<int> codes;
  friend bool operator==(const WordPopupEntry&, const WordPopupEntry&) = default;
};

// The popup's entries for the single word `word`: Look Up when a Strong's span of its verse
// overlaps it, Cross-ref when a cross-reference anchor does; King James text only. Overlap is
// half-open: a span ending where the word starts does not count. Null span lists count as empty.
std::vector<WordPopupEntry> wordPopupEntries(std::string_view version, const WordSpan& word,
                                             const std::vector<TaggedRange>* strongsSpans,
                                             const std::vector<TaggedRange>* crossRefSpans);

}  // namespace cv
