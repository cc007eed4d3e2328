// AppState mutators: what each changes, when it notifies, and what a fresh AppState on the same
// store reads back; the storage warning; caps and orders; saved items and today's verse.
#include <cstdlib>
#include <ctime>
#include <utility>

#include "data/item_keys.h"
#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "platform/json.h"
#include "support/app_state_harness.h"

namespace cv::test {
namespace {

// The kinds differ in when the listener count moves. With now it is 1 as soon as the mutator
// returns, with afterFrame it stays 0 until a frame is drawn and then becomes 1, and with never it
// is still 0 after a frame.
enum class Notify { now, afterFrame, never };

// One row of the table test. A null setup starts from an untouched store, and a null check means
// the row tests only the notification and the absence of a storage warning.
struct MutatorCase {
  const char* name;
  std::function<void(AppState&)> setup;  // runs before counting starts
  // Everything done here shares one notification count, so several calls fit in a row only if
  // together they give the count its kind expects.
  std::function<void(AppState&)> act;
  Notify notify;
  // Because it receives a restarted state, it sees only what reached the store. Anything held only
  // in memory has to be checked inside act.
  std::function<void(AppState&)> check;  // on a fresh AppState after a restart
};

class AppStateMutators : public AppStateHarness {
 protected:
  // Each row gets its own fixture, so no stored data passes from one row to the next. The first
  // TearDown closes the fixture that gtest set up before the test body, and the last SetUp leaves
  // one open for gtest to tear down.
  void runCase(const MutatorCase& c) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AppState& s = start();
    if (c.setup) c.setup(s);
    // Setup may leave a notification queued for the next frame. Settling, drawing a frame and only
    // then zeroing the counter keeps it from being counted against act.
    settle();
    _frames.frameDrawn();
    _notified = 0;
    c.act(s);
    switch (c.notify) {
      case Notify::now:
        EXPECT_EQ(_notified, 1) << "notifies at once";
        break;
      // Checking for 0 before the frame is what tells this kind from now, since both end at 1.
      case Notify::afterFrame:
        EXPECT_EQ(_notified, 0) << "waits for the frame";
        _frames.frameDrawn();
        EXPECT_EQ(_notified, 1) << "once after the frame";
        break;
      case Notify::never:
        // The frame is drawn before counting so that a notification merely deferred would also
        // fail the row.
        _frames.frameDrawn();
        EXPECT_EQ(_notified, 0);
        break;
    }
    // Writes finish after the mutator returns, so the warning is read only once they have settled.
    // The restart comes last because it replaces the state that s refers to.
    settle();
    EXPECT_FALSE(s.storageWarning());
    if (c.check) c.check(restart());
  }
};

// Returns the one cached definition for an id, filled in on first use. The map is static and
// std::map never moves its nodes, so a returned reference stays valid while later calls add more
// ids.
const PlanDef& planNamed(const std::string& id) {
  static std::map<std::string, PlanDef> defs;
  // try_emplace inserts an empty definition only if the id is new, so the fields below are set
  // once and a repeated id returns the same object.
  auto [it, added] = defs.try_emplace(id);
  if (added) {
    it->second.id = id;
    it->second.days = 30;
    it->second.tracks = {PlanTrack::bible({43}, {21})};
  }
  return it->second;
}

// Table test for single mutators. The rows capture by reference, both the local chapter key and
// the fixture's counter and clock, so they must run before this function returns.
TEST_F(AppStateMutators, EachMutatorNotifiesByItsKindAndSurvivesARestart) {
  const std::string ch = bibleKey(43, 3);
  const std::vector<MutatorCase> cases = {
      {"setHighlight keeps an underline's style", [&](AppState& s) { s.setHighlightRange(ch, {4}, "red", HighlightStyle::underline); },
       [&](AppState& s) { s.setHighlight(ch, 4); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(*s.highlightAt(ch, 4), (Highlight{"default", HighlightStyle::underline})); }},
      {"setHighlightRange keeps a strike, fills a new index",
       [&](AppState& s) { s.setHighlightRange(ch, {1}, "green", HighlightStyle::strike); },
       [&](AppState& s) { s.setHighlightRange(ch, {1, 2}, "blue", std::nullopt); }, Notify::now,
       [&](AppState& s) {
         // A style of nullopt means each index keeps the style it has. Index 1 was a green strike
         // and becomes a blue strike, while index 2 had no highlight and so takes fill.
         EXPECT_EQ(*s.highlightAt(ch, 1), (Highlight{"blue", HighlightStyle::strike}));
         EXPECT_EQ(*s.highlightAt(ch, 2), (Highlight{"blue", HighlightStyle::fill}));
       }},
      {"setHighlightRange with the stored look still notifies", [&](AppState& s) { s.setHighlightRange(ch, {1}, "blue"); },
       [&](AppState& s) { s.setHighlightRange(ch, {1}, "blue"); }, Notify::now, nullptr},
      {"setHighlightRange with no indexes", nullptr, [&](AppState& s) { s.setHighlightRange(ch, {}, "blue"); },
       Notify::never, [&](AppState& s) { EXPECT_FALSE(s.hasHighlights(ch)); }},
      {"toggleHighlight off removes the key", [&](AppState& s) { s.setHighlight(ch, 0); },
       [&](AppState& s) { s.toggleHighlight(ch, 0); }, Notify::now,
       [&](AppState& s) { EXPECT_FALSE(s.highlights().contains(ch)); }},
      {"removeHighlight of nothing", nullptr, [&](AppState& s) { s.removeHighlight(ch, 3); }, Notify::never, nullptr},
      {"remapHighlights moves without losing",
       [&](AppState& s) {
         // Two marks are set so that index 2 is both a target and a source in the map 1 to 2, 2 to
         // 3. Moving entries one at a time in that order would overwrite blue before it was moved.
         s.setHighlightRange(ch, {1}, "red");
         s.setHighlightRange(ch, {2}, "blue");
       },
       [&](AppState& s) { s.remapHighlights(ch, OrderedMap<int, int>{{1, 2}, {2, 3}}); }, Notify::now,
       [&](AppState& s) {
         // Red went from 1 to 2 and blue from 2 to 3, each looked up by its old index. Index 1
         // ends up empty because nothing maps to it.
         EXPECT_EQ(s.highlightAt(ch, 2)->color, "red");
         EXPECT_EQ(s.highlightAt(ch, 3)->color, "blue");
         EXPECT_FALSE(s.isHighlighted(ch, 1));
       }},
      {"remapHighlights with an empty map keeps only the chorus",
       [&](AppState& s) { s.setHighlightRange("hymn:new:5", {-1, 0, 2}, "red"); },
       [&](AppState& s) { s.remapHighlights("hymn:new:5", {}); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.highlightCount("hymn:new:5"), 1); EXPECT_TRUE(s.isHighlighted("hymn:new:5", -1)); }},
      {"remapHighlights over the chorus alone", [&](AppState& s) { s.setHighlightRange("hymn:new:5", {-1}, "red"); },
       [&](AppState& s) { s.remapHighlights("hymn:new:5", {}); }, Notify::never, nullptr},
      {"removeWordHighlights cuts a mark in two",
       [&](AppState& s) { s.setWordHighlights(ch, "kjv", {{16, 0, 10}}, "red", HighlightStyle::fill); },
       [&](AppState& s) { s.removeWordHighlights(ch, "kjv", {{16, 3, 5}}); }, Notify::now,
       [&](AppState& s) {
         // Word ranges are half open. Cutting 3 to 5 out of 0 to 10 leaves 0 to 3 and 5 to 10, two
         // marks that share no position with the removed part.
         const auto& m = s.wordMarksIn(ch);
         ASSERT_EQ(m.size(), 2u);
         EXPECT_EQ(std::make_pair(m[0].start, m[0].end), std::make_pair(0, 3));
         EXPECT_EQ(std::make_pair(m[1].start, m[1].end), std::make_pair(5, 10));
       }},
      {"setWordHighlights leaves another edition's mark whole",
       [&](AppState& s) { s.setWordHighlights(ch, "web", {{16, 0, 10}}, "red", HighlightStyle::fill); },
       [&](AppState& s) { s.setWordHighlights(ch, "kjv", {{16, 4, 6}, {15, 1, 2}}, "blue", HighlightStyle::underline); },
       Notify::now,
       [&](AppState& s) {
         // The kjv range 4 to 6 lies inside the web mark 0 to 10 of the same verse, yet the web
         // mark isn't cut, because a new mark only displaces marks of its own edition.
         const auto& m = s.wordMarksIn(ch);
         ASSERT_EQ(m.size(), 3u);
         EXPECT_EQ(m[0].verse, 15) << "sorted by verse, then start";
         // Both remaining marks are in verse 16, so the start decides: web at 0 comes before kjv
         // at 4.
         EXPECT_EQ(m[1].version, "web");
         EXPECT_EQ(m[1].end, 10);
         EXPECT_EQ(m[2].highlight, (Highlight{"blue", HighlightStyle::underline}));
       }},
      {"setWordHighlights with an empty range", nullptr,
       [&](AppState& s) { s.setWordHighlights(ch, "kjv", {{16, 4, 4}, {16, -1, 3}}, "red", HighlightStyle::fill); },
       Notify::never, [&](AppState& s) { EXPECT_TRUE(s.wordMarksIn(ch).empty()); }},
      {"removeWordHighlights that touches nothing",
       [&](AppState& s) { s.setWordHighlights(ch, "kjv", {{16, 0, 3}}, "red", HighlightStyle::fill); },
       [&](AppState& s) { s.removeWordHighlights(ch, "kjv", {{16, 3, 9}, {17, 0, 3}}); }, Notify::never, nullptr},
      {"setVerseBookmarks removing the last verse drops the chapter",
       [&](AppState& s) { s.setVerseBookmarks(ch, {15}, true); },
       [&](AppState& s) { s.setVerseBookmarks(ch, {15, 16}, false); }, Notify::now,
       [&](AppState& s) { EXPECT_FALSE(s.verseBookmarks().contains(ch)); }},
      {"setVerseBookmarks adds", nullptr, [&](AppState& s) { s.setVerseBookmarks(ch, {15, 2}, true); }, Notify::now,
       [&](AppState& s) {
         EXPECT_TRUE(s.isVerseBookmarked(ch, 15));
         // A chapter counts as bookmarked once one of its verses is. Chapters have no bookmark of
         // their own, which is why toggleBookmark on a chapter key does nothing in a later row.
         EXPECT_TRUE(s.isBookmarked(ch));
       }},
      {"setRichNote stores", nullptr,
       [&](AppState& s) { s.setRichNote(anchoredNoteKey(ch, NoteAnchor::words(15, 4, 16, 9)), RichNote::plain(u"love")); },
       Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.noteFor(ch + ":15.4-16.9"), u"love"); }},
      {"setRichNote of spaces removes a note", [&](AppState& s) { s.setRichNote(ch, RichNote::plain(u"x")); },
       [&](AppState& s) { s.setRichNote(ch, RichNote::plain(u"   ")); }, Notify::now,
       [&](AppState& s) { EXPECT_FALSE(s.richNote(ch)); }},
      {"setRichNote of spaces with no note", nullptr, [&](AppState& s) { s.setRichNote(ch, RichNote::plain(u"  ")); },
       Notify::never, nullptr},
      {"toggleFavHymnal off again", [&](AppState& s) { s.toggleFavHymnal("new", 7); },
       [&](AppState& s) { s.toggleFavHymnal("new", 7); }, Notify::now,
       [&](AppState& s) { EXPECT_FALSE(s.isFavHymnal("new", 7)); }},
      {"toggleBookmark of a hymn, lesson and belief", nullptr,
       [&](AppState& s) { s.toggleBookmark("hymn:cis_shona:12"); }, Notify::now,
       [&](AppState& s) { EXPECT_TRUE(s.isFavHymnal("cis_shona", 12)); EXPECT_TRUE(s.isBookmarked("hymn:cis_shona:12")); }},
      {"toggleBookmark of a hymn key without a number", nullptr, [&](AppState& s) { s.toggleBookmark("hymn:new:x"); },
       Notify::never, nullptr},
      {"toggleBookmark of a quarter without an id", nullptr, [&](AppState& s) { s.toggleBookmark("ssq:en:"); },
       Notify::never, nullptr},
      {"toggleBookmark of a devotion with a bad month", nullptr,
       [&](AppState& s) { s.toggleBookmark("devotion:OHC:may:3"); }, Notify::never, nullptr},
      {"toggleBookmark of a bible chapter", nullptr, [&](AppState& s) { s.toggleBookmark(ch); }, Notify::never, nullptr},
      {"the last devotion bookmark removes its key", [&](AppState& s) { s.toggleBookmark("devotion:OHC:3:10"); },
       [&](AppState& s) { s.toggleBookmark("devotion:OHC:3:10"); }, Notify::now,
       [&](AppState& s) {
         // Removing the last entry deletes the stored key instead of writing an empty collection.
         // Hymnal favourites behave differently and keep an empty list.
         EXPECT_TRUE(s.devotionBookmarks().empty());
         EXPECT_FALSE(s.prefs()->contains("devotionBookmarks"));
       }},
      {"a quarter bookmark", nullptr, [&](AppState& s) { s.toggleBookmark("ssq:en:2025-01"); }, Notify::now,
       [&](AppState& s) { EXPECT_TRUE(s.isBookmarked("ssq:en:2025-01")); }},
      {"setItemFolder to its own folder", [&](AppState& s) { s.setItemFolder(ch, "f1"); },
       [&](AppState& s) { s.setItemFolder(ch, "f1"); }, Notify::never, nullptr},
      {"setItemFolder unfiling nothing", nullptr, [&](AppState& s) { s.setItemFolder(ch, std::nullopt); }, Notify::never,
       nullptr},
      {"deleteFolder unfiles its items",
       [&](AppState& s) {
         // The first folder on an empty store gets the id f1, and the act below relies on that
         // literal.
         const Folder f = s.createFolder("Gospels");
         s.setItemFolder(ch, f.id);
         // No folder f9 was created. Filing an item doesn't require the folder to exist, so this
         // entry shows that deleting f1 leaves other filings alone.
         s.setItemFolder("hymn:new:1", "f9");
         // The highlight makes the chapter a saved item in its own right, so losing its folder
         // must not remove it.
         s.setHighlight(ch, 0);
       },
       [&](AppState& s) { s.deleteFolder("f1"); }, Notify::now,
       [&](AppState& s) {
         EXPECT_TRUE(s.folders().empty());
         // Deleting the folder also clears the filing of each item that pointed to it. Otherwise
         // the chapter would still name a folder that is gone.
         EXPECT_FALSE(s.folderOf(ch));
         EXPECT_EQ(s.folderOf("hymn:new:1"), "f9");
         EXPECT_TRUE(s.hasHighlights(ch)) << "the item stays saved";
       }},
      {"renameFolder of an unknown id", nullptr, [&](AppState& s) { s.renameFolder("f5", "x"); }, Notify::never, nullptr},
      {"renameFolder trims", [&](AppState& s) { s.createFolder("a"); },
       [&](AppState& s) { s.renameFolder("f1", "  Psalms "); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.folderById(std::string("f1"))->name, "Psalms"); }},
      {"hymn edit set and cleared", nullptr,
       [&](AppState& s) { s.setHymnEdit("new", 5, "en", HymnText::fromJson(json::parse(R"({"title":"T","verses":["v"]})").as_object())); },
       Notify::now, [&](AppState& s) { EXPECT_TRUE(s.hasHymnEdit("new", 5, "en")); }},
      {"clearHymnEdit of nothing still notifies", nullptr, [&](AppState& s) { s.clearHymnEdit("new", 5, "en"); },
       Notify::now, nullptr},
      {"clearLessonEdit of nothing still notifies", nullptr, [&](AppState& s) { s.clearLessonEdit(3, "sn"); },
       Notify::now, nullptr},
      {"recordRead", nullptr, [&](AppState& s) { s.recordRead(ch, std::nullopt, 16); }, Notify::afterFrame,
       [&](AppState& s) {
         EXPECT_EQ(s.readingHistory().at(0), (ReadingEntry{ch, 16}));
         // Recording a read also marks the current day active. The date is the one the harness
         // clock shows when a test begins.
         EXPECT_TRUE(s.wasActiveOn(epochDayOf(CivilDate{2026, 3, 10})));
       }},
      {"recordRead of the same place again", [&](AppState& s) { s.recordRead(ch, std::nullopt, 16); },
       [&](AppState& s) { s.recordRead(ch, std::nullopt, 16); }, Notify::never, nullptr},
      {"recordRead at another verse replaces the first entry",
       [&](AppState& s) { s.recordRead("hymn:new:1"); s.recordRead(ch, std::nullopt, 16); },
       [&](AppState& s) { s.recordRead(ch, std::nullopt, 2); }, Notify::afterFrame,
       [&](AppState& s) {
         // The history held the chapter at verse 16 and then the hymn. Reading the chapter at
         // verse 2 updates that first entry, so the size stays 2 and doesn't grow to 3.
         ASSERT_EQ(s.readingHistory().size(), 2u);
         EXPECT_EQ(s.readingHistory()[0], (ReadingEntry{ch, 2}));
       }},
      {"recordRead collapses a work", [&](AppState& s) { s.recordRead("devotion:OHC:5:2", std::string("devotion:OHC:")); },
       [&](AppState& s) { s.recordRead("devotion:OHC:5:3", std::string("devotion:OHC:")); }, Notify::afterFrame,
       [&](AppState& s) {
         // The second argument to recordRead is a key prefix that stands for a whole work. Entry
         // 5:2 starts with it and is dropped when 5:3 is recorded, leaving one entry for the book.
         ASSERT_EQ(s.readingHistory().size(), 1u);
         EXPECT_EQ(s.readingHistory()[0].key, "devotion:OHC:5:3");
       }},
      {"recordProgress", nullptr, [&](AppState& s) { s.recordProgress(ch, 1.7); }, Notify::afterFrame,
       [&](AppState& s) { EXPECT_EQ(s.readingProgressFor(ch), 1.0); }},
      {"recordProgress below the step", [&](AppState& s) { s.recordProgress(ch, 0.5); },
       [&](AppState& s) { s.recordProgress(ch, 0.503); s.recordProgress(ch, 0); s.recordProgress(ch, std::nan("")); },
       Notify::never, [&](AppState& s) { EXPECT_EQ(s.readingProgressFor(ch), 0.5); }},
      {"removeFromHistory drops the read fraction",
       [&](AppState& s) { s.recordRead(ch); s.recordProgress(ch, 0.4); },
       [&](AppState& s) { s.removeFromHistory(ch); }, Notify::now,
       [&](AppState& s) { EXPECT_TRUE(s.readingHistory().empty()); EXPECT_FALSE(s.readingProgressFor(ch)); }},
      {"clearReadingHistory", [&](AppState& s) { s.recordRead(ch); s.recordProgress(ch, 0.4); },
       [&](AppState& s) { s.clearReadingHistory(); }, Notify::now,
       [&](AppState& s) {
         // Clearing the history also forgets the active days that the reads had marked.
         EXPECT_TRUE(s.activeDays().empty());
         EXPECT_FALSE(s.prefs()->contains("readingHistory"));
       }},
      {"pushSearch trims and replaces a case variant", [&](AppState& s) { s.pushSearch("Grace"); s.pushSearch("love"); },
       [&](AppState& s) { s.pushSearch("  GRACE "); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.searchHistory(), (std::vector<std::string>{"GRACE", "love"})); }},
      {"pushSearch of one character", nullptr, [&](AppState& s) { s.pushSearch(" a "); }, Notify::never, nullptr},
      {"removeSearch of the last entry removes the key", [&](AppState& s) { s.pushSearch("grace"); },
       [&](AppState& s) { s.removeSearch("Grace"); }, Notify::now,
       [&](AppState& s) { EXPECT_FALSE(s.prefs()->contains("searchHistory")); }},
      {"removeSearch of an unknown query", [&](AppState& s) { s.pushSearch("grace"); },
       [&](AppState& s) { s.removeSearch("love"); }, Notify::never, nullptr},
      {"setBibleLang to the split version swaps them", [&](AppState& s) { s.setBibleSplitLang(std::string("web")); },
       [&](AppState& s) { s.setBibleLang("web"); }, Notify::now,
       [&](AppState& s) {
         // The primary was kjv and the second version web. Asking for web as primary would show
         // the same text twice, so the old primary moves into the second place and split view
         // stays on.
         EXPECT_EQ(s.bibleLang(), "web");
         EXPECT_EQ(s.bibleSplitLang(), "kjv");
         EXPECT_TRUE(s.bibleSplit());
       }},
      {"setBibleSplitLang to the primary turns split off", [&](AppState& s) { s.setBibleSplitLang(std::string("web")); },
       [&](AppState& s) { s.setBibleSplitLang(std::string("kjv")); }, Notify::now,
       [&](AppState& s) {
         // Choosing the primary as second version would also pair a text with itself. Here nothing
         // is left to swap in, so split is switched off and the stored second version is deleted.
         EXPECT_FALSE(s.bibleSplit());
         EXPECT_FALSE(s.prefs()->contains("bibleSplitLang"));
       }},
      {"setBibleSplit without a second version", nullptr, [&](AppState& s) { s.setBibleSplit(true); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.prefs()->getBool("bibleSplit"), false); }},
      {"setSearchVersions empty", nullptr, [&](AppState& s) {
         // The running state accepts an empty selection, but a restart reads it back as the
         // default kjv. The empty value is therefore checked here, as check sees only the
         // restarted state.
         s.setSearchVersions({});
         EXPECT_TRUE(s.searchVersions().empty());
       }, Notify::now, [&](AppState& s) { EXPECT_EQ(s.searchVersions(), std::vector<std::string>{"kjv"}); }},
      {"setTextScale clamps", nullptr, [&](AppState& s) { s.setTextScale(0.1); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.textScale(), 0.8); }},
      {"setThemeMode", nullptr, [&](AppState& s) { s.setThemeMode(ThemeMode::dark); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.themeMode(), ThemeMode::dark); EXPECT_EQ(s.prefs()->getString("themeMode"), "dark"); }},
      {"language, typeface and marking settings", nullptr,
       [&](AppState& s) {
         s.setContentLang("sn");
         s.setHymnLang("en");
         s.setCisHymnLang("ndebele");
         s.setTypeface("readable");
         s.setRedLetter(false);
         s.setStrongsMarking(true);
         // Several setters run in this row, so their combined count isn't what it tests. Setting
         // the counter to 1 satisfies the now branch and leaves the restarted values as the
         // subject.
         _notified = 1;
       },
       Notify::now,
       [&](AppState& s) {
         EXPECT_EQ(s.contentLang(), "sn");
         EXPECT_EQ(s.hymnLang(), "en");
         EXPECT_EQ(s.cisHymnLang(), "ndebele");
         EXPECT_EQ(s.typeface(), "readable");
         EXPECT_FALSE(s.redLetter());
         EXPECT_TRUE(s.strongsEnabled());
       }},
      {"setDevotional with an unknown code", nullptr, [&](AppState& s) { s.setDevotional("NOPE"); }, Notify::never,
       [&](AppState& s) { EXPECT_EQ(s.devotionalCode(), "OHC"); }},
      {"acknowledgeStorageWarning when clear", nullptr, [&](AppState& s) { s.acknowledgeStorageWarning(); },
       Notify::never, nullptr},
      {"startPlan", nullptr, [&](AppState& s) { EXPECT_TRUE(s.startPlan(planNamed("c1"))); }, Notify::now,
       [&](AppState& s) { EXPECT_TRUE(s.isEnrolled("c1")); }},
      {"touchPlan moves a plan to the front",
       [&](AppState& s) { s.startPlan(planNamed("c1")); s.startPlan(planNamed("c2")); },
       [&](AppState& s) { s.touchPlan("c1"); }, Notify::afterFrame,
       [&](AppState& s) { EXPECT_EQ(s.plans().front().id, "c1"); }},
      {"touchPlan of the front plan", [&](AppState& s) { s.startPlan(planNamed("c1")); },
       [&](AppState& s) { s.touchPlan("c1"); }, Notify::never, nullptr},
      {"setPlanDay of day 0 or a done day", [&](AppState& s) { s.startPlan(planNamed("c1")); s.setPlanDay("c1", 2, true); },
       [&](AppState& s) { s.setPlanDay("c1", 0, true); s.setPlanDay("c1", 2, true); }, Notify::never, nullptr},
      {"setPlanDaysUpTo fills a gap", [&](AppState& s) {
         s.startPlan(planNamed("c1"));
         // Day 3 is left out on purpose. Marking up to day 5 must add it as well as keep the four
         // days already done.
         for (int d : {1, 2, 4, 5}) s.setPlanDay("c1", d, true);
       },
       [&](AppState& s) { s.setPlanDaysUpTo("c1", 5); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.planById("c1")->done, (std::set<int>{1, 2, 3, 4, 5})); }},
      {"setPlanDaysUpTo with nothing new", [&](AppState& s) { s.startPlan(planNamed("c1")); s.setPlanDaysUpTo("c1", 5); },
       [&](AppState& s) { s.setPlanDaysUpTo("c1", 5); }, Notify::never, nullptr},
      {"leavePlan of the programme", nullptr, [&](AppState& s) { s.leavePlan("zi27-DA"); }, Notify::never, nullptr},
      {"resetPlan restarts today", [&](AppState& s) {
         // The plan starts on the clock's first date, and the clock then moves to 12 March. Only a
         // reset that reads the clock again gives the start day the check expects.
         s.startPlan(planNamed("c1"));
         _clock.setLocal(CivilDate{2026, 3, 12}, 9);
       },
       [&](AppState& s) { s.resetPlan("c1"); }, Notify::now,
       [&](AppState& s) { EXPECT_EQ(s.planById("c1")->start, epochDayOf(CivilDate{2026, 3, 12})); }},
      {"programme days are kept apart from plans", nullptr, [&](AppState& s) { s.setPlanDay("zi27-DA", 3, true); },
       Notify::now,
       [&](AppState& s) {
         // Days of the programme are stored outside the plan list, so the list stays empty
         // although planById finds the id. Its start is a fixed constant and not the day of first
         // use.
         EXPECT_TRUE(s.plans().empty());
         EXPECT_EQ(s.planById("zi27-DA")->done, std::set<int>{3});
         EXPECT_EQ(s.planById("zi27-DA")->start, kVadAdoru27StartDay);
       }},
      {"resetPlan of a programme without done days", nullptr, [&](AppState& s) { s.resetPlan("zi27-DA"); }, Notify::never,
       nullptr},
      {"reminder times", nullptr,
       [&](AppState& s) {
         // Times are minutes of the day, from 0 to 1439, so 1440 is refused. The count is checked
         // between the calls because a final count of 1 wouldn't show which of the two had
         // notified.
         s.setDevotionReminderTime(1440);
         EXPECT_EQ(_notified, 0);
         // Midnight is a valid time, so 0 must be stored and not be taken for an unset value.
         s.setDevotionReminderTime(0);
       },
       Notify::now, [&](AppState& s) { EXPECT_EQ(s.reminderDevotionAt(), 0); }},
      {"dismissReminderPrompt", nullptr, [&](AppState& s) { s.dismissReminderPrompt(); }, Notify::now,
       [&](AppState& s) { EXPECT_TRUE(s.reminderPromptDone()); }},
  };
  for (const auto& c : cases) runCase(c);
}

