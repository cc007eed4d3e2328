// The verse card's verses and runs.
#include "text/verse_card_content.h"

namespace cv::detail {

// Picks the verses a card can hold and cuts one verse's text into plain and italic runs; the
// painter calls fitted once, then body for each verse kept.
FittedVerses fitted(std::span<const CardVerse> verses) {
  FittedVerses out;
  std::size_t units = 0;
  for (const CardVerse& v : verses) {
    // The budget is tested before a verse is added, so the total may pass it: texts of 600 and 300
    // units both stay, and a third is left out.
    if (!out.verses.empty() && (out.verses.size() >= static_cast<std::size_t>(kCardMaxVerses) ||
                                units >= static_cast<std::size_t>(kCardBudget))) {
      out.cut = true;
      break;
    }
    out.verses.push_back(v);
    units += v.text.size();
  }
  return out;
}

std::vector<BodyPart> body(std::u16string_view text, std::span<const TextRange> italics) {
  if (text.empty()) return {BodyPart{u"—", false}};
  const int n = static_cast<int>(text.size());
  const std::vector<TextRange> merged = mergeSpans(italics, n);
  if (merged.empty()) return {BodyPart{std::u16string(text), false}};
  std::vector<BodyPart> parts;
  for (const ItalicStretch& s : splitByItalics(0, n, merged)) {
    if (s.end > s.start) parts.push_back({std::u16string(text.substr(s.start, s.end - s.start)), s.italic});
  }
  return parts;
}

}  // namespace cv::detail
