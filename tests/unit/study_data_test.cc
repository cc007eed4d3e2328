// Commentary store: parsing, the queries, the generation-guarded load and memory pressure.
#include "data/study_data.h"

#include <gtest/gtest.h>


#include "platform/asset_bundle.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "support/fixtures.h"
#include "support/pump_until.h"
#include "support/fake_memory_pressure.h"
#include "support/memory_asset_bundle.h"

namespace cv {
namespace {

using text::u16;

// Reduces comments to their titles in the order given, so one comparison checks which comments
// came back, how many and in what sequence.
std::vector<std::string> titles(const std::vector<PelkComment>& comments) {
  std::vector<std::string> out;
  for (const auto& c : comments) out.push_back(text::toU8(c.title()));
  return out;
}

// Gives each test its own store, already loaded from both fixture files, so a test that empties it
// cannot disturb another.
class StudyParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle.put(std::string(kCommentaryAsset), test::readFixture("study/pelk_commentary.json"));
    bundle.put(std::string(kCommentarySourcesAsset), test::readFixture("study/pelk_commentary_sources.json"));
    // The assets must be in the bundle before this call, since loading reads them. It returns a
    // future, so the test waits for it; a fatal failure here keeps the test body from running.
    ASSERT_TRUE(test::waitFor(study.ensureLoaded()));
    ASSERT_TRUE(study.loaded());
  }
  WorkerPool pool{2};
  MemoryAssetBundle bundle;
  FakeMemoryPressure memory;
  // Declared last because it is built from the three members above; members are destroyed in
  // reverse order, so it also goes before them.
  StudyData study{bundle, memory, pool};
};

TEST_F(StudyParseTest, OneMalformedCommentCostsOnlyItself) {
  // The comment whose title is a number is skipped; the rest of the file stays.
  EXPECT_EQ(titles(study.verseScopedComments(1, 2)), (std::vector<std::string>{"Three to five", "Nine"}));
  EXPECT_EQ(titles(study.chapterComments(1, 2)), (std::vector<std::string>{"Chapter note"}));
  // Two verse-scoped comments and one chapter note. Whole-book comments are left out here and
  // added only by chapterSheetCount.
  EXPECT_EQ(study.commentaryCount(1, 2), 3);
  EXPECT_EQ(study.chapterSheetCount(1, 2), 5);  // plus the two whole-book comments
}