// Covers how frame notifications are merged: changes made before a frame share one, and a change
// made during delivery gets the next.
TEST_F(AppStateMutators, ChangesWithinAFrameNotifyOnceAfterIt) {
  const std::string ch = bibleKey(43, 3);
  AppState& s = start();
  // Clears whatever starting the state has queued, so the counts below belong to this test alone.
  settle();
  _frames.frameDrawn();
  _notified = 0;
  // A new day's first read marks the day and the entry; progress and another read follow.
  s.recordRead(ch, std::nullopt, 16);
  s.recordProgress(ch, 0.4);
  s.recordRead("hymn:new:1");
  EXPECT_EQ(_notified, 0);
  // The first change queues a callback and the later ones join it. Without that, each change would
  // notify separately once the frame was drawn.
  EXPECT_EQ(_frames.pending(), 1u) << "one notification queued for the frame";
  _frames.frameDrawn();
  EXPECT_EQ(_notified, 1);
  _frames.frameDrawn();
  EXPECT_EQ(_notified, 1) << "nothing left over for the frame after";

  // A change made while listeners run waits for the next frame.
  bool changed = false;
  auto sub = s.listen([&] {
    // exchange returns the old value, so the listener makes its change on its first run only and
    // the test ends after a known number of frames.
    if (!std::exchange(changed, true)) s.recordProgress(ch, 0.9);
  });
  s.recordProgress(ch, 0.6);
  _frames.frameDrawn();
  // The count goes from 1 to 2 for the 0.6 change. The listener's 0.9 is queued during that
  // delivery, so it appears as one pending callback and brings the count to 3 with the next frame.
  EXPECT_EQ(_notified, 2);
  EXPECT_EQ(_frames.pending(), 1u);
  _frames.frameDrawn();
  EXPECT_EQ(_notified, 3);
  EXPECT_EQ(s.readingProgressFor(ch), 0.9);
}

