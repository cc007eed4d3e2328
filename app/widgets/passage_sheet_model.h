// What the passage preview sheet shows for a reference: the verse range clamped to what is
// known of the chapter, its title, and the passage as one styled paragraph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/bible_reference.h"
#include "theme.h"
#include "widgets/reference_suggestions_model.h"
#include "text/rich_text_model.h"

namespace cv {

struct PassageRange {
  int from = 1;
  int to = 1;
  bool operator==(const PassageRange&) const = default;
};

// The verses to show: from the reference's verse (1 without one) to its end verse (the verse
// without one), raised to at least 1 and to from, and lowered to `verseCount` when it is above
// 0 (0: nothing known of the chapter, nothing lowered).
PassageRange passageRange(const RefMatch& match, int verseCount);

// The book-name language of a version's language code: "sn" Shona, "nd" Ndebele, else English.
BookNameLanguage passageNameLanguage(std::string_view languageCode);

// "<book> <chapter>:<from>", with "-<to>" when the range has more than one verse.
std::u16string passageTitle(const RefMatch& match, BookNameLanguage language, PassageRange range);

inline constexpr double kPassageTextSize = 17;
inline constexpr double kPassageLineHeight = 1.5;

// Every verse from range.from to range.to: two spaces before all but the first, the number and
// a space small, bold, primary and superscript, then verse i (verses[i - 1]); a verse outside
// the list or empty reads `omitted` in italics in the on-surface-variant colour.
RichText passageBodyText(const std::vector<std::u16string>& verses, PassageRange range,
                         const std::vector<std::string>& families, const std::u16string& omitted,
                         const Theme& theme);

}  // namespace cv
