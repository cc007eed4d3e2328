// The second column of a split-view verse: its label and its styled text, as pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "models/records.h"
#include "theme.h"
#include "text/rich_text_model.h"

namespace cv {

struct ParallelVerseInputs {
  std::u16string secondText;  // may be empty: the verse is omitted in that version
  std::string label;          // the version's short label; empty for none
  bool stacked = false;       // below the primary verse instead of beside it
  std::optional<std::string> fontFamily;  // none: the platform's font, without fallbacks
  // The verse highlight's underline or line through (none for a fill or no highlight).
  std::optional<HighlightStyle> decoration;
  std::optional<Rgba> decorationColor;
  std::vector<TextRange> redRanges;     // UTF-16 offsets into secondText
  std::vector<TextRange> italicRanges;
};

// The label line; no runs when the label is empty.
RichText parallelLabel(const ParallelVerseInputs& in, const Theme& theme);
// The second text in runs (words of Christ, italics), or the omitted-verse text.
RichText parallelText(const ParallelVerseInputs& in, const Theme& theme);

}  // namespace cv