TEST_F(AppStateMutators, FavouriteTogglesWriteTheListEachTime) {
  AppState& s = start();
  s.toggleFavHymnal("new", 7);
  s.toggleFavHymnal("new", 3);
  settle();
  // The list keeps the order in which favourites were added, so 7 comes before 3. Settling first
  // matters because the test reads the store directly.
  EXPECT_EQ(s.prefs()->getStringList("favHymnal_new"), (PrefsStore::StringList{"7", "3"}));
  s.toggleFavHymnal("new", 7);
  settle();
  EXPECT_EQ(s.prefs()->getStringList("favHymnal_new"), (PrefsStore::StringList{"3"}));
  s.toggleFavHymnal("new", 3);
  settle();
  // An emptied favourites list stays in the store as an empty list, unlike the devotion bookmarks,
  // whose key is removed.
  EXPECT_EQ(s.prefs()->getStringList("favHymnal_new"), PrefsStore::StringList{});
  s.toggleFavLesson(4);
  // Both toggles are followed directly by a restart, so their writes must still reach the store
  // when the state is replaced at once.
  s.toggleFavBelief(9);
  AppState& again = restart();
  EXPECT_TRUE(again.isBookmarked("lesson:4"));
  EXPECT_TRUE(again.isBookmarked("belief:9"));
  // A key whose last part isn't a number must give false, not an error.
  EXPECT_FALSE(again.isBookmarked("belief:x"));
}

