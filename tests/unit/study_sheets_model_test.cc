// The pure parts of the verse card, the Strong's sheet and the passage preview: quoting and the
// size fit's guards, preview cuts, renderings, card texts, selection, ranges and the passage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "platform/text.h"
#include "widgets/passage_sheet_model.h"
#include "widgets/preview_text.h"
#include "screens/bible/strongs_sheet_model.h"
#include "widgets/verse_card_model.h"

namespace cv {
namespace {

using text::u16;

// ---- verse card ----

TEST(VerseCard, QuotedTrimsAndQuotesUnlessAlreadyQuoted) {
  // After trimming, only the first character decides. An opening curly quote, a straight quote, an
  // apostrophe or a guillemet leaves the text alone, so 'Tis so gets no quotes although it has no
  // closing mark. A closing quote in front does not count as an opening one. Blank text stays
  // empty, not a pair of quotes around nothing.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  For God so loved  ", "\u201CFor God so loved\u201D"},
      {"\u201CAlready curly\u201D ", "\u201CAlready curly\u201D"},
      {" \"Straight\"", "\"Straight\""},
      {"\u2018Single\u2019", "\u2018Single\u2019"},
      {"'Tis so", "'Tis so"},
      {"\u00ABGuillemet\u00BB", "\u00ABGuillemet\u00BB"},
      {"\u201DClosing first", "\u201C\u201DClosing first\u201D"},
      {"  \t ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::u8(cvQuotedVerse(u16(c.in))), c.out) << c.in;
}

TEST(VerseCard, FitGuardsWidthAndEmptyTextAndTakesTheLargestThatFits) {
  // Counts how often the measuring callback runs. Its answer of one line would fit at 27, so a
  // result of 19 below also shows that the measurement was not used.
  int calls = 0;
  const auto never = [&](int) {
    ++calls;
    return 1;
  };
  // NaN and positive infinity are listed because a plain width <= 0 check lets both through.
  for (double width : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(cvFitVerseSizeFor(width, u"\u201Cx\u201D", never), 19) << width;
  }
  EXPECT_EQ(calls, 0) << "nothing is laid out for a width that is no size";
  // Empty text takes the largest size without measuring, as there is nothing to overflow.
  EXPECT_EQ(cvFitVerseSizeFor(300, u"", never), 27);
  EXPECT_EQ(calls, 0);

  // Stands in for text layout: given the line counts for sizes 27, 23 and 19, it returns a
  // callback that answers for the size asked.
  const auto lines = [](int l27, int l23, int l19) {
    return [=](int size) { return size == 27 ? l27 : size == 23 ? l23 : l19; };
  };
  // Five lines is the most that fits at 27 and at 23. With 6, 5, 4 the 27 fails and 23 is taken;
  // with 7, 6, 5 both fail and 19 is left.
  EXPECT_EQ(cvFitVerseSizeFor(300, u"v", lines(5, 4, 3)), 27);
  EXPECT_EQ(cvFitVerseSizeFor(300, u"v", lines(6, 5, 4)), 23);
  EXPECT_EQ(cvFitVerseSizeFor(300, u"v", lines(7, 6, 5)), 19);
  EXPECT_EQ(cvFitVerseSizeFor(300, u"v", lines(9, 8, 7)), 19) << "19 even when it overflows";
  // A scale of NaN or zero cannot size text, so it is replaced by 1; a usable scale passes through
  // unchanged.
  EXPECT_EQ(cvVerseTextScale(std::nan("")), 1.0);
  EXPECT_EQ(cvVerseTextScale(0), 1.0);
  EXPECT_EQ(cvVerseTextScale(1.5), 1.5);
}

// ---- previews ----

TEST(PreviewText, CutsAtALateSpaceElseAtTheLimitAndNeverSplitsAPair) {
  // Builds a run of "a" with a single space, so the place of the cut depends on that one position.
  auto withSpaceAt = [](std::size_t space, std::size_t length) {
    std::u16string t(length, u'a');
    t[space] = u' ';
    return t;
  };
  const std::u16string ell = u"\u2026";
  // The default limit is 220 units. A space at 150 is late enough to cut there, leaving 150
  // letters and the ellipsis. One at 100 would throw away too much, so the next case cuts at 220
  // and keeps the space inside.
  EXPECT_EQ(previewText(withSpaceAt(150, 300)), std::u16string(150, u'a') + ell);
  EXPECT_EQ(previewText(withSpaceAt(100, 300)), withSpaceAt(100, 300).substr(0, 220) + ell);
  EXPECT_EQ(previewText(std::u16string(220, u'a')), std::u16string(220, u'a')) << "exactly max is kept";
  // Trailing white space before the cut goes.
  std::u16string spaced = withSpaceAt(150, 300);
  // White space now fills units 148 to 150. The cut falls on the space at 150, and trimming what
  // stands before it leaves 148 letters.
  spaced[149] = u' ';
  spaced[148] = u'\n';
  EXPECT_EQ(previewText(spaced), std::u16string(148, u'a') + ell);
  // An emoji whose pair straddles unit 220 is left out whole.
  const std::u16string emoji = std::u16string(219, u'a') + u"\U0001F600" + std::u16string(80, u'b');
  // The emoji takes units 219 and 220, so a cut at 220 would keep only its first half, which is
  // not valid text. The cut moves back to 219.
  const std::u16string cut = previewText(emoji);
  EXPECT_EQ(cut, std::u16string(219, u'a') + ell);
  EXPECT_EQ(previewText(u"short text", 1200), u"short text");
}

// ---- Strong's ----

struct StrongsFixture {
  StrongsIndex index;
  Bible bible;
  // Finds the position that strongsRenderings takes in place of the code's text; -1 when the index
  // lacks it. Positions follow the order of first meeting, so tests look them up by name.
  int code(const std::string& c) const {
    for (int i = 0; i < index.codeCount(); ++i) {
      if (index.codeAt(i) == c) return i;
    }
    return -1;
  }
};

StrongsFixture strongsFixture() {
  // John 1:1-3 of a made-up text; 1:9 is tagged but not in the Bible.
  Bible::Books books;
  // The vector starts at verse 1, so its element 0 is 1:1.
  books[43][1] = {u"Love, and loved. \u201CLOVE\u201D hope", u"love; ;;; beloved", u"charity alpha beta"};
  // Each span is start, end and code, with the end exclusive, counted in UTF-16 units. In verse 1
  // the quoted word runs from 17 to 23: four letters and two curly quotes of one unit each.
  // Editing a verse above means recounting its spans.
  const char* json = R"({"43": {"1": {
    "1": [[0, 5, "G1"], [10, 16, "G1"], [17, 23, "G1"], [24, 28, "G2"]],
    "2": [[0, 5, "G1"], [6, 9, "G1"], [-1, 2, "G1"], [3, 999, "G1"], [4, 4, "G1"], [5, 3, "G1"], [10, 17, "G1"]],
    "3": [[0, 7, "G1"], [8, 13, "G3"], [14, 18, "G3"]],
    "9": [[0, 3, "G1"]]
  }}})";
  return {StrongsIndex::fromParts(buildStrongsParts(json)), Bible(std::move(books))};
}

