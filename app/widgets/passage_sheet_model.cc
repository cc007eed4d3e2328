// The passage preview sheet's pure parts.
#include "widgets/passage_sheet_model.h"

#include <algorithm>

#include "platform/text.h"

namespace cv {

// In a chapter of 20 verses, 18-25 gives 18 to 20, verse 30 alone gives 20 to 20, and a backward
// 10-5 gives 10 to 10. Lowering `from` before `to` is worked out keeps from <= to after the second
// lowering.
PassageRange passageRange(const RefMatch& match, int verseCount) {
  PassageRange r;
  r.from = std::max(1, match.verse.value_or(1));
  if (verseCount > 0 && r.from > verseCount) r.from = verseCount;
  r.to = std::max(r.from, match.endVerse.value_or(r.from));
  if (verseCount > 0 && r.to > verseCount) r.to = verseCount;
  return r;
}

BookNameLanguage passageNameLanguage(std::string_view languageCode) {
  if (languageCode == "sn") return BookNameLanguage::shona;
  if (languageCode == "nd") return BookNameLanguage::ndebele;
  return BookNameLanguage::english;
}

// Takes the clamped range, not the reference's own verses, so the title names the verses that the
// body shows.
std::u16string passageTitle(const RefMatch& match, BookNameLanguage language, PassageRange range) {
  return formatVerseRange(bookName(match.book, language), match.chapter, range.from, range.to);
}

RichText passageBodyText(const std::vector<std::u16string>& verses, PassageRange range,
                         const std::vector<std::string>& families, const std::u16string& omitted,
                         const Theme& theme) {
  RichStyle base;
  base.families = families;
  base.size = kPassageTextSize;
  base.lineHeight = kPassageLineHeight;
  base.color = Rgba{theme.colors.onSurface};
  // Copied from the base, so the number keeps the verse's families and line height; its size is 17
  // * 0.7 = 11.9.
  RichStyle number = base;
  number.size = kPassageTextSize * 0.7;
  number.weight = 700;
  number.color = Rgba{theme.colors.primary};
  number.superscript = true;
  RichStyle missing = base;
  missing.italic = true;
  missing.color = Rgba{theme.colors.onSurfaceVariant};

  const auto run = [](std::u16string text, const RichStyle& style) {
    RichRun r;
    r.text = std::move(text);
    r.style = style;
    return r;
  };
  RichText out;
  for (int i = range.from; i <= range.to; ++i) {
    if (i > range.from) out.runs.push_back(run(u"  ", base));
    out.runs.push_back(run(text::toU16(std::to_string(i)) + u" ", number));
    // The range can reach past the list, as it is not lowered when the verse count is unknown.
    // With 3 verses in the list, verse 4 leaves the pointer null and takes the omitted text, as an
    // empty verse does.
    const bool inList = i >= 1 && static_cast<std::size_t>(i) <= verses.size();
    const std::u16string* verse = inList ? &verses[static_cast<std::size_t>(i) - 1] : nullptr;
    if (verse != nullptr && !verse->empty()) {
      out.runs.push_back(run(*verse, base));
    } else {
      out.runs.push_back(run(omitted, missing));
    }
  }
  return out;
}

}  // namespace cv
