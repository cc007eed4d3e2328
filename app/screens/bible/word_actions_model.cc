// The word action bar's values and the word popup's entries.
#include "screens/bible/word_actions_model.h"

#include <algorithm>

#include "app_state.h"
#include "widgets/verse_action_bar_model.h"
#include "widgets/highlight_palette_model.h"

namespace cv {

// Works out what the word bar and the word popup show from the marks and spans they are given.
// wordBarValues() reads the style, colour, removability and fully covered colours for the
// selection; applyWordBarStyle() takes those values, steps the style on and writes it through
// AppState. wordPopupEntries() stands apart and tests one word against its verse's spans.
WordBarValues wordBarValues(std::span<const WordMark> marks, std::string_view version,
                            std::span<const UnitRange> ranges, HighlightStyle lastStyle) {
  WordBarValues out;
  out.style = lastStyle;
  if (const auto first = firstWordMarkIn(marks, version, ranges)) {
    out.style = first->highlight.style;
    out.color = first->highlight.color;
  }
  for (const UnitRange& r : ranges) {
    if (wordMarkTouches(marks, version, r.verse, r.start, r.end)) {
      out.canRemove = true;
      break;
    }
  }
  // all_of is true for an empty list, so without this check an empty selection would show every
  // palette colour as selected.
  if (!ranges.empty()) {
    for (std::string_view name : kHighlightNames) {
      const bool all = std::all_of(ranges.begin(), ranges.end(), [&](const UnitRange& r) {
        return wordMarkCovers(marks, version, r.verse, r.start, r.end, name);
      });
      if (all) out.selectedColors.emplace(name);
    }
  }
  return out;
}

HighlightStyle applyWordBarStyle(AppState& app, const std::string& itemKey, const std::string& version,
                                 const std::vector<UnitRange>& ranges, const WordBarValues& values) {
  const HighlightStyle next = nextHighlightStyle(values.style);
  // With nothing selected no mark is written, but the next style is still returned for the caller
  // to keep.
  if (!ranges.empty()) app.setWordHighlights(itemKey, version, ranges, values.color, next);
  return next;
}

namespace {

bool overlaps(const TaggedRange& span, const WordSpan& word) {
  // A span 4 to 9 overlaps a word 5 to 8, but not a word 9 to 12, since 9 < 9 fails.
  return span.start < word.end && word.start < span.end;
}

}  // namespace

std::vector<WordPopupEntry> wordPopupEntries(std::string_view version, const WordSpan& word,
                                             const std::vector<TaggedRange>* strongsSpans,
                                             const std::vector<TaggedRange>* crossRefSpans) {
  std::vector<WordPopupEntry> out;
  if (version != "kjv") return out;
  if (strongsSpans != nullptr) {
    WordPopupEntry lookUp{WordActionKind::lookUp, {}};
    for (const TaggedRange& span : *strongsSpans) {
      if (!overlaps(span, word)) continue;
      // Keeps the first place of each code: overlapping spans with ids 3, 7, 3 give 3, 7.
      if (std::find(lookUp.codes.begin(), lookUp.codes.end(), span.id) == lookUp.codes.end()) {
        lookUp.codes.push_back(span.id);
      }
    }
    if (!lookUp.codes.empty()) out.push_back(std::move(lookUp));
  }
  if (crossRefSpans != nullptr &&
      std::any_of(crossRefSpans->begin(), crossRefSpans->end(),
                  [&](const TaggedRange& span) { return overlaps(span, word); })) {
    out.push_back({WordActionKind::crossRef, {}});
  }
  return out;
}

}  // namespace cv
