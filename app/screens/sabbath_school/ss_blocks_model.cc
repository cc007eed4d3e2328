// Lesson block rules of the Sabbath School readers.
#include "screens/sabbath_school/ss_blocks_model.h"

#include <algorithm>

#include "platform/regex.h"
#include "platform/text.h"

namespace cv {
namespace {

// Sorts lesson blocks into kinds by their stored type first and their wording second, and
// separates quotations from their sources. The three patterns are each built once on first use and
// shared by the functions below. ssUnitText joins the two halves: it asks for the kind and only
// splits what counts as a quotation.
const Regex& readPrompt() {
  static const Regex pattern(u"^Read\\b");
  return pattern;
}
const Regex& wholeQuote() {
  static const Regex pattern(u"^\u201C(.+)\u201D\\s*\\(([^()]{1,60})\\)\\.?$", Regex::kDotAll);
  return pattern;
}
const Regex& trailingRef() {
  static const Regex pattern(u"^(.*\\S)\\s*\\(([^()]{1,60})\\)\\.?$", Regex::kDotAll);
  return pattern;
}

std::u16string_view trimStart(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t units = 1;
    if (!text::isWhiteSpace(text::codePointAt(s, i, &units))) break;
    i += units;
  }
  return s.substr(i);
}

bool hasDigit(std::u16string_view s) {
  return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::string toString(SsBlockKind kind) {
  switch (kind) {
    case SsBlockKind::heading:
      return "SsBlockKind.heading";
    case SsBlockKind::quote:
      return "SsBlockKind.quote";
    case SsBlockKind::readPrompt:
      return "SsBlockKind.readPrompt";
    case SsBlockKind::prose:
      break;
  }
  return "SsBlockKind.prose";
}

SsBlockKind ssBlockKind(const LessonBlock& block) {
  if (block.type() == "head") return SsBlockKind::heading;
  if (block.type() == "quote") return SsBlockKind::quote;
  const std::u16string_view lead = trimStart(block.text());
  if (readPrompt().matchAt(lead, 0)) return SsBlockKind::readPrompt;
  if (wholeQuote().matchAt(text::trim(lead), 0)) return SsBlockKind::quote;
  return SsBlockKind::prose;
}

SsQuoteSplit ssSplitQuote(std::u16string_view input) {
  const std::u16string_view trimmed = text::trim(input);
  // Tried before the trailing pattern because a fully quoted text keeps its source even when that
  // holds no digit.
  if (auto m = wholeQuote().matchAt(trimmed, 0)) {
    return {m->str(2), u"\u201C" + m->str(1) + u"\u201D"};
  }
  // The digit tells a reference from an aside: "(John 3:16)" is split off, while "(so they said)"
  // stays in the text.
  if (auto m = trailingRef().matchAt(trimmed, 0); m && hasDigit(*m->group(2))) {
    return {m->str(2), m->str(1)};
  }
  return {std::nullopt, std::u16string(trimmed)};
}

std::u16string ssUnitText(const LessonBlock& block) {
  // Prose ending in a reference keeps it, since its kind is not quote.
  if (ssBlockKind(block) == SsBlockKind::quote) return ssSplitQuote(block.text()).text;
  return block.text();
}

int ssTrailingSectionStart(const std::vector<LessonBlock>& blocks) {
  int last = -1;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].type() == "head") last = static_cast<int>(i);
  }
  // Covers no heading (-1), a heading that opens the lesson (0) and one with nothing after it.
  if (last <= 0 || last == static_cast<int>(blocks.size()) - 1) return -1;
  for (std::size_t i = std::size_t(last) + 1; i < blocks.size(); ++i) {
    if (blocks[i].type() != "p") return -1;
  }
  return last;
}

}  // namespace cv
