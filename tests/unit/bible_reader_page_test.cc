// The reader's page values on the fixture content: chapter navigation across books and at the
// ends of the Bible, the chip row and its commentary label, narrow widths, the version rules,
// and the per-chapter upkeep of study spans.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/repository.h"
#include "data/study_data.h"
#include "screens/bible/bible_reader_page_model.h"
#include "support/app_state_harness.h"

namespace cv {
namespace {

class ReaderPageTest : public test::AppStateHarness {
 protected:
  void loadStudy(AppState& app) {
    app.ensureStudyData();
    ASSERT_TRUE(test::pumpUntil([&] { return app.repo().studyData().loaded(); }));
  }
};

TEST_F(ReaderPageTest, NextAndPreviousCrossBooksAndStopAtTheEnds) {
  AppState& app = start();
  const ContentRepository& repo = app.repo();
  struct Case {
    int book, chapter;
    std::optional<ChapterRef> prev, next;
  };
  const Case cases[] = {
      {1, 1, std::nullopt, ChapterRef{1, 2}},          // the first chapter of the Bible
      {1, 50, ChapterRef{1, 49}, ChapterRef{2, 1}},    // the last chapter of a book
      {2, 1, ChapterRef{1, 50}, ChapterRef{2, 2}},     // chapter 1: back to the book before
      {39, 4, ChapterRef{39, 3}, ChapterRef{40, 1}},   // Malachi 4 -> Matthew 1
      {40, 1, ChapterRef{39, 4}, ChapterRef{40, 2}},
      {66, 22, ChapterRef{66, 21}, std::nullopt},      // the last chapter of the Bible
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.book) + ":" + std::to_string(c.chapter));
    EXPECT_EQ(readerPrev(repo, c.book, c.chapter), c.prev);
    EXPECT_EQ(readerNext(repo, c.book, c.chapter), c.next);
    const ReaderPage page = readerPage(app, c.book, c.chapter);
    EXPECT_EQ(page.prev, c.prev);
    EXPECT_EQ(page.next, c.next);
  }
}

TEST_F(ReaderPageTest, VersionRulesAndNarrowWidths) {
  for (const auto& [key, italics] : std::vector<std::pair<std::optional<std::string>, bool>>{
           {std::nullopt, true}, {"kjv", true}, {"web", false}, {"KJV", false}, {"", false}}) {
    EXPECT_EQ(italicsAvailableFor(key), italics) << key.value_or("none");
    EXPECT_EQ(strongsMarkingFor(true, key), italics) << key.value_or("none");
    EXPECT_FALSE(strongsMarkingFor(false, key));
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [width, narrow] :
       std::vector<std::pair<double, bool>>{{599, true}, {599.5, true}, {600, false}, {0, true}, {nan, false}, {inf, false}}) {
    EXPECT_EQ(readerNarrow(width), narrow) << width;
  }
}

TEST_F(ReaderPageTest, KjvChapterPage) {
  AppState& app = start();
  const ReaderPage p = readerPage(app, 43, 3);
  EXPECT_EQ(p.versionKey, "kjv");
  EXPECT_EQ(p.title, "John 3");
  EXPECT_EQ(p.itemKey, "bible:43:3");
  EXPECT_EQ(p.verseCount(), 17);
  EXPECT_EQ(p.rowCount, 17);
  EXPECT_EQ(p.chapterLabel, "3 / 21");
  ASSERT_TRUE(p.bible);
  EXPECT_EQ(p.verses.get(), &p.bible->chapter(43, 3));  // shares the Bible's verses, no copy
  EXPECT_FALSE(p.red.empty());  // red letters are on by default
  // Two versions and the KJV: the version chip and the Strong's chip, no commentary here.
  EXPECT_TRUE(p.showChipRow);
  EXPECT_TRUE(p.showVersionChip);
  EXPECT_TRUE(p.showStrongsChip);
  EXPECT_FALSE(p.strongsChipSelected);
  EXPECT_FALSE(p.strongsMarking);
  EXPECT_FALSE(p.commentaryLabel);

  app.setRedLetter(false);
  app.setStrongsMarking(true);
  const ReaderPage marked = readerPage(app, 43, 3);
  EXPECT_TRUE(marked.red.empty());
  EXPECT_TRUE(marked.strongsMarking);
  EXPECT_TRUE(marked.strongsChipSelected);

  // A chapter the version lacks: no verses, the page still stands.
  const ReaderPage absent = readerPage(app, 43, 4);
  EXPECT_EQ(absent.verseCount(), 0);
  EXPECT_EQ(absent.title, "John 4");
  ASSERT_TRUE(absent.verses);
}