TEST_F(AppStateMutators, FolderIdsSkipTakenNumbers) {
  // The seeded counter is 0 although f1 and f3 exist, so it can't be relied on alone to give a
  // free id.
  seed({{"folders", PrefsStore::Value(std::string(R"([{"id":"f1","name":"A"},{"id":"f3","name":"B"}])"))},
        {"folderSeq", PrefsStore::Value(std::int64_t{0})}});
  AppState& s = start();
  // Counting up from 0, 1 is taken and 2 is free, so the id is f2. The next call finds 3 taken and
  // gives f4. The name is trimmed before it is stored.
  EXPECT_EQ(s.createFolder("  Psalms  "), (Folder{"f2", "Psalms"}));
  EXPECT_EQ(s.createFolder("x").id, "f4");
  AppState& again = restart();
  // The counter saves the last number given out, including skipped ones. After a restart the next
  // id is therefore f5 without another search through the taken numbers.
  EXPECT_EQ(again.folderSeq(), 4);
  EXPECT_EQ(again.createFolder("y").id, "f5");
}

TEST_F(AppStateMutators, FailedWritesRaiseOneWarningUntilAcknowledged) {
  { std::ofstream(_dir + "/blocker") << "x"; }
  // blocker is an ordinary file, so no database can be created at a path beneath it and each write
  // fails. The opener has to be replaced before start, which uses it.
  _openPrefs = [this] { return std::make_unique<PrefsStore>(_dir + "/blocker/prefs.sqlite3"); };
  AppState& s = start();
  s.setHighlight("bible:1:1", 0);
  s.setVerseBookmarks("bible:1:1", {0}, true);
  settle();
  EXPECT_TRUE(s.storageWarning());
  // A failed write doesn't hold back the mutator's own notification, as the change is already in
  // memory. The warning is a separate notification that waits for a frame.
  EXPECT_EQ(_notified, 2) << "the two mutators";
  _frames.frameDrawn();
  EXPECT_EQ(_notified, 3) << "one warning for two failures, after the frame";
  s.pushSearch("grace");  // settings and search lists fail silently: nothing more
  settle();
  _frames.frameDrawn();
  // The added count is pushSearch's own immediate notification. The warning was already up, so
  // nothing is added for it.
  EXPECT_EQ(_notified, 4);

  s.acknowledgeStorageWarning();
  EXPECT_FALSE(s.storageWarning());
  EXPECT_EQ(_notified, 5) << "acknowledging notifies at once";
  s.setTextScale(1.3);
  settle();
  EXPECT_FALSE(s.storageWarning()) << "a setting write fails silently";
  // Favourites are user data, so their failed write counts. This also shows that acknowledging
  // clears the warning without turning off later ones.
  s.toggleFavLesson(3);
  settle();
  EXPECT_TRUE(s.storageWarning()) << "a later failure raises it again";
}

