// The word bar's values and rules over stored word marks, and the word popup's entries.
#include "screens/bible/word_actions_model.h"

#include <gtest/gtest.h>

#include "data/item_keys.h"
#include "support/app_state_harness.h"

namespace cv {
namespace {

// Checks which entries the popup offers for one word, and what the word bar shows for ranges over
// stored marks. The popup half is a table: each row gives an edition, a word span and two range
// lists that may be null, and the whole entry list is compared, so order counts too. The bar half
// runs on app state from the harness. It changes marks, then computes the values again from
// wordMarksIn, because a WordBarValues describes only the marks it was given.
TEST(WordPopupEntries, KingJamesOnlyHalfOpenOverlapAndCodesOnceInSpanOrder) {
  // Each range is start, end, code. The word at 4-9 meets 25, then 3, then 25 again through 6-12,
  // which shares 6-9, so the codes come out as 25, 3.
  const std::vector<TaggedRange> strongs = {{0, 3, 7}, {4, 9, 25}, {4, 9, 3}, {6, 12, 25}, {12, 15, 40}};
  const std::vector<TaggedRange> refs = {{20, 30, 0}};
  const WordSpan loved{16, 4, 9};
  using K = WordActionKind;
  struct Case {
    const char* what;
    std::string version;
    WordSpan word;
    const std::vector<TaggedRange>* s;
    const std::vector<TaggedRange>* x;
    std::vector<WordPopupEntry> want;
  };
  const Case cases[] = {
      {"codes once, in span order", "kjv", loved, &strongs, &refs, {{K::lookUp, {25, 3}}}},
      {"another version", "web", loved, &strongs, &refs, {}},
      {"spans ending at the word's start or starting at its end", "kjv", {16, 3, 4}, &strongs, nullptr, {}},
      {"the next word", "kjv", {16, 12, 15}, &strongs, &refs, {{K::lookUp, {40}}}},
      {"cross references alone", "kjv", {16, 22, 25}, &strongs, &refs, {{K::crossRef, {}}}},
      {"both, Look Up first", "kjv", {16, 10, 25}, &strongs, &refs, {{K::lookUp, {25, 40}}, {K::crossRef, {}}}},
      {"no index loaded yet", "kjv", loved, nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wordPopupEntries(c.version, c.word, c.s, c.x), c.want) << c.what;
  }
}

class WordBarTest : public test::AppStateHarness {};

// The steps build on one another: each reads the marks left by the one before, so they cannot be
// reordered.
TEST_F(WordBarTest, OneColourOverTwoVersesThenStyleAndRemove) {
  AppState& app = start();
  const std::string key = bibleKey(43, 3);
  const std::vector<UnitRange> ranges = {{16, 20, 31}, {17, 0, 8}};

  WordBarValues none = wordBarValues(app.wordMarksIn(key), "kjv", ranges, HighlightStyle::underline);
  EXPECT_EQ(none.color, "yellow");
  EXPECT_EQ(none.style, HighlightStyle::underline) << "no mark: the last chosen style";
  EXPECT_FALSE(none.canRemove);
  EXPECT_TRUE(none.selectedColors.empty());

  // Style on unmarked words: yellow in the style after the last chosen one.
  EXPECT_EQ(applyWordBarStyle(app, key, "kjv", ranges, none), HighlightStyle::strike);
  WordBarValues styled = wordBarValues(app.wordMarksIn(key), "kjv", ranges, HighlightStyle::strike);
  EXPECT_EQ(styled.selectedColors, (std::set<std::string>{"yellow"}));
  EXPECT_EQ(styled.style, HighlightStyle::strike);

  // Recolours the same two ranges. Two marks afterwards means the green ones replaced the yellow
  // ones instead of lying on top.
  app.setWordHighlights(key, "kjv", ranges, "green", styled.style);
  EXPECT_EQ(app.wordMarksIn(key).size(), 2u) << "one mark per verse range";
  WordBarValues green = wordBarValues(app.wordMarksIn(key), "kjv", ranges, HighlightStyle::fill);
  EXPECT_EQ(green.selectedColors, (std::set<std::string>{"green"}));
  EXPECT_EQ(green.color, "green");
  EXPECT_TRUE(green.canRemove);
  EXPECT_FALSE(wordBarValues(app.wordMarksIn(key), "web", ranges, HighlightStyle::fill).canRemove)
      << "marks belong to the edition they were made in";

  // A range reaching past the marks is not covered by them.
  const std::vector<UnitRange> wider = {{16, 20, 40}};
  // The mark in verse 16 ends at 31, so 31-40 is bare and no colour counts as selected.
  EXPECT_TRUE(wordBarValues(app.wordMarksIn(key), "kjv", wider, HighlightStyle::fill).selectedColors.empty());
  app.removeWordHighlights(key, "kjv", ranges);
  EXPECT_FALSE(wordBarValues(app.wordMarksIn(key), "kjv", ranges, HighlightStyle::fill).canRemove);
}

}  // namespace
}  // namespace cv