TEST(StrongsRenderings, CountsFoldedWordsSkipsBadSpansAndOrdersTiesByWord) {
  // G1 meets "love" twice in verse 1 and once in verse 2, giving 3. Folding removes case and
  // punctuation but not endings, so "loved" and "beloved" stay separate words. The three words
  // with one count each then follow in alphabetical order.
  const StrongsFixture f = strongsFixture();
  // "Love," "love;" and the curly-quoted "LOVE" fold to love; ";;;" folds to nothing; spans
  // before 0, past the text, empty or reversed and the verse the Bible lacks count nothing.
  EXPECT_EQ(strongsRenderings(f.index, f.bible, f.code("G1")),
            (std::vector<StrongsRendering>{{u"love", 3}, {u"beloved", 1}, {u"charity", 1}, {u"loved", 1}}));
  EXPECT_EQ(strongsRenderings(f.index, f.bible, f.code("G3")),
            (std::vector<StrongsRendering>{{u"alpha", 1}, {u"beta", 1}}));
  EXPECT_TRUE(strongsRenderings(f.index, f.bible, 999).empty());
  // The index still has spans for G1, but without verse text there are no words to count.
  EXPECT_TRUE(strongsRenderings(f.index, *Bible::empty(), f.code("G1")).empty());
}

TEST(StrongsRenderings, KeepsTheSixCommonest) {
  Bible::Books books;
  books[1][1] = {u"a b c d e f g h", u"h g"};
  std::string spans;
  // The letters of the first verse stand at even offsets, so letter i has the span 2i to 2i + 1;
  // "c", for example, is 4 to 5.
  for (int i = 0; i < 8; ++i) spans += (i ? "," : "") + ("[" + std::to_string(2 * i) + "," + std::to_string(2 * i + 1) + ",\"H1\"]");
  const std::string json = R"({"1": {"1": {"1": [)" + spans + R"(], "2": [[0, 1, "H1"], [2, 3, "H1"]]}}})";
  const StrongsIndex index = StrongsIndex::fromParts(buildStrongsParts(json));
  // Position 0 is H1, the only code in this index.
  const auto r = strongsRenderings(index, Bible(std::move(books)), 0);
  // The second verse lifts "g" and "h" to 2, so they lead although they come last in the first
  // verse. Among the six words with one count, only "a" to "d" still fit; "e" and "f" are cut.
  EXPECT_EQ(r, (std::vector<StrongsRendering>{{u"g", 2}, {u"h", 2}, {u"a", 1}, {u"b", 1}, {u"c", 1}, {u"d", 1}}));
}

