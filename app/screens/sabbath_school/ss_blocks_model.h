// Lesson blocks of the Sabbath School day reader and teacher comments: how a block looks, the
// quotation split from its source, the text a block shows and selects, and where the closing
// "Additional Reading" section starts.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/lesson.h"

namespace cv {

enum class SsBlockKind { heading, quote, readPrompt, prose };
// "SsBlockKind.heading" and so on.
std::string toString(SsBlockKind kind);

SsBlockKind ssBlockKind(const LessonBlock& block);

struct SsQuoteSplit {
  std::optional<std::u16string> reference;  // the source inside the closing parentheses
  std::u16string text;                      // what the block shows
  friend bool operator==(const SsQuoteSplit&, const SsQuoteSplit&) = default;
};
// A quotation in curly quotes with its parenthesised source, or a text ending in a parenthesised
// reference (one holding a digit); otherwise no reference and the trimmed text.
SsQuoteSplit ssSplitQuote(std::u16string_view text);

// What the block shows and selection copies: the text part of the split for a quotation, else
// the block's text unchanged.
std::u16string ssUnitText(const LessonBlock& block);

// The index of the last "head" block when it is neither the first nor the last block and only
// "p" blocks follow it; else -1.
int ssTrailingSectionStart(const std::vector<LessonBlock>& blocks);

}  // namespace cv
