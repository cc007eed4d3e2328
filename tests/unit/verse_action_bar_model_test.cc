// The verse action bar: its inputs from a selection, and the colour, style, remove, bookmark
// and study rules, on an AppState over a temporary store.
#include "widgets/verse_action_bar_model.h"

#include <gtest/gtest.h>

#include "data/item_keys.h"
#include "support/app_state_harness.h"

namespace cv {
namespace {

// Drives the bar's rules in the order a caller needs: build a selection, derive its inputs with
// verseBarInputs, pass the style found there to an action, then read the result back from the
// AppState. The helpers all work on one chapter, bibleKey(43, 3), so a mark made by one is seen by
// the others. Selections count verses from 1, while AppState counts them from 0.
class VerseActionBarTest : public test::AppStateHarness {
 protected:
  // The last style matters only when the first selected verse has no highlight. The default
  // version, kjv, is the one for which the inputs report strongs.
  VerseBarSelection sel(std::vector<int> verses, HighlightStyle last = HighlightStyle::fill,
                        std::string version = "kjv") {
    VerseBarSelection s;
    s.itemKey = bibleKey(43, 3);
    s.bookName = u"John";
    s.chapter = 3;
    s.verses = std::move(verses);
    s.versionKey = std::move(version);
    s.lastStyle = last;
    return s;
  }
  // Returns a copy, so a result stays usable after later changes to the AppState. No highlight
  // becomes nullopt, which compares unequal to any Highlight.
  std::optional<Highlight> at(AppState& app, int verse) {
    const Highlight* h = app.highlightAt(bibleKey(43, 3), verse - 1);
    return h ? std::optional<Highlight>(*h) : std::nullopt;
  }
  // Writes straight to the AppState, past the bar's own rules, to set up a starting point. Verse
  // 16 goes in as index 15.
  void mark(AppState& app, int verse, const std::string& color, HighlightStyle style) {
    app.setHighlightRange(bibleKey(43, 3), {verse - 1}, color, style);
  }
};

TEST_F(VerseActionBarTest, InputsFollowTheSelection) {
  AppState& app = start();
  VerseBarInputs one = verseBarInputs(sel({16}), app);
  EXPECT_EQ(one.reference, u"John 3:16");
  EXPECT_TRUE(one.showHint);
  EXPECT_TRUE(one.strongs);
  EXPECT_FALSE(one.anyHighlighted);
  EXPECT_TRUE(one.activeColors.empty());
  EXPECT_FALSE(one.bookmarkActive());

  mark(app, 16, "blue", HighlightStyle::strike);
  mark(app, 17, "blue", HighlightStyle::fill);
  // Index 15 is verse 16, so one verse of 16 to 18 is bookmarked: some, but not all.
  app.setVerseBookmarks(bibleKey(43, 3), {15}, true);
  VerseBarInputs two = verseBarInputs(sel({16, 17, 18}, HighlightStyle::underline, "web"), app);
  EXPECT_EQ(two.reference, u"John 3:16-18");
  EXPECT_FALSE(two.showHint);
  EXPECT_FALSE(two.strongs) << "Strong's is for the King James text only";
  EXPECT_EQ(two.style, HighlightStyle::strike) << "the first selected verse's style wins";
  EXPECT_TRUE(two.anyHighlighted);
  EXPECT_TRUE(two.activeColors.empty()) << "verse 18 is not blue";
  EXPECT_TRUE(two.someBookmarked);
  EXPECT_FALSE(two.allBookmarked);
  EXPECT_EQ(verseBarInputs(sel({16, 17}), app).activeColors, (std::set<std::string>{"blue"}));
  // The order of the selection decides, not the order of the verses. Verse 18 is first and plain,
  // so the style is the default fill, although verse 16 is struck through.
  EXPECT_EQ(verseBarInputs(sel({18, 16}), app).style, HighlightStyle::fill) << "unhighlighted first: last style";
  // 0 lies before the first verse and 40 after the last one, so both are dropped. The rest come
  // back sorted, and the limit 36 itself is kept.
  EXPECT_EQ(restrictedSelection({0, 3, 1, 40, 36}, 36), (std::vector<int>{1, 3, 36}));
}

TEST_F(VerseActionBarTest, BlueKeepsEachHighlightsStyleAndStylesThePlainOnesWithTheBarStyle) {
  AppState& app = start();
  // An unhighlighted verse, then a yellow underline: a blue fill and a blue underline.
  mark(app, 2, "yellow", HighlightStyle::underline);
  VerseBarSelection a = sel({1, 2});
  // The style is worked out before anything changes. Verse 1 is plain, so it is the last style,
  // fill; verse 2 already has a highlight and changes only its colour.
  applyVerseBarColor(app, a, "blue", verseBarInputs(a, app).style);
  EXPECT_EQ(at(app, 1), (Highlight{"blue", HighlightStyle::fill}));
  EXPECT_EQ(at(app, 2), (Highlight{"blue", HighlightStyle::underline}));
  EXPECT_EQ(verseBarInputs(a, app).activeColors, (std::set<std::string>{"blue"}));

  // A yellow underline, then an unhighlighted verse: both blue underlines.
  mark(app, 5, "yellow", HighlightStyle::underline);
  VerseBarSelection b = sel({5, 6});
  // Here the highlighted verse 5 comes first, so its underline becomes the bar's style and verse 6
  // takes it over in place of fill.
  applyVerseBarColor(app, b, "blue", verseBarInputs(b, app).style);
  EXPECT_EQ(at(app, 5), (Highlight{"blue", HighlightStyle::underline}));
  EXPECT_EQ(at(app, 6), (Highlight{"blue", HighlightStyle::underline}));
}

TEST_F(VerseActionBarTest, StyleCyclesAndColoursThePlainVersesLikeTheFirstHighlight) {
  AppState& app = start();
  EXPECT_EQ(nextHighlightStyle(HighlightStyle::fill), HighlightStyle::underline);
  EXPECT_EQ(nextHighlightStyle(HighlightStyle::underline), HighlightStyle::strike);
  EXPECT_EQ(nextHighlightStyle(HighlightStyle::strike), HighlightStyle::fill);

  mark(app, 3, "green", HighlightStyle::underline);
  mark(app, 4, "red", HighlightStyle::fill);
  VerseBarSelection s = sel({3, 4, 5});
  // Verse 3 sets the current style, underline, and the step after it is strike. Verses 3 and 4
  // keep their own colours. Verse 5 has none and takes green from verse 3, the first highlight,
  // not red from its neighbour.
  EXPECT_EQ(applyVerseBarStyle(app, s, verseBarInputs(s, app).style), HighlightStyle::strike);
  EXPECT_EQ(at(app, 3), (Highlight{"green", HighlightStyle::strike}));
  EXPECT_EQ(at(app, 4), (Highlight{"red", HighlightStyle::strike}));
  EXPECT_EQ(at(app, 5), (Highlight{"green", HighlightStyle::strike}));

  // No highlight at all: yellow in the style after the initial fill.
  VerseBarSelection plain = sel({10, 11});
  EXPECT_EQ(applyVerseBarStyle(app, plain, verseBarInputs(plain, app).style), HighlightStyle::underline);
  EXPECT_EQ(at(app, 10), (Highlight{"yellow", HighlightStyle::underline}));
  EXPECT_EQ(at(app, 11), (Highlight{"yellow", HighlightStyle::underline}));
}

TEST_F(VerseActionBarTest, RemoveNeedsAHighlightAndBookmarksGoMixedToAllToNone) {
  AppState& app = start();
  // Taken after start(), so that changes made while starting up do not count.
  const int before = _notified;
  removeVerseBarHighlights(app, sel({7, 8}));
  EXPECT_EQ(_notified, before) << "nothing highlighted: remove does nothing";
  mark(app, 8, "orange", HighlightStyle::fill);
  EXPECT_TRUE(verseBarInputs(sel({7, 8}), app).anyHighlighted);
  removeVerseBarHighlights(app, sel({7, 8}));
  EXPECT_FALSE(at(app, 8));

  // Index 8 is verse 9, the middle of the selection below. The first toggle therefore meets a
  // mixed state and has to add verses 8 and 10, not clear verse 9; only the second one, with all
  // three set, clears them.
  app.setVerseBookmarks(bibleKey(43, 3), {8}, true);
  VerseBarSelection s = sel({8, 9, 10});
  toggleVerseBarBookmarks(app, s);
  EXPECT_TRUE(verseBarInputs(s, app).allBookmarked);
  toggleVerseBarBookmarks(app, s);
  const VerseBarInputs none = verseBarInputs(s, app);
  EXPECT_FALSE(none.allBookmarked || none.someBookmarked);
}

TEST(VerseBarStudyRange, LowersTheEndsToTheChapters) {
  struct Case {
    std::vector<int> verses;
    // Two verse counts: primary limits the start of the range and list limits its end. With 31 and
    // 40, verses 35 and 38 become 31 to 38.
    int primary, list;
    VerseStudyRange want;
  };
  const Case cases[] = {
      {{3, 5}, 36, 36, {3, 5}},
      {{30, 40}, 31, 40, {30, 40}},   // a longer second version keeps the end
      {{35, 38}, 31, 40, {31, 38}},   // a start past the primary chapter is lowered
      {{35, 38}, 0, 40, {1, 38}},     // an empty primary chapter counts as one verse
      {{9, 2}, 36, 36, {2, 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verseBarStudyRange(c.verses, c.primary, c.list), c.want)
        << c.verses.front() << " " << c.primary << " " << c.list;
  }
}

}  // namespace
}  // namespace cv