TEST(StrongsCard, TextByLanguageWordTransliterationAndDefinition) {
  // Each entry lacks a different part: this one has no longer definition, the next no
  // transliteration, the third no word.
  const StrongsEntry full(u"\u03B1\u03B3\u03B1\u03C0\u03B1\u03C9", u"agapao", u"ag-ap-ah'-o", u"to love", u"", u"love");
  const StrongsEntry noT(u"\u05E8\u05D0\u05E9\u05D9\u05EA", u"", u"", u"beginning;", u"first", u"");
  const StrongsEntry noW(u"", u"abba", u"", u"father", u"", u"");
  // The card is a heading, a line for the word and one for the definition, and a missing part
  // takes its line along. The transliteration hangs on the word, so "abba" is not shown without
  // one. A null entry leaves just the heading. A code that does not begin with G, even X12, is
  // labelled Hebrew.
  const struct {
    const char* code;
    const StrongsEntry* entry;
    const char* text;
  } cases[] = {
      {"G0025", &full, "Strong's G0025 \u2014 Greek\n\u03B1\u03B3\u03B1\u03C0\u03B1\u03C9 (agapao)\nto love"},
      {"H7225", &noT, "Strong's H7225 \u2014 Hebrew\n\u05E8\u05D0\u05E9\u05D9\u05EA\nbeginning; first"},
      {"H0001", &noW, "Strong's H0001 \u2014 Hebrew\nfather"},
      {"G9999", nullptr, "Strong's G9999 \u2014 Greek"},
      {"X12", nullptr, "Strong's X12 \u2014 Hebrew"},
  };
  for (const auto& c : cases) EXPECT_EQ(strongsCardText(c.code, c.entry), c.text) << c.code;
}