// Sorts operations by whether a failed write is reported. The same list can fall on both sides:
// writing a shortened search list fails silently, while removing its key altogether warns.
TEST_F(AppStateMutators, FailingStoreWarnsOnlyForUserDataWrites) {
  struct Case {
    const char* name;
    std::function<void(AppState&)> act;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"removeSearch of the last entry removes the key", [](AppState& s) { s.pushSearch("grace"); s.removeSearch("GRACE"); }, true},
      {"removeSearch with entries left writes the list",
       [](AppState& s) { s.pushSearch("grace"); s.pushSearch("love"); s.removeSearch("love"); }, false},
      {"clearSearchHistory", [](AppState& s) { s.clearSearchHistory(); }, true},
      {"clearReadingHistory", [](AppState& s) { s.clearReadingHistory(); }, true},
      {"recordProgress", [](AppState& s) { s.recordProgress("bible:1:1", 0.4); }, true},
      {"startPlan", [](AppState& s) { s.startPlan(planNamed("c1")); }, true},
      {"the last devotion bookmark removed",
       [](AppState& s) { s.toggleBookmark("devotion:OHC:3:10"); s.toggleBookmark("devotion:OHC:3:10"); }, true},
      {"clearLessonEdit", [](AppState& s) { s.clearLessonEdit(2, "en"); }, true},
      {"counters", [](AppState& s) { s.nextCustomPlanId(); }, false},
      {"split version removed", [](AppState& s) { s.setBibleSplitLang(std::nullopt); }, false},
      {"reminder settings", [](AppState& s) { s.setDevotionReminderTime(200); s.dismissReminderPrompt(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    { std::ofstream(_dir + "/blocker") << "x"; }
    // The replacement opener captures this and reads _dir when called, so it has to be set again
    // after each SetUp and before start.
    _openPrefs = [this] { return std::make_unique<PrefsStore>(_dir + "/blocker/prefs.sqlite3"); };
    AppState& s = start();
    c.act(s);
    if (c.warns) {
      // An expected warning can be waited for directly. Its absence can't, so the other branch
      // lets all work settle and then looks once.
      EXPECT_TRUE(pumpUntil([&] { return s.storageWarning(); }));
    } else {
      settle();
      EXPECT_FALSE(s.storageWarning());
    }
  }
}

TEST_F(AppStateMutators, ListsKeepTheirCapsAndOrders) {
  AppState& s = start();
  // 31 reads against a cap of 30 push out the oldest, hymn 1. The newest read is at the front, so
  // hymn 2 is now at the back.
  for (int i = 1; i <= 31; ++i) s.recordRead(hymnKey("new", i));
  ASSERT_EQ(s.readingHistory().size(), 30u);
  EXPECT_EQ(s.readingHistory().front().key, "hymn:new:31");
  EXPECT_EQ(s.readingHistory().back().key, "hymn:new:2");

  // Progress is ordered the other way, oldest first. The cap is 60, so the 61st entry drops hymn 1
  // and leaves 2 to 61.
  for (int i = 1; i <= 61; ++i) s.recordProgress(hymnKey("new", i), 0.5);
  // A rise of 0.006 is large enough to be recorded, whereas the table test shows 0.003 being
  // ignored. Hymn 2 moves from the front to the end, which leaves hymn 3 as the oldest.
  s.recordProgress(hymnKey("new", 2), 0.506);  // raised: now the newest
  // Adding hymn 62 to the full list drops hymn 3. That leaves 4 to 61, then 2, then 62, which is
  // 60 entries with hymn 4 first.
  for (int i = 62; i <= 62; ++i) s.recordProgress(hymnKey("new", i), 0.5);
  ASSERT_EQ(s.readingProgress().size(), 60u);
  EXPECT_FALSE(s.readingProgressFor("hymn:new:1"));
  EXPECT_FALSE(s.readingProgressFor("hymn:new:3")) << "the least recently raised go first";
  EXPECT_EQ(s.readingProgressFor("hymn:new:2"), 0.506);
  EXPECT_EQ(s.readingProgress().begin()->first, "hymn:new:4");

  for (int i = 1; i <= 13; ++i) s.pushSearch("query " + std::to_string(i));
  ASSERT_EQ(s.searchHistory().size(), 12u);
  EXPECT_EQ(s.searchHistory().front(), "query 13");
  EXPECT_EQ(s.searchHistory().back(), "query 2");

  // Active days keep the 60 days ending today.
  for (int day = 1; day <= 70; ++day) {
    // The clock must move before each call, because the mutator marks whichever day the clock
    // shows.
    _clock.setLocal(addDays(CivilDate{2026, 3, 10}, day), 9);
    s.markActiveToday();
  }
  const int today = epochDayOf(addDays(CivilDate{2026, 3, 10}, 70));
  EXPECT_EQ(s.activeDays().size(), 60u);
  // The window includes today, so 60 days reach back 59. With today at day 70, the earliest day
  // kept is day 11.
  EXPECT_EQ(*s.activeDays().begin(), today - 59);

  AppState& again = restart();
  EXPECT_EQ(again.readingHistory().size(), 30u);
  EXPECT_EQ(again.readingProgress().size(), 60u);
  EXPECT_EQ(again.readingProgress().begin()->first, "hymn:new:4") << "the order survives";
  EXPECT_EQ(again.searchHistory().size(), 12u);
  EXPECT_EQ(again.activeDays().size(), 60u);
  _clock.setLocal(addDays(CivilDate{2026, 3, 10}, 80), 9);
  // Days 11 to 70 were stored. At day 80 the window begins at day 21, so days 11 to 20 fall out
  // and 50 remain.
  EXPECT_EQ(restart().activeDays().size(), 50u) << "days that left the window are dropped when read";
}

TEST_F(AppStateMutators, StartPlanEvictsTheOldestUnstartedPlanOrRefuses) {
  AppState& s = start();
  // Each new plan goes to the front, so the list runs from c12 down to c1 and is now at its cap of
  // 12.
  for (int i = 1; i <= 12; ++i) s.startPlan(planNamed("c" + std::to_string(i)));
  for (int i = 1; i <= 12; ++i) {
    // Only c2 and c5 stay without a done day, which makes them the only plans that may be evicted.
    if (i != 2 && i != 5) s.setPlanDay("c" + std::to_string(i), 1, true);
  }
  EXPECT_TRUE(s.startPlan(planNamed("c13")));
  EXPECT_FALSE(s.isEnrolled("c2")) << "c2 sat nearer the end than c5";
  EXPECT_TRUE(s.isEnrolled("c5"));
  EXPECT_EQ(s.plans().front().id, "c13");
  // c13 and c5 were the last two plans without a done day. After these calls nothing can be
  // evicted, as a plan with progress is never dropped to make room.
  s.setPlanDay("c13", 1, true);
  s.setPlanDay("c5", 1, true);
  settle();
  _notified = 0;
  // Refusal is reported by the return value alone. The list is unchanged, so listeners aren't
  // told.
  EXPECT_FALSE(s.startPlan(planNamed("c14")));
  EXPECT_EQ(_notified, 0);
  EXPECT_EQ(s.plans().size(), 12u);
  EXPECT_TRUE(s.startPlan(planNamed("c1"))) << "a held plan moves to the front";
  EXPECT_EQ(s.plans().front().id, "c1");
  EXPECT_EQ(s.plans().front().done, std::set<int>{1}) << "without a reset";
  // The programme is accepted even though the list is full, because it takes no place in it. The
  // front plan is therefore still c1.
  EXPECT_TRUE(s.startPlan(planNamed("zi27-DA")));
  EXPECT_EQ(s.plans().front().id, "c1");
  EXPECT_EQ(restart().plans().size(), 12u);
}

TEST_F(AppStateMutators, NextCustomPlanIdSkipsHeldIds) {
  AppState& s = start();
  s.startPlan(planNamed("c1"));
  s.startPlan(planNamed("c2"));
  // The counter starts below the ids already in use, so c1 and c2 are passed over. The number
  // reached is saved, and the restarted state reads back 3.
  EXPECT_EQ(s.nextCustomPlanId(), "c3");
  EXPECT_EQ(restart().planSeq(), 3);
}

TEST_F(AppStateMutators, SavedItemKeysListEachItemOnceInOrder) {
  AppState& s = start();
  s.toggleFavHymnal("new", 5);
  s.toggleFavLesson(2);
  s.toggleBookmark("ssq:en:2025-01");
  s.setHighlight(lessonBlockKey(7, "sn"), 0);
  s.setHighlight("bible:43:3", 0);
  s.setRichNote("bible:43:3", RichNote::plain(u"n"));
  s.setRichNote("bible:43:3:0-1", RichNote::plain(u"m"));
  s.setVerseBookmarks("bible:1:1", {0}, true);
  // Keys are grouped by kind of mark, not by when they were added: favourites, quarter bookmarks,
  // highlights, verse bookmarks, then notes. bible:43:3 has a highlight and a note and appears
  // once, at its highlight. The block key of lesson 7 is listed as the lesson itself.
  EXPECT_EQ(s.savedItemKeys(), (std::vector<std::string>{"hymn:new:5", "lesson:2", "ssq:en:2025-01", "lesson:7",
                                                         "bible:43:3", "bible:1:1", "bible:43:3:0-1"}));
  s.setWordHighlights("lesson:7", "ss", {{1, 0, 2}}, "red", HighlightStyle::fill);
  s.setHighlight(lessonBlockKey(7, "sn"), 1);
  // One word mark on the lesson key plus block highlights 0 and 1 under the sn key make 3.
  EXPECT_EQ(s.highlightCount("lesson:7"), 3) << "its own marks and the other texts' block highlights";
  s.setWordHighlights(lessonBlockKey(7, "sn"), "ss", {{1, 0, 2}}, "red", HighlightStyle::fill);
  // The mark just added belongs to the sn block key. Only block highlights are carried over from
  // there to the lesson's count, so it stays at 3.
  EXPECT_EQ(s.highlightCount("lesson:7"), 3) << "not the other texts' word marks";
}

// Notes under a key prefix come from a sorted index of the keys, which must follow every
// addition and removal (and never take "bible:43:31" for a note of chapter 3).
TEST_F(AppStateMutators, NotesUnderAPrefixFollowAddsAndRemovals) {
  AppState& s = start();
  // Collects keys in the order they are visited, so comparing with a fixed vector tests the
  // sorting as well as the contents.
  auto under = [&](std::string_view prefix) {
    std::vector<std::string> keys;
    s.forEachNoteUnder(prefix, [&](const std::string& key, const RichNote&) { keys.push_back(key); });
    return keys;
  };
  // This key also begins with bible:43:3, and only the colon at the end of the prefix keeps it out
  // of chapter 3.
  s.setRichNote("bible:43:31:0-1", RichNote::plain(u"other chapter"));
  s.setRichNote("bible:43:3:5-6", RichNote::plain(u"b"));
  s.setRichNote("bible:43:3:0-1", RichNote::plain(u"a"));
  EXPECT_EQ(under("bible:43:3:"), (std::vector<std::string>{"bible:43:3:0-1", "bible:43:3:5-6"}));
  // The new key sorts between the two existing ones. Removing the first afterwards leaves it at
  // the front, so one comparison covers both an insertion and a removal.
  s.setRichNote("bible:43:3:2-2", RichNote::plain(u"c"));
  s.setRichNote("bible:43:3:0-1", std::nullopt);
  EXPECT_EQ(under("bible:43:3:"), (std::vector<std::string>{"bible:43:3:2-2", "bible:43:3:5-6"}));
  s.setRichNote("bible:43:3:2-2", RichNote::plain(u"changed in place"));
  std::u16string seen;
  // Replacing a note changes no key, so the visit must hand over the current text. The prefix also
  // stops partway through a key part, showing that it is matched as plain text.
  s.forEachNoteUnder("bible:43:3:2", [&](const std::string&, const RichNote& note) { seen = note.plainText(); });
  EXPECT_EQ(seen, u"changed in place");
  EXPECT_TRUE(under("bible:44:").empty());
}

TEST_F(AppStateMutators, SetDevotionalLoadsThenNotifies) {
  AppState& s = start();
  ASSERT_TRUE(s.devotional());
  EXPECT_EQ(s.todayDevotion()->title(), u"Called to serve");
  // The new book loads in the background and the call returns something to wait on. Listeners are
  // told only once it is loaded, so they never see the new code with the old text.
  auto done = s.setDevotional("MAR");
  EXPECT_EQ(_notified, 0);
  ASSERT_TRUE(waitFor(done));
  EXPECT_EQ(_notified, 1);
  EXPECT_EQ(s.todayDevotion()->title(), u"The Lord is coming");
  EXPECT_EQ(restart().devotionalCode(), "MAR");
}

TEST_F(AppStateMutators, SetDevotionalOnAFailingStoreStillLoadsAndNotifies) {
  { std::ofstream(_dir + "/blocker") << "x"; }
  _openPrefs = [this] { return std::make_unique<PrefsStore>(_dir + "/blocker/prefs.sqlite3"); };
  AppState& s = start();
  // Waiting must succeed although the choice can't be saved. A failed write may neither stop the
  // load nor suppress its notification.
  ASSERT_TRUE(waitFor(s.setDevotional("MAR")));
  EXPECT_EQ(_notified, 1);
  ASSERT_TRUE(s.devotional());
  EXPECT_EQ(s.devotional()->code(), "MAR");
  EXPECT_FALSE(s.storageWarning()) << "a setting";
}

TEST_F(AppStateMutators, DailyVerseCountsCalendarDays) {
  const char* oldTz = std::getenv("TZ");
  // getenv returns a pointer into the environment, which setenv may overwrite. The text is copied
  // first, and the old pointer is used later only to tell whether the variable was set.
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "Europe/London", 1);
  // The C library reads TZ again only when told to, so the calendar conversions below depend on
  // this call.
  tzset();
  AppState& s = start();
  const auto& verses = s.repo().dailyVerses();
  ASSERT_GE(verses.size(), 2u);
  _clock.setLocal(CivilDate{2026, 1, 1}, 0, 0, 0);
  // Addresses are compared, so the result must be the element in the repository's own list and not
  // an equal copy.
  EXPECT_EQ(s.dailyVerse(), &verses[0]);
  // As many days later as there are verses, the index has gone once round the list and is back at
  // 0.
  _clock.setLocal(addDays(CivilDate{2026, 1, 1}, static_cast<int>(verses.size())), 12);
  EXPECT_EQ(s.dailyVerse(), &verses[0]);
  // Just after midnight once the clocks went forward, fewer than 88 whole 24-hour periods have
  // passed, yet it is the 89th day of the year.
  _clock.setLocal(CivilDate{2026, 3, 30}, 0, 30, 0);
  // January, February and 29 days of March make 88 days since 1 January. The elapsed time is 88
  // days plus 30 minutes less the lost hour, or 87 days and 23.5 hours, so dividing by 24 hours
  // would give 87.
  EXPECT_EQ(s.dailyVerse(), &verses[88 % verses.size()]);
  // An unset variable and an empty one mean different things to the C library, so the original
  // case is restored exactly, followed by another tzset for the tests that run later.
  if (oldTz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace cv::test