TEST_F(ReaderPageTest, OtherVersionMarksNoStrongsAndHasNoItalics) {
  AppState& app = start();
  app.setBibleLang("web");
  ASSERT_TRUE(test::pumpUntil([&] { return app.repo().bibleIfLoaded("web") != nullptr; }));
  app.setStrongsMarking(true);
  const ReaderPage p = readerPage(app, 43, 3);
  EXPECT_EQ(p.versionKey, "web");
  EXPECT_FALSE(p.kjv);
  EXPECT_FALSE(p.strongsMarking);
  EXPECT_FALSE(p.showStrongsChip);
  EXPECT_TRUE(p.strongsChipSelected);  // the setting itself stays on
  EXPECT_TRUE(p.italics.empty());
  EXPECT_TRUE(p.showChipRow);  // two versions
}

TEST_F(ReaderPageTest, OneOtherVersionWithoutCommentaryHasNoChipRow) {
  _assets.remove("assets/data/bible_kjv.json");
  AppState& app = start();
  ASSERT_TRUE(test::pumpUntil([&] { return app.repo().bibleIfLoaded("web") != nullptr; }));
  loadStudy(app);
  const ReaderPage p = readerPage(app, 43, 3);
  EXPECT_EQ(p.versionKey, "web");
  EXPECT_EQ(p.versionCount, 1);
  EXPECT_FALSE(p.showVersionChip);
  EXPECT_FALSE(p.showChipRow);
}

TEST_F(ReaderPageTest, CommentaryLabelCountsTheChapterAndTheWholeBook) {
  _assets.put("assets/data/pelk_commentary.json", R"({
    "43": {
      "0": [{"t": "On John", "x": "a"}, {"t": "Also on John", "x": "b"}],
      "3": [{"v": "3", "t": "x", "x": "c"}, {"v": "5-6", "t": "y", "x": "d"}, {"t": "z", "x": "e"}]
    },
    "1": {"0": [{"t": "On Genesis", "x": "f"}]}
  })");
  AppState& app = start();
  loadStudy(app);
  EXPECT_EQ(readerPage(app, 43, 3).commentaryLabel, "PELK · 5");
  // Whole-book entries alone give the chip too.
  EXPECT_EQ(readerPage(app, 43, 4).commentaryLabel, "PELK · 2");
  EXPECT_EQ(readerPage(app, 1, 1).commentaryLabel, "PELK · 1");
  EXPECT_FALSE(readerPage(app, 19, 23).commentaryLabel);
}

TEST_F(ReaderPageTest, MissingVersionFallsBackToKjvNames) {
  _assets.remove("assets/data/bible_kjv.json");
  _assets.remove("assets/data/bible_web.json");
  AppState& app = start();
  const ReaderPage p = readerPage(app, 1, 1);
  EXPECT_FALSE(p.hasVersion);
  EXPECT_EQ(p.versionKey, "kjv");
  EXPECT_EQ(p.language, "en");
  EXPECT_EQ(p.versionName, "Holy Bible");
  EXPECT_EQ(p.abbreviation, "");
  EXPECT_FALSE(p.bible);
  EXPECT_EQ(p.verseCount(), 0);
  EXPECT_EQ(p.title, "Genesis 1");
}

