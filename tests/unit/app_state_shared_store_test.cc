// Two AppStates on one store file, as two windows' processes hold it: interleaved edits are all
// kept, ids stay distinct, and a refresh takes in the other's changes. Also what a change does
// to a stored value that does not read, and the move of programme progress at start-up.
#include <sqlite3.h>

#include "data/item_keys.h"
#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "support/app_state_harness.h"

namespace cv::test {
namespace {

using Value = PrefsStore::Value;

// Edits reach the store through one or two AppState objects that share only the file at _path, so
// what one knows of the other has to come through that file. Tests let pending writes settle, then
// refresh, restart or reopen the store to see what was kept. Values seeded before start() put the
// store in a damaged or older state. sql() works over a connection of its own, so a test can plant
// a trigger that makes a chosen write fail.
class AppStateSharedStore : public AppStateHarness {
 protected:
  // ASSERT leaves only this helper when the open fails, and the calling test goes on. The error
  // text is read before the close, as it belongs to the open connection.
  void sql(const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(_path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

// Plans made here differ in nothing but their id, so two of them stay apart only if the AppStates
// handed out different ids.
PlanDef customPlan(const std::string& id) {
  PlanDef def;
  def.id = id;
  def.days = 30;
  def.tracks = {PlanTrack::bible({43}, {21})};
  return def;
}

// Everything both windows did, as one AppState holds it.
void expectBoth(const AppState& s, const std::string& folderA, const std::string& folderB) {
  const std::string ch = bibleKey(43, 3);
  // Verses 1 and 2 were marked by different AppStates under one chapter key. Saving a whole
  // collection, or a whole chapter, from one side's memory would lose one of them.
  EXPECT_TRUE(s.isHighlighted(ch, 1));
  EXPECT_TRUE(s.isHighlighted(ch, 2));
  EXPECT_TRUE(s.hasNote(bibleKey(43, 4)));
  EXPECT_TRUE(s.hasNote(bibleKey(43, 5)));
  EXPECT_TRUE(s.isVerseBookmarked(ch, 3));
  EXPECT_TRUE(s.isVerseBookmarked(ch, 4));
  EXPECT_TRUE(s.folderById(folderA));
  EXPECT_TRUE(s.folderById(folderB));
  EXPECT_EQ(s.folderOf("lesson:1"), folderA);
  EXPECT_EQ(s.folderOf("lesson:2"), folderB);
  EXPECT_TRUE(s.favLessons().contains(1));
  EXPECT_TRUE(s.favLessons().contains(2));
  // Day 1 came from one side and day 2 from the other, so the days of one programme are merged
  // too. The programme is not counted in plans(), which holds the two custom plans.
  EXPECT_EQ(s.planById(std::string(kVadAdoru27Id))->done, (std::set<int>{1, 2}));
  EXPECT_EQ(s.plans().size(), 2u);
}

// No refresh stands between the paired edits, so b makes its change while its last refresh is
// older than a's.
TEST_F(AppStateSharedStore, InterleavedEditsOfTwoProcessesAreAllKept) {
  AppState& a = start();
  std::unique_ptr<AppState> b = startAnother();
  const std::string ch = bibleKey(43, 3);
  const std::string programme(kVadAdoru27Id);

  a.setHighlight(ch, 1);
  b->setHighlight(ch, 2);
  a.setRichNote(bibleKey(43, 4), RichNote::plain(u"grace"));
  b->setRichNote(bibleKey(43, 5), RichNote::plain(u"peace"));
  a.setVerseBookmarks(ch, {3}, true);
  b->setVerseBookmarks(ch, {4}, true);
  const Folder fa = a.createFolder("A");
  const Folder fb = b->createFolder("B");
  a.setItemFolder("lesson:1", fa.id);
  b->setItemFolder("lesson:2", fb.id);
  a.toggleFavLesson(1);
  b->toggleFavLesson(2);
  const std::string planA = a.nextCustomPlanId();
  const std::string planB = b->nextCustomPlanId();
  EXPECT_TRUE(a.startPlan(customPlan(planA)));
  EXPECT_TRUE(b->startPlan(customPlan(planB)));
  a.setPlanDay(programme, 1, true);
  b->setPlanDay(programme, 2, true);

  EXPECT_NE(fa.id, fb.id);
  EXPECT_NE(planA, planB);
  // Both sides settle before either refreshes, so the first one to read finds the other's edits in
  // the file.
  settle();
  settle(*b);
  EXPECT_FALSE(a.storageWarning());
  EXPECT_FALSE(b->storageWarning());

  // Each takes the other's changes in when its window becomes active.
  ASSERT_TRUE(waitFor(a.refreshFromStore()));
  ASSERT_TRUE(waitFor(b->refreshFromStore()));
  expectBoth(a, fa.id, fb.id);
  expectBoth(*b, fa.id, fb.id);

  b->setHighlight(ch, 9);
  settle(*b);
  // Reset after b has settled, so that the count covers a's refresh alone.
  _notified = 0;
  ASSERT_TRUE(waitFor(a.refreshFromStore()));
  EXPECT_EQ(_notified, 1) << "one notification for what the other process changed";
  EXPECT_TRUE(a.isHighlighted(ch, 9));
  ASSERT_TRUE(waitFor(a.refreshFromStore()));
  EXPECT_EQ(_notified, 1) << "nothing changed since the last look";

  // With b gone as well, the restarted AppState can have these edits only from the file.
  b.reset();
  expectBoth(restart(), fa.id, fb.id);
}

// A text that cannot be decoded cannot be merged with, so the edit is written in its place and the
// old text is copied under asideKey.
TEST_F(AppStateSharedStore, AChangeKeepsAStoredValueThatDoesNotReadAsideOnce) {
  seed({{"highlights", Value(std::string("{\"bible:43:3\": {\"1\": \"red\""))},  // cut short
        {"favLessons", Value(std::string("4,5"))},                               // of another type
        {"folders", Value(std::string("[]"))}});
  AppState& s = start();
  s.setHighlight(bibleKey(43, 3), 2);
  s.toggleFavLesson(3);
  s.createFolder("A");
  settle();
  {
    auto store = reopen();
    EXPECT_EQ(store->getString(PrefsStore::asideKey("highlights")), "{\"bible:43:3\": {\"1\": \"red\"");
    EXPECT_EQ(store->getString(PrefsStore::asideKey("favLessons")), "4,5");
    EXPECT_FALSE(store->contains(PrefsStore::asideKey("folders"))) << "a value that reads is not kept aside";
    EXPECT_EQ(decodeHighlights(store->getString("highlights")).size(), 1u);
  }
  // The kept copy is never replaced by a later unreadable value.
  seed({{"highlights", Value(std::int64_t{7})}});
  // This edit meets the integer 7 where text belongs. The aside entry is already taken, so the
  // first copy stays.
  start().setHighlight(bibleKey(43, 3), 4);
  auto store = reopen();
  EXPECT_EQ(store->getString(PrefsStore::asideKey("highlights")), "{\"bible:43:3\": {\"1\": \"red\"");
}

TEST_F(AppStateSharedStore, ProgrammeProgressMovesInOneWriteThatLosesNothingWhenItFails) {
  // "d" holds day ranges with both ends included: [1,3] reads as days 1, 2 and 3. The second plan
  // must stay where it is when the programme moves.
  seed({{"plans", Value(std::string(R"([{"id":"zi27-DA","d":[[1,3]],"s":20727},{"id":"bible-year","d":[],"s":20500}])"))}});
  // The store refuses the second list, as a full disk would.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'programmes'"
      " BEGIN SELECT RAISE(ABORT, 'full'); END");
  start();
  {
    auto store = reopen();
    const auto plans = decodePlanProgress(store->getString("plans"));
    ASSERT_EQ(plans.size(), 2u) << "the plans list is unchanged while the programmes could not be written";
    // If the shortened plans list were written apart from the programmes, these three days would
    // now be in neither.
    EXPECT_EQ(plans[0].done.size(), 3u);
    EXPECT_FALSE(store->contains("programmes"));
  }
  sql("DROP TRIGGER refuse");
  AppState& s = start();
  EXPECT_EQ(s.planById("zi27-DA")->done, (std::set<int>{1, 2, 3}));
  auto store = reopen();
  EXPECT_EQ(decodePlanProgress(store->getString("plans")).size(), 1u);
  EXPECT_EQ(decodePlanProgress(store->getString("programmes")).at(0).done.size(), 3u);
}

}  // namespace
}  // namespace cv::test