TEST_F(StudyParseTest, CommentsForRange) {
  struct Case {
    int a, b;
    std::vector<std::string> titles;
  };
  // A comment matches when its range shares a verse with the one asked for, ends included. The
  // reversed pair 6, 4 is read as 4 to 6 and so meets 3 to 5, while 6 to 8 falls in the gap before
  // 9. Chapter notes do not appear.
  const std::vector<Case> cases = {
      {6, 4, {"Three to five"}}, {5, 9, {"Three to five", "Nine"}}, {6, 8, {}}, {3, 3, {"Three to five"}}, {10, 20, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(titles(study.commentsForRange(1, 2, c.a, c.b)), c.titles) << c.a << "-" << c.b;
  }
}

TEST_F(StudyParseTest, CommentedVerses) {
  // The comment on 3 to 5 marks each of its verses, not just the first.
  EXPECT_EQ(study.commentedVerses(1, 2), (std::set<int>{3, 4, 5, 9}));
  EXPECT_TRUE(study.commentedVerses(1, 0).empty());  // whole-book comments mark no verse
  // A range far past any chapter is capped, not expanded to two thousand million verses, and
  // the comment still concerns every verse of its range.
  EXPECT_EQ(study.commentedVerses(1, 5).size(), static_cast<std::size_t>(kMaxCommentedVerse));
  EXPECT_EQ(titles(study.commentsForRange(1, 5, 1000, 1000)), (std::vector<std::string>{"Huge"}));
}

TEST_F(StudyParseTest, WholeBookCommentsCountForEveryChapter) {
  // Chapter 7 has no comments of its own; the whole-book comment alone makes this true. The
  // chapter count stays 0 and the sheet count is 0 + 1.
  EXPECT_TRUE(study.hasCommentary(2, 7));
  EXPECT_EQ(study.commentaryCount(2, 7), 0);
  EXPECT_EQ(study.chapterSheetCount(2, 7), 1);
  EXPECT_TRUE(study.commentedVerses(2, 7).empty());
  EXPECT_EQ(study.bookComments(1).size(), 2u);
  EXPECT_FALSE(study.hasCommentary(3, 1));  // "3" is no object
  EXPECT_EQ(study.commentaryCount(1, 3), 0);  // not an array
  EXPECT_EQ(study.commentaryCount(1, 4), 0);  // empty array: chapter absent
  // Looks in the parsed map itself, because a count of 0 cannot tell a missing chapter from one
  // stored with an empty list.
  EXPECT_FALSE(study.parts().comments.at(1).contains(4));
}

TEST_F(StudyParseTest, SourceTitles) {
  EXPECT_EQ(study.sourceTitleFor("PP"), u16("Patriarchs and Prophets"));
  EXPECT_EQ(study.sourceTitleFor("ED"), u16("Education"));  // the later object wins
  // A code without a known title is returned as its own title, so callers get text to show whether
  // or not the sources are loaded.
  EXPECT_EQ(study.sourceTitleFor("UNKNOWN"), u16("UNKNOWN"));
  EXPECT_EQ(study.sourceTitleFor("Q"), u16("Q"));  // no title
  // Only PP and ED are stored; Q, having no title, gets no entry and falls back like an unknown
  // code.
  EXPECT_EQ(study.parts().sources.size(), 2u);
}

TEST_F(StudyParseTest, ReadsEvictTheirAssetsAndMemoryPressureEmptiesTheStore) {
  // Loading evicts each asset from the bundle once read, so the raw text is not kept beside the
  // parsed comments.
  const auto evicted = bundle.evicted();
  EXPECT_NE(std::find(evicted.begin(), evicted.end(), kCommentaryAsset), evicted.end());
  EXPECT_NE(std::find(evicted.begin(), evicted.end(), kCommentarySourcesAsset), evicted.end());
  EXPECT_TRUE(study.observing());
  // Pressure drops comments and source titles alike, leaving queries to answer as if nothing had
  // been loaded. The next ensureLoaded reads the file again, hence the load count of 2.
  memory.fire();
  EXPECT_FALSE(study.loaded());
  EXPECT_FALSE(study.hasCommentary(1, 2));
  EXPECT_EQ(study.sourceTitleFor("PP"), u16("PP"));
  ASSERT_TRUE(test::waitFor(study.ensureLoaded()));
  EXPECT_TRUE(study.hasCommentary(1, 2));
  EXPECT_EQ(bundle.loadCount(kCommentaryAsset), 2);
}

TEST(StudyData, EvictDuringLoadDiscardsItsResult) {
  WorkerPool pool(1);
  MemoryAssetBundle bundle;
  // The sources asset is left out on purpose of the bundle here; the second load still succeeds
  // and gives all three comments.
  bundle.put(std::string(kCommentaryAsset), test::readFixture("study/pelk_commentary.json"));
  FakeMemoryPressure memory;
  StudyData study(bundle, memory, pool);
  EXPECT_EQ(study.commentaryCount(1, 2), 0);  // before loading: empty, no load
  // Neither construction nor a query starts watching memory pressure; there is nothing to give
  // back yet.
  EXPECT_FALSE(study.observing());

  const Future<void> first = study.ensureLoaded();
  EXPECT_EQ(study.ensureLoaded(), first);  // shared while pending
  EXPECT_TRUE(study.isLoading());
  // Evicting raises the generation while the first load is pending. That load still completes its
  // future, so waiters are released, but its result belongs to the earlier generation and is not
  // stored.
  study.evict();
  EXPECT_EQ(study.generation(), 1);
  ASSERT_TRUE(test::waitFor(first));
  EXPECT_FALSE(study.loaded());
  EXPECT_EQ(study.commentaryCount(1, 2), 0);

  const Future<void> second = study.ensureLoaded();
  // A discarded load cannot be reused, so a new future is needed; handing back the first would
  // leave the store empty.
  EXPECT_NE(second, first);
  ASSERT_TRUE(test::waitFor(second));
  EXPECT_TRUE(study.loaded());
  EXPECT_EQ(study.commentaryCount(1, 2), 3);
  // The discarded load counts as well, since it had read the file.
  EXPECT_EQ(bundle.loadCount(kCommentaryAsset), 2);
}

TEST(StudyData, UnreadableFilesLoadAsEmpty) {
  struct Case {
    const char* name;
    std::optional<std::string> commentary;
  };
  // An absent optional means the asset is never put in the bundle, unlike "", which is present but
  // blank.
  const std::vector<Case> cases = {{"missing", std::nullopt}, {"not json", "{"}, {"array", "[]"},
                                   {"empty", ""}};
  for (const auto& c : cases) {
    WorkerPool pool(1);
    MemoryAssetBundle bundle;
    if (c.commentary) bundle.put(std::string(kCommentaryAsset), *c.commentary);
    FakeMemoryPressure memory;
    StudyData study(bundle, memory, pool);
    ASSERT_TRUE(test::waitFor(study.ensureLoaded())) << c.name;
    // Unreadable data still ends in the loaded state, which is what stops each later ensureLoaded
    // from trying the file again.
    EXPECT_TRUE(study.loaded()) << c.name;
    EXPECT_FALSE(study.isLoading()) << c.name;
    EXPECT_TRUE(study.parts().comments.empty()) << c.name;
    // Loaded (even empty): no further read until an eviction.
    ASSERT_TRUE(test::waitFor(study.ensureLoaded()));
    EXPECT_EQ(bundle.loadCount(kCommentaryAsset), 1) << c.name;
  }
}

}  // namespace
}  // namespace cv