TEST_F(ReaderPageTest, SplitViewShowsOnceTheSecondBibleIsInMemory) {
  AppState& app = start();
  ASSERT_FALSE(app.repo().bibleIfLoaded("web"));
  const ReaderPage off = readerPage(app, 1, 1);
  EXPECT_TRUE(off.showSplitToggle);  // two versions
  EXPECT_FALSE(off.splitActive());
  EXPECT_FALSE(off.secondToLoad);
  ASSERT_TRUE(off.secondVerses);
  EXPECT_EQ(off.secondCount(), 0);

  app.setBibleSplitLang("web");
  ASSERT_FALSE(app.repo().bibleIfLoaded("web")) << "loads on a worker";
  // Still loading: no split view in this build, and the key to load.
  const ReaderPage loading = readerPage(app, 1, 1);
  EXPECT_FALSE(loading.splitActive());
  EXPECT_EQ(loading.secondToLoad, "web");
  EXPECT_EQ(loading.rowCount, 5);
  // A key whose load ended empty is not asked for again.
  EXPECT_FALSE(readerPage(app, 1, 1, {"web"}).secondToLoad);
  ASSERT_TRUE(test::pumpUntil([&] { return app.repo().bibleIfLoaded("web") != nullptr; }));
  const auto web = app.repo().versionFor("web");
  ASSERT_TRUE(web);

  // Genesis 1: five verses in the King James text, three in the second version.
  const ReaderPage gen = readerPage(app, 1, 1);
  EXPECT_TRUE(gen.splitActive());
  EXPECT_FALSE(gen.secondToLoad);
  EXPECT_EQ(gen.secondKey, "web");
  EXPECT_EQ(gen.secondAbbreviation, web->abbreviation());
  EXPECT_EQ(gen.secondChipLabel, web->abbreviation() + " · " + web->name());
  EXPECT_EQ(gen.secondBookName, "Genesis");
  EXPECT_EQ(gen.verseCount(), 5);
  EXPECT_EQ(gen.secondCount(), 3);
  EXPECT_EQ(gen.rowCount, 5);
  EXPECT_TRUE(gen.secondItalics.empty());  // italics are the King James text's alone

  // John 3 in both; red letters follow the setting for the second version too.
  const ReaderPage john = readerPage(app, 43, 3);
  EXPECT_EQ(john.secondCount(), 17);
  EXPECT_FALSE(john.secondRed.empty());
  app.setRedLetter(false);
  EXPECT_TRUE(readerPage(app, 43, 3).secondRed.empty());

  // A chapter the second version lacks: split view stays, with no second verses.
  const ReaderPage jude = readerPage(app, 65, 1);
  EXPECT_TRUE(jude.splitActive());
  EXPECT_EQ(jude.secondCount(), 0);
  EXPECT_EQ(jude.rowCount, 2);

  // Split view off keeps the second version stored, and the toggle.
  app.setBibleSplit(false);
  const ReaderPage stored = readerPage(app, 1, 1);
  EXPECT_FALSE(stored.splitActive());
  EXPECT_EQ(stored.secondCount(), 0);
  EXPECT_TRUE(stored.showSplitToggle);
  EXPECT_EQ(app.bibleSplitLang(), "web");
}

TEST_F(ReaderPageTest, ALongerSecondChapterAddsRowsAndTheKingJamesItalics) {
  AppState& app = start();
  app.setBibleLang("web");
  app.setBibleSplitLang("kjv");
  ASSERT_TRUE(test::pumpUntil([&] {
    return app.repo().bibleIfLoaded("web") != nullptr && app.repo().bibleIfLoaded("kjv") != nullptr;
  }));
  const ReaderPage p = readerPage(app, 1, 1);
  EXPECT_EQ(p.verseCount(), 3);
  EXPECT_EQ(p.secondCount(), 5);
  EXPECT_EQ(p.rowCount, 5);
  EXPECT_FALSE(p.secondItalics.empty());
  EXPECT_TRUE(p.italics.empty());
  // Psalm 23 only in the second version: every row's primary part is omitted.
  EXPECT_EQ(readerPage(app, 19, 23).verseCount(), 0);
  EXPECT_EQ(readerPage(app, 19, 23).rowCount, 6);
}