TEST(StrongsSelection, FirstChoiceAndTapsCycleThroughAWordsCodes) {
  // Each segment is a start, an end and the positions of its codes. Units 3 to 8 carry two codes,
  // the case that makes tapping cycle.
  const std::vector<TaggedSegment> segments{{0, 3, {}}, {3, 8, {5, 7}}, {8, 9, {}}, {9, 12, {2}}};
  // A wanted code is kept if some segment carries it, even as a second code like 7. Otherwise the
  // choice falls to the first code of the first tagged segment, here 5.
  EXPECT_EQ(strongsFirstSelection(segments, 2), 2);
  EXPECT_EQ(strongsFirstSelection(segments, 7), 7);
  EXPECT_EQ(strongsFirstSelection(segments, 40), 5) << "a code the verse lacks";
  EXPECT_EQ(strongsFirstSelection(segments, std::nullopt), 5);
  EXPECT_EQ(strongsFirstSelection({{0, 3, {}}}, 1), std::nullopt);
  EXPECT_EQ(strongsFirstSelection({}, std::nullopt), std::nullopt);

  // A tap moves to the code after the current one in the tapped word's list. If the current code
  // is not in that list, as with 2 here, it begins with the first.
  std::optional<int> sel = 2;  // another word's code
  const std::vector<int> two{5, 7};
  sel = strongsNextSelection(two, sel);
  EXPECT_EQ(sel, 5);
  sel = strongsNextSelection(two, sel);
  EXPECT_EQ(sel, 7);
  sel = strongsNextSelection(two, sel);
  EXPECT_EQ(sel, 5) << "wraps around";
  // A word without codes leaves the selection as it was and does not clear it.
  EXPECT_EQ(strongsNextSelection({}, 7), 7);
  EXPECT_EQ(strongsNextSelection(two, std::nullopt), 5);
}

TEST(StrongsVerse, SelectedWordBoldInPrimaryOthersOverTheRuleColour) {
  const Theme theme = buildTheme(Brightness::dark);
  // The handler is held by shared pointer, so the check on onTap below compares identity: the run
  // must carry this very handler.
  const TapHandler tap = std::make_shared<const std::function<void()>>([] {});
  // taps runs parallel to segments, one slot each, with null for the untagged one. The selected
  // code 2 is the second of the middle word's codes, so a word is highlighted whichever of its
  // codes is chosen.
  StrongsVerseInputs in{.text = u"For God so",
                        .segments = {{0, 4, {}}, {4, 7, {1, 2}}, {7, 10, {3}}},
                        .selected = 2,
                        .families = {"PTSerif", "Lato"},
                        .taps = {nullptr, tap, tap}};
  const RichText t = strongsVerseText(in, theme);
  ASSERT_EQ(t.runs.size(), 3u);
  EXPECT_EQ(t.text(), u"For God so");
  // Text without codes gets no underline, hand cursor or handler, so nothing suggests it can be
  // tapped.
  EXPECT_FALSE(t.runs[0].style.underline);
  EXPECT_EQ(t.runs[0].cursor, RichCursor::inherit);
  EXPECT_FALSE(t.runs[0].onTap);
  EXPECT_EQ(t.runs[1].style.weight, 700);
  EXPECT_EQ(t.runs[1].style.color, Rgba{theme.colors.primary});
  EXPECT_EQ(t.runs[1].style.underline->color, Rgba{theme.colors.primary});
  EXPECT_EQ(t.runs[1].style.underline->style, LineStyle::dotted);
  EXPECT_EQ(t.runs[1].cursor, RichCursor::hand);
  EXPECT_EQ(t.runs[1].onTap, tap);
  // A tagged word that is not selected keeps normal weight and text colour; only its underline
  // marks it as tappable.
  EXPECT_EQ(t.runs[2].style.weight, 400);
  EXPECT_EQ(t.runs[2].style.color, Rgba{theme.colors.onSurface});
  EXPECT_EQ(t.runs[2].style.underline->color, Rgba{rgb(0x5881B1)});
  EXPECT_EQ(t.runs[0].style.families, (std::vector<std::string>{"PTSerif", "Lato"}));
}

// ---- passage preview ----

