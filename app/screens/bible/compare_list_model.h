// What the compare tab shows and shares: one row per available version with the verse in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/bible.h"

namespace cv {

class ContentRepository;

struct CompareRow {
  BibleVersion version;
  // The book name in the version's language, the chapter and the verse actually used.
  std::u16string label;
  std::u16string text;  // empty when the version leaves the verse out
};

// Every available version's Bible is in memory.
bool compareReady(const ContentRepository& repo);

// One row per available version, in table order. A version whose chapter is shorter than
// `verse` shows its last verse; a version not in memory reads as empty.
std::vector<CompareRow> compareRows(const ContentRepository& repo, int book, int chapter, int verse);

// Each row as "<abbreviation> · <label>\n<text>" (`omitted` for an empty text), joined by
// blank lines.
std::string compareRowsText(const std::vector<CompareRow>& rows, std::string_view omitted);

// The whole comparison with the verse link, for the sheet's share.
std::string compareShareText(const ContentRepository& repo, int book, int chapter, int verse);

// What a row's copy button puts on the clipboard: the text, "\n— ", the label and the
// abbreviation in parentheses.
std::string compareCopyText(const CompareRow& row, std::string_view omitted);

// The key the check mark follows: the primary version's, "kjv" when it names none.
std::string compareCurrentKey(const ContentRepository& repo, std::string_view bibleLang);

}  // namespace cv
