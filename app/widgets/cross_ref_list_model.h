// What a cross-reference row shows and copies: the target's label, its verses joined in the
// primary version or, failing that, the King James text, and the credit line of the index.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/bible.h"

namespace cv {

class ContentRepository;

// The credit of the cross-reference data, shown under the tab and ending every shared or copied
// cross reference.
std::string crossRefCredit();

// "John 3:16", or "Psalms 23:1-3" for a target over several verses; the book name in
// `language` ("sn", "nd", else English), or the book number when the book is unknown.
std::u16string crossRefLabel(const ContentRepository& repo, const CrossRef& ref, std::string_view language);

// The target's verses of `verses` (a chapter, verse 1 first) joined by single spaces; each
// verse led by its number and a space when the target covers more than one verse. Empty
// verses and numbers outside the chapter add nothing.
std::u16string joinCrossRef(const Bible::Chapter& verses, const CrossRef& ref);

struct CrossRefText {
  std::u16string text;
  bool fromKjv = false;  // the primary version had no text; this is the King James text
  friend bool operator==(const CrossRefText&, const CrossRefText&) = default;
};

// The target's text in the primary version (`bibleLang`, "kjv" when it names no available
// version), else in the King James Bible, marked as such even when that is empty too.
CrossRefText crossRefText(const ContentRepository& repo, std::string_view bibleLang, const CrossRef& ref);

// What a long press copies: the whole joined text, "\n— ", the label, a blank line and the
// credit line.
std::string crossRefCopyText(std::u16string_view joined, std::u16string_view label);

struct CrossRefRow {
  CrossRef ref;
  std::u16string label;
  CrossRefText text;
  std::u16string shown;  // the text as the row shows it (previewText); empty for an omitted verse
  bool canOpen = false;  // the book is known
  bool canCopy = false;  // the joined text is not empty
  friend bool operator==(const CrossRefRow&, const CrossRefRow&) = default;
};

std::vector<CrossRefRow> crossRefRows(const ContentRepository& repo, std::string_view bibleLang,
                                      std::string_view language, const std::vector<CrossRef>& refs);

}  // namespace cv