RefMatch ref(const BibleBook& book, int chapter, std::optional<int> verse, std::optional<int> end = std::nullopt) {
  // An absent verse stands for a reference to a whole chapter, which passageRange opens at verse
  // 1.
  RefMatch m{.book = book, .chapter = chapter, .verse = verse, .endVerse = end, .chapterClamped = false};
  return m;
}

TEST(PassageRangeTest, ClampsToTheKnownCountAndLeavesItWhenUnknown) {
  const BibleBook john(43, "N", u"John", u"Johane", u"uJohane", 21);
  // With 36 verses known, 30 to 99 ends at 36 and a lone 40 becomes 36 to 36; verse 0 or none
  // becomes 1. A count of 0 means unknown, so 40 to 45 is left alone. The title comes from the
  // clamped range and shows one number when both ends agree.
  const struct {
    std::optional<int> verse, end;
    int count;
    PassageRange range;
    const char* title;
  } cases[] = {
      {16, std::nullopt, 36, {16, 16}, "John 3:16"},
      {1, 4, 36, {1, 4}, "John 3:1-4"},
      {30, 99, 36, {30, 36}, "John 3:30-36"},
      {40, std::nullopt, 36, {36, 36}, "John 3:36"},
      {std::nullopt, std::nullopt, 36, {1, 1}, "John 3:1"},
      {0, std::nullopt, 36, {1, 1}, "John 3:1"},
      {40, 45, 0, {40, 45}, "John 3:40-45"},  // still loading, nothing known of the chapter
  };
  for (const auto& c : cases) {
    const RefMatch m = ref(john, 3, c.verse, c.end);
    const PassageRange r = passageRange(m, c.count);
    EXPECT_EQ(r, c.range) << c.title;
    EXPECT_EQ(text::u8(passageTitle(m, BookNameLanguage::english, r)), c.title);
  }
  const RefMatch m = ref(john, 3, 16);
  // The language code picks which of the book's names goes in the title; the numbers stay the
  // same.
  EXPECT_EQ(passageTitle(m, passageNameLanguage("sn"), {16, 16}), u"Johane 3:16");
  EXPECT_EQ(passageTitle(m, passageNameLanguage("nd"), {16, 16}), u"uJohane 3:16");
  EXPECT_EQ(passageNameLanguage("en"), BookNameLanguage::english);
}

TEST(PassageBody, NumbersRaisedAndMissingVersesReadOmitted) {
  const Theme theme = buildTheme(Brightness::light);
  // Two verses are given for a range of three: verse 2 is blank and verse 3 lies past the end of
  // the list. Both must read as omitted, so the range and not the list decides how many verses
  // appear.
  const std::vector<std::u16string> verses{u"In the beginning.", u""};
  const RichText t = passageBodyText(verses, {1, 3}, {"Lato"}, u"[ omitted ]", theme);
  EXPECT_EQ(t.text(), u"1 In the beginning.  2 [ omitted ]  3 [ omitted ]");
  // A number and a text for each of three verses make six runs, and the two gaps between verses
  // make eight. Run 4 is therefore the text of verse 2, the placeholder checked below.
  ASSERT_EQ(t.runs.size(), 8u);
  EXPECT_TRUE(t.runs[0].style.superscript);
  EXPECT_EQ(t.runs[0].style.weight, 700);
  EXPECT_EQ(t.runs[0].style.color, Rgba{theme.colors.primary});
  EXPECT_LT(t.runs[0].style.size, t.runs[1].style.size);
  EXPECT_FALSE(t.runs[1].style.italic);
  // Slant and a quieter colour keep the placeholder from being read as the verse's own words.
  EXPECT_TRUE(t.runs[4].style.italic);
  EXPECT_EQ(t.runs[4].style.color, Rgba{theme.colors.onSurfaceVariant});
  EXPECT_EQ(t.runs[1].style.families, (std::vector<std::string>{"Lato"}));
}

}  // namespace
}  // namespace cv
