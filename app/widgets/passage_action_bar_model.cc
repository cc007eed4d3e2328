// Derived values and actions of the passage action bar.
#include "widgets/passage_action_bar_model.h"

#include "app_state.h"
#include "data/item_keys.h"
#include "platform/regex.h"
#include "platform/text.h"
#include "widgets/passage_selection.h"

namespace cv {

// A whole-unit highlight counts even if the range covers a single word of its unit. Units that
// have no index are skipped, and the highlights are copied, so the result does not depend on later
// changes to the state.
std::vector<LegacyHighlight> legacyUnder(const AppState& state, const PassageInfo& info,
                                         const std::vector<UnitRange>& ranges) {
  std::vector<LegacyHighlight> out;
  if (!info.unitToIndex) return out;
  for (const UnitRange& range : ranges) {
    const auto index = info.unitToIndex(range.verse);
    if (!index) continue;
    if (const Highlight* h = state.highlightAt(info.itemKey, *index)) {
      out.push_back(LegacyHighlight{range.verse, *h});
    }
  }
  return out;
}

std::string withReference(const std::u16string& text, const std::string& title) {
  return text::toU8(text) + "\n\n\u2014 " + title;
}

std::u16string passageQuote(const std::u16string& text) {
  // Compiled once. Space at the ends is collapsed but not trimmed, so "a \n\n b " becomes "a b "
  // with one space left at the end.
  static const Regex spaces(u"\\s+");
  return spaces.replaceAll(text, u" ");
}

std::u16string passageQuoteShown(const std::u16string& quote) {
  // The ellipsis comes on top of the limit: 300 units are shown unchanged, while 301 become at
  // most 300 and the ellipsis.
  constexpr std::size_t kShown = 300;
  if (quote.size() <= kShown) return quote;
  return std::u16string(text::cutTo(quote, kShown)) + u"\u2026";
}

std::string passageNoteHeading(const std::string& title, const std::u16string& quote) {
  constexpr std::size_t kMaxQuote = 60;
  std::u16string q = quote;
  if (q.size() > kMaxQuote) q = std::u16string(text::cutTo(q, kMaxQuote)) + u"\u2026";
  return title + " \u2014 \u201C" + text::toU8(q) + "\u201D";
}

std::string passageNoteKey(const std::string& itemKey, const WordSelection& selection) {
  // Prose units keep their numbers, so this uses unitAnchor where wordNoteKey uses wordAnchor. A
  // selection from unit 2 at 3 to unit 4 at 15 ends the key with 2.3-4.15.
  return anchoredNoteKey(itemKey, unitAnchor(selection));
}

std::optional<PassageBarValues> passageBarValues(const AppState& state, const PassageInfo& info,
                                                 const PassageSelection& selection) {
  if (!selection.active()) return std::nullopt;
  PassageBarValues v;
  v.ranges = selection.ranges();
  if (v.ranges.empty()) return std::nullopt;
  const auto& marks = state.wordMarksIn(info.itemKey);
  v.text = selection.selectedText();
  v.quote = passageQuote(v.text);
  v.firstMark = firstWordMarkIn(marks, info.edition, v.ranges);
  // An existing mark's style wins over the one set on the selection, so the bar shows what is on
  // the page and a colour change keeps it.
  v.style = v.firstMark ? v.firstMark->highlight.style : selection.style();
  v.legacy = legacyUnder(state, info, v.ranges);
  v.canRemove = !v.legacy.empty();
  // A whole-unit highlight already makes removal possible; otherwise the first range touched by a
  // mark of this edition settles it.
  for (const UnitRange& r : v.ranges) {
    if (v.canRemove) break;
    v.canRemove = wordMarkTouches(marks, info.edition, r.verse, r.start, r.end);
  }
  return v;
}

bool passageColorSelected(const AppState& state, const PassageInfo& info,
                          const PassageBarValues& values, const std::string& color) {
  // The marks are read from the state at the time of the call, while the ranges are those the
  // values were built with.
  const auto& marks = state.wordMarksIn(info.itemKey);
  for (const UnitRange& r : values.ranges) {
    if (!wordMarkCovers(marks, info.edition, r.verse, r.start, r.end, color)) return false;
  }
  // With no ranges the loop finds nothing uncovered, so the empty case has to be refused here.
  return !values.ranges.empty();
}

void passageSetColor(AppState& state, const PassageInfo& info, const PassageBarValues& values,
                     const std::string& color) {
  state.setWordHighlights(info.itemKey, info.edition, values.ranges, color, values.style);
}

namespace {

HighlightStyle nextStyle(HighlightStyle style) {
  switch (style) {
    case HighlightStyle::fill: return HighlightStyle::underline;
    case HighlightStyle::underline: return HighlightStyle::strike;
    case HighlightStyle::strike: return HighlightStyle::fill;
  }
  // Reached only for a value outside the enumerators.
  return HighlightStyle::fill;
}

}  // namespace

// The step starts from the style shown, which may be the mark's: an underlined mark under a
// selection set to fill moves both to strike. Without a mark only the selection changes, and the
// next colour chosen uses that style.
void passageCycleStyle(AppState& state, const PassageInfo& info, PassageSelection& selection,
                       const PassageBarValues& values) {
  const HighlightStyle next = nextStyle(values.style);
  selection.setStyle(next);
  if (values.firstMark) {
    // Every range takes the first mark's colour, including those marked in another one.
    state.setWordHighlights(info.itemKey, info.edition, values.ranges,
                            values.firstMark->highlight.color, next);
  }
}

// Each whole-unit highlight is first turned into a word mark over its full unit, then the selected
// ranges are cut out. Example: a highlighted unit of 40 units with 10 to 20 selected gets a mark
// from 0 to 40, which leaves 0 to 10 and 20 to 40.
void passageRemove(AppState& state, const PassageInfo& info, const PassageSelection& selection,
                   const PassageBarValues& values) {
  for (const LegacyHighlight& legacy : legacyUnder(state, info, values.ranges)) {
    // unitToIndex is set here, as legacyUnder returns nothing without it.
    const auto index = info.unitToIndex(legacy.unit);
    if (!index) continue;
    state.removeHighlight(info.itemKey, *index);
    const auto text = selection.textOf(legacy.unit);
    if (text && !text->empty()) {
      state.setWordHighlights(info.itemKey, info.edition,
                              {UnitRange{legacy.unit, 0, static_cast<int>(text->size())}},
                              legacy.highlight.color, legacy.highlight.style);
    }
  }
  // Must come last: run before the loop, it would leave the converted marks covering the
  // selection.
  state.removeWordHighlights(info.itemKey, info.edition, values.ranges);
}

}  // namespace cv
