// Runs of the split-view column.
#include "screens/bible/parallel_verse_model.h"

#include "l10n.h"
#include "platform/text.h"
#include "widgets/highlight_palette_model.h"
#include "text/reading_fonts_model.h"

namespace cv {

// Builds the styled text of the second column, with no widgets involved. The label becomes one run
// or none; the verse is split into runs that start from one base style and differ only in colour
// and italics. Missing verse text turns into an italic note.
RichText parallelLabel(const ParallelVerseInputs& in, const Theme& theme) {
  RichText t;
  if (in.label.empty()) return t;
  RichStyle s;
  s.size = 11;
  s.weight = 700;
  s.letterSpacing = 1.0;
  s.color = Rgba{theme.colors.primary, 1.0};
  t.runs.push_back(RichRun{text::toU16(in.label), s, nullptr, RichCursor::inherit});
  return t;
}

RichText parallelText(const ParallelVerseInputs& in, const Theme& theme) {
  RichStyle base;
  base.families = familyListFor(in.fontFamily);
  base.size = 16;
  base.lineHeight = 1.5;
  base.color = Rgba{tokensOf(theme).muted, 1.0};
  // A fill adds no line here; a line without its own colour takes the muted text colour.
  if (in.decoration && *in.decoration != HighlightStyle::fill) {
    const DecorationLine line{in.decorationColor.value_or(base.color), 2.5, LineStyle::solid};
    if (*in.decoration == HighlightStyle::underline) base.underline = line;
    if (*in.decoration == HighlightStyle::strike) base.lineThrough = line;
  }
  RichText t;
  if (in.secondText.empty()) {
    RichStyle s = base;
    s.italic = true;
    t.runs.push_back(RichRun{text::toU16(L::get("verseOmitted")), s, nullptr, RichCursor::inherit});
    return t;
  }
  // Copied after the decoration is set, so these runs keep the underline or strike and its colour.
  RichStyle red = base;
  red.color = wordsOfChristColor(theme);
  for (const EmphasisRun& e : emphasise(in.secondText, in.redRanges, in.italicRanges)) {
    RichStyle s = e.emphasised ? red : base;
    s.italic = e.italic;
    t.runs.push_back(RichRun{e.text, s, nullptr, RichCursor::inherit});
  }
  return t;
}

}  // namespace cv
