// Turns the OSIS markup of one module verse into plain verse text plus its overlays.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cv::tools {

// A half-open range of UTF-16 offsets into the verse text.
using Range = std::pair<int, int>;

struct TaggedWord {
  int start;  // UTF-16 offset, half-open
  int end;
  std::string code;  // "H430", "G25": letter and number without leading zeros
};

struct RenderedVerse {
  std::u16string text;               // single spaces, trimmed
  std::vector<Range> redLetter;      // words of Jesus
  std::vector<Range> italics;        // words the translators supplied
  std::vector<TaggedWord> strongs;   // in the order the words stand
  int droppedTags = 0;  // words with Strong's numbers whose text is left out (in a title, a note)
  int droppedRed = 0;   // words-of-Jesus quotes marked in this verse that hold no shown text
};

// The words of a verse (runs between spaces holding a letter or digit) and how many of them
// carry a Strong's number.
struct WordCoverage {
  long long words = 0;
  long long tagged = 0;
};
WordCoverage strongsCoverage(const RenderedVerse& verse);

// Renders verses one after another; keeps the words-of-Jesus state that milestone quotes
// carry from one verse into the next, so one renderer is used per module, in verse order.
//
// What it keeps: the text of words, supplied words, divine names, quotations and foreign
// words. What it drops: notes, titles, speaker headings, paragraph marks (the pilcrow and the
// paragraph milestones). Structural milestones (lines, paragraphs, line groups) and dropped
// notes separate words, so "God<note/>created" reads "God created", but a note before
// closing punctuation leaves none ("word<note/>," reads "word,").
class OsisRenderer {
 public:
  RenderedVerse render(std::string_view osis);

  // Strong's code of a lemma token "strong:H0430" -> "H430"; "" when it is none.
  static std::string strongsCode(std::string_view token);

 private:
  bool _carryRed = false;  // a milestone words-of-Jesus quote is open across verses
  std::unordered_set<std::string> _jesusQuoteIds;
};

}  // namespace cv::tools