TEST(SplitToggle, OffOpensThePickerOnlyWithoutASecondVersion) {
  EXPECT_EQ(splitToggleAction(true, true), SplitToggle::turnOff);
  // On with its version gone (the setting outlived it): the press turns the setting off.
  EXPECT_EQ(splitToggleAction(true, false), SplitToggle::turnOff);
  EXPECT_EQ(splitToggleAction(false, false), SplitToggle::pickSecond);
  EXPECT_EQ(splitToggleAction(false, true), SplitToggle::turnOn);
}

// An index that counts the verses it was asked about.
struct CountingIndex {
  mutable int calls = 0;
  std::map<int, std::vector<TaggedRange>> byVerse;
  std::vector<TaggedRange> spansFor(int, int, int verse) const {
    ++calls;
    auto it = byVerse.find(verse);
    return it == byVerse.end() ? std::vector<TaggedRange>{} : it->second;
  }
};

TEST(ChapterSpans, AsksOnceBuildsOncePerChapterAndIndexAndKeepsTheIndex) {
  ChapterSpans<CountingIndex> spans;
  const std::shared_ptr<const CountingIndex> none;

  // Not wanted: nothing asked, nothing built.
  EXPECT_FALSE(spans.sync(false, 43, 3, 17, none));
  EXPECT_FALSE(spans.requested());

  // Wanted before the index is loaded: asked once, however many builds follow.
  EXPECT_TRUE(spans.sync(true, 43, 3, 17, none));
  EXPECT_FALSE(spans.sync(true, 43, 3, 17, none));
  EXPECT_TRUE(spans.spans().empty());

  auto index = std::make_shared<CountingIndex>();
  index->byVerse[2] = {{0, 3, 7}};
  index->byVerse[16] = {{4, 8, 9}, {10, 12, 1}};
  spans.setIndex(index);
  EXPECT_FALSE(spans.sync(true, 43, 3, 17, none));
  EXPECT_EQ(index->calls, 17);
  ASSERT_EQ(spans.spans().size(), 2u);  // verses without spans are left out
  EXPECT_EQ(*spans.spans().at(16), (StrongsSpans{{4, 8, 9}, {10, 12, 1}}));
  const auto* kept = spans.spans().at(2).get();

  // Later builds of the same chapter reuse the same lists.
  EXPECT_FALSE(spans.sync(true, 43, 3, 17, index));
  EXPECT_EQ(index->calls, 17);
  EXPECT_EQ(spans.spans().at(2).get(), kept);

  // Another chapter rebuilds.
  EXPECT_FALSE(spans.sync(true, 43, 4, 5, index));
  EXPECT_EQ(index->calls, 22);
  ASSERT_EQ(spans.spans().size(), 1u);  // only verses up to the chapter's count are asked
  EXPECT_NE(spans.spans().at(2).get(), kept);

  // Not wanted drops the spans but keeps the index; wanted again rebuilds without asking.
  EXPECT_FALSE(spans.sync(false, 43, 3, 17, index));
  EXPECT_TRUE(spans.spans().empty());
  EXPECT_EQ(spans.index(), index);
  EXPECT_FALSE(spans.sync(true, 43, 3, 17, none));
  EXPECT_EQ(index->calls, 39);
  EXPECT_EQ(spans.spans().size(), 2u);

  // The holder's index stays in use while the repository has dropped its own.
  index.reset();
  EXPECT_FALSE(spans.sync(true, 43, 3, 17, none));
  EXPECT_EQ(spans.spans().size(), 2u);
}

TEST(ChapterSpans, TakesTheRepositorysFinishedIndexWithoutAsking) {
  ChapterSpans<CountingIndex> spans;
  auto index = std::make_shared<CountingIndex>();
  index->byVerse[1] = {{0, 2, 3}};
  EXPECT_FALSE(spans.sync(true, 1, 1, 3, index));
  EXPECT_FALSE(spans.requested());
  EXPECT_EQ(spans.spans().size(), 1u);
  // A new index object (reloaded after eviction) is taken only when the holder has none.
  auto other = std::make_shared<CountingIndex>();
  EXPECT_FALSE(spans.sync(true, 1, 1, 3, other));
  EXPECT_EQ(other->calls, 0);
}

}  // namespace
}  // namespace cv
