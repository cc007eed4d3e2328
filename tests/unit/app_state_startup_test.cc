// AppState start-up: markers on a fresh store, settings read with their defaults, damaged and
// unusable stores, version corrections, and every one-time migration with its edge cases.
#include <fstream>
#include <stdexcept>

#include "platform/text.h"
#include "support/app_state_harness.h"

namespace cv::test {
namespace {

using Value = PrefsStore::Value;
using List = PrefsStore::StringList;

// Raw values are seeded into a store file, an AppState is started on it, and the result is checked
// both in memory and in the reopened file. Table tests call TearDown and SetUp for each row, so
// that no row sees what an earlier one stored. Migration tests often start more than once, because
// a marker left in the store must keep finished work from running again. To make writes fail, a
// test replaces _openPrefs before start() and sets it back to nullptr for the normal store.
class AppStateStartup : public AppStateHarness {};

// Markers are written even though there is nothing to migrate. Otherwise a later start could take
// data made in the meantime for old data and drop or convert it.
TEST_F(AppStateStartup, FreshStoreWritesEveryMarkerAndReachesReady) {
  AppState& s = start();
  EXPECT_TRUE(s.ready());
  EXPECT_FALSE(s.storageWarning());
  EXPECT_EQ(s.bibleLang(), "kjv");
  EXPECT_EQ(s.devotionalCode(), "OHC");
  auto store = reopen();
  EXPECT_EQ(store->getBool("notesMigratedV2"), true);
  EXPECT_EQ(store->getInt("pelkCorpusVersion"), 3);
  EXPECT_EQ(store->getInt("doctrineCorpusVersion"), 2);
  EXPECT_EQ(store->getInt("hymnCorpusVersion"), 2);
  EXPECT_EQ(store->getBool("hymnalConsolidated"), true);
  EXPECT_EQ(store->getInt("shonaFoldRepairVersion"), 1);
  EXPECT_EQ(store->getInt("kjvTextVersion"), 1);
  EXPECT_EQ(store->getInt("prefsSchema"), 3);
  for (const char* key : {"notesRich", "highlights", "hymnEdits"}) {
    ASSERT_TRUE(store->getString(key)) << key;
    // One decoder does for the three keys because only emptiness is tested; the assertion above is
    // what proves the key was written.
    EXPECT_TRUE(decodeNotes(store->getString(key)).empty()) << key;
  }
}

TEST_F(AppStateStartup, SettingsReadWithTheirDefaultsAndCorrections) {
  struct Case {
    const char* name;
    StoredValues stored;
    std::function<void(const AppState&)> check;
  };
  // Rows without checks of their own kind elsewhere: a scale of 2.5 is cut to the limit 1.8, while
  // an infinite one is thrown away for the default 1.0. Folders f1 and f7 with no stored counter
  // give 2, the number of folders and not the highest id.
  const std::vector<Case> cases = {
      {"legacy locale sn", {{"locale", Value(std::string("sn"))}},
       [](const AppState& s) {
         EXPECT_EQ(s.bibleLang(), "kjv") << "the fixture content has no Shona Bible, so the load's choice wins";
         // The legacy locale still decides the content language, though the Bible version had to
         // fall back.
         EXPECT_EQ(s.contentLang(), "sn");
       }},
      {"en reads as kjv", {{"bibleLang", Value(std::string("en"))}},
       [](const AppState& s) { EXPECT_EQ(s.bibleLang(), "kjv"); }},
      {"unknown theme and teacher ss language",
       {{"themeMode", Value(std::string("purple"))}, {"ssLang", Value(std::string("sn-teacher"))}},
       [](const AppState& s) {
         EXPECT_EQ(s.themeMode(), ThemeMode::system);
         // The teacher ending is dropped and the language kept: "sn-teacher" becomes "sn".
         EXPECT_EQ(s.ssLang(), "sn");
       }},
      {"text scale clamped", {{"textScale", Value(2.5)}}, [](const AppState& s) { EXPECT_EQ(s.textScale(), 1.8); }},
      {"infinite text scale", {{"textScale", Value(std::numeric_limits<double>::infinity())}},
       [](const AppState& s) { EXPECT_EQ(s.textScale(), 1.0); }},
      {"reminder time out of range", {{"reminderDevotionAt", Value(std::int64_t{1440})}, {"reminderProgrammeAt", Value(std::int64_t{0})}},
       [](const AppState& s) {
         // 1440 is 24 * 60, one past the last minute of a day (1439), so the default 330, or 5:30,
         // is used. 0 is midnight and a valid time, so it must not be taken for "not set".
         EXPECT_EQ(s.reminderDevotionAt(), 330);
         EXPECT_EQ(s.reminderProgrammeAt(), 0);
       }},
      {"split version equal to primary",
       {{"bibleLang", Value(std::string("web"))}, {"bibleSplitLang", Value(std::string("web"))}, {"bibleSplit", Value(true)}},
       [](const AppState& s) {
         EXPECT_EQ(s.bibleLang(), "web");
         // Two panes of the same version make no split, so the primary stays and both the switch
         // and the second version are cleared.
         EXPECT_FALSE(s.bibleSplit());
         EXPECT_FALSE(s.bibleSplitLang());
       }},
      {"split on without a second version", {{"bibleSplit", Value(true)}},
       [](const AppState& s) { EXPECT_FALSE(s.bibleSplit()); }},
      {"split on with a missing version", {{"bibleSplit", Value(true)}, {"bibleSplitLang", Value(std::string("bsb"))}},
       [](const AppState& s) {
         // Leaving the switch on without a usable version would open a split view with nothing to
         // show in its second pane, so both go together.
         EXPECT_FALSE(s.bibleSplit());
         EXPECT_FALSE(s.bibleSplitLang());
       }},
      {"usable split view", {{"bibleSplit", Value(true)}, {"bibleSplitLang", Value(std::string("web"))}},
       [](const AppState& s) {
         EXPECT_TRUE(s.bibleSplit());
         EXPECT_EQ(s.bibleSplitLang(), "web");
         // The repository has to learn of the second version as well, not just the setting.
         EXPECT_EQ(s.repo().splitKey(), "web");
       }},
      {"search versions that no longer exist", {{"searchVersions", Value(List{"bsb", "web"})}},
       [](const AppState& s) { EXPECT_EQ(s.searchVersions(), std::vector<std::string>{"web"}); }},
      {"stored empty search versions", {{"searchVersions", Value(List{})}},
       [](const AppState& s) { EXPECT_EQ(s.searchVersions(), std::vector<std::string>{"kjv"}); }},
      {"unknown devotional", {{"devotionalCode", Value(std::string("NOPE"))}},
       [](const AppState& s) { EXPECT_EQ(s.devotionalCode(), "OHC"); }},
      {"missing bible version", {{"bibleLang", Value(std::string("nd"))}},
       [](const AppState& s) {
         // The repository's own choice is taken over, so state and content name the same version.
         // The next line rules out that both merely repeat the missing one.
         EXPECT_EQ(s.bibleLang(), s.repo().primaryKey());
         EXPECT_NE(s.bibleLang(), "nd");
       }},
      {"folder counter defaults to the folder count",
       {{"folders", Value(std::string(R"([{"id":"f1","name":"A"},{"id":"f7","name":"B"}])"))}},
       [](const AppState& s) { EXPECT_EQ(s.folderSeq(), 2); }},
      {"favourite ids skip junk",
       {{"favHymnal_new", Value(List{"3", "x", "", "12"})}, {"favLessons", Value(List{"4", "4.5"})}},
       [](const AppState& s) {
         // "x" and the empty string are skipped one by one, and the good ids around them keep
         // their order.
         EXPECT_EQ(s.favHymnals().at("new").items(), (std::vector<int>{3, 12}));
         EXPECT_EQ(s.favLessons().items(), std::vector<int>{4});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Done by hand because gtest runs these once per test and not once per row.
    TearDown();
    SetUp();
    seed(c.stored);
    c.check(start());
  }
}

// Collections and names get a number, numbers and switches get text, and lists get a boolean. The
// migration markers are among them, so the migrations too must get through start-up with markers
// that do not read.
TEST_F(AppStateStartup, StartupReachesReadyWhenEveryKeyHoldsTheWrongType) {
  StoredValues junk;
  for (const char* key : {"bibleLang", "contentLang", "hymnLang", "cisHymnLang", "ssLang", "typeface", "themeMode",
                          "devotionalCode", "bibleSplitLang", "locale", "highlights", "wordHighlights",
                          "verseBookmarks", "notesRich", "notes", "folders", "folderItems", "readingHistory",
                          "activeDays", "readingProgress", "plans", "programmes", "hymnEdits", "lessonEdits"}) {
    junk.emplace_back(key, Value(std::int64_t{7}));
  }
  for (const char* key : {"textScale", "folderSeq", "planSeq", "reminderDevotionAt", "reminderProgrammeAt",
                          "pelkCorpusVersion", "doctrineCorpusVersion", "hymnCorpusVersion", "shonaFoldRepairVersion",
                          "kjvTextVersion", "bibleSplit", "redLetter", "strongsEnabled", "reminderDevotion",
                          "reminderProgramme", "reminderPromptDone", "notesMigratedV2", "hymnalConsolidated",
                          "shonaFoldRepairedV1"}) {
    junk.emplace_back(key, Value(std::string("not this type")));
  }
  for (const char* key : {"searchHistory", "searchVersions", "favHymnal_new", "favLessons", "favBeliefs",
                          "ssBookmarks", "devotionBookmarks", "favHymns"}) {
    junk.emplace_back(key, Value(true));
  }
  seed(junk);
  AppState& s = start();
  EXPECT_TRUE(s.ready());
  EXPECT_EQ(s.bibleLang(), "kjv");
  EXPECT_EQ(s.textScale(), 1.0);
  // This switch is on by default, so reading the wrong type as false would show here.
  EXPECT_TRUE(s.redLetter());
  EXPECT_TRUE(s.highlights().empty());
  EXPECT_TRUE(s.searchHistory().empty());
  // A value of the wrong type is not a failed write, so the user is not warned about storage.
  EXPECT_FALSE(s.storageWarning());
}

// Damage costs as little as possible. A text that does not parse, or has an array where an object
// belongs, gives an empty collection; in a readable list just the bad entries go.
TEST_F(AppStateStartup, DamagedCollectionTextsAreSkippedAndStartupGoesOn) {
  seed({{"highlights", Value(std::string("{not json"))},
        {"notesRich", Value(std::string("[1,2,3]"))},
        {"readingHistory", Value(std::string(R"([{"k":"bible:43:3","v":16},"junk",{"k":5}])"))}});
  AppState& s = start();
  EXPECT_TRUE(s.highlights().empty());
  EXPECT_TRUE(s.notes().empty());
  ASSERT_EQ(s.readingHistory().size(), 1u);
  // The bare string and the entry whose key is a number are left out, and the whole entry between
  // them and the start of the list survives.
  EXPECT_EQ(s.readingHistory()[0], (ReadingEntry{"bible:43:3", 16}));
}

TEST_F(AppStateStartup, UnusableStoreReachesReadyAndWarnsOnTheFirstUserDataWrite) {
  { std::ofstream(_dir + "/blocker") << "x"; }
  // "blocker" is a regular file, so no directory or database can exist beneath it and the open has
  // to fail.
  _openPrefs = [this] { return std::make_unique<PrefsStore>(_dir + "/blocker/prefs.sqlite3"); };
  AppState& s = start();
  EXPECT_TRUE(s.ready());
  pumpFor(std::chrono::milliseconds(50));
  // Time passes and a frame is drawn before the check, so a warning raised late would be caught
  // too.
  _frames.frameDrawn();
  EXPECT_FALSE(s.storageWarning()) << "start-up writes nothing a user made";

  s.setTextScale(1.2);  // a setting fails silently
  pumpFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(s.storageWarning());

  // Unlike the text scale, a highlight is something the user made, so losing it on disk must be
  // reported.
  s.setHighlight("bible:1:1", 0);
  EXPECT_TRUE(pumpUntil([&] { return s.storageWarning(); }));
  EXPECT_EQ(s.highlightAt("bible:1:1", 0)->color, "default") << "the change stays in memory";
}

TEST_F(AppStateStartup, StoreOpeningTellsHowInitFoundTheStore) {
  using State = PrefsStore::OpenState;
  {
    // This AppState never gets init called, so the empty openPrefs is not needed and the report
    // keeps its default value.
    AppState idle(AppStateServices{.openPrefs = {}, .assets = _assets, .clock = _clock, .frames = _frames,
                                   .memory = _memory, .lifecycle = _lifecycle, .workers = WorkerPool::shared(),
                                   .scheduler = nullptr, .text = {}});
    EXPECT_EQ(idle.storeOpening(), StoreOpening{}) << "nothing to tell before init";
  }

  // An unreadable file: kept aside, and the fresh store takes the session's edits.
  { std::ofstream(_path) << "not a database"; }
  AppState& recovered = start();
  const StoreOpening found = recovered.storeOpening();
  EXPECT_EQ(found.state, State::Recovered);
  EXPECT_EQ(found.path, _path);
  // Reading the moved file shows that the old bytes survive, which comparing the path alone would
  // not.
  EXPECT_EQ(readFile(found.movedAside), "not a database");
  recovered.setHighlight("bible:43:3", 2);
  EXPECT_TRUE(reopen()->contains("highlights"));

  // By now _path holds the healthy database made by the recovery, so the first row, which opens it
  // the normal way, reports Opened. A null open function selects that normal way.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PrefsStore>()> open;
    StoreOpening want;
  } cases[] = {
      {"opened", nullptr, {State::Opened, PrefsStore::OpenFailure::none, _path, ""}},
      {"full disk",
       [this] {
         PrefsStore::Options noRoom;
         // One page is taken up by SQLite's header and schema, and a table needs a page of its
         // own, so the store cannot be set up.
         noRoom.maxPageCount = 1;
         return std::make_unique<PrefsStore>(_dir + "/full/prefs.sqlite3", noRoom);
       },
       {State::Unusable, PrefsStore::OpenFailure::full, _dir + "/full/prefs.sqlite3", ""}},
      {"no store made", [] () -> std::unique_ptr<PrefsStore> { throw std::runtime_error("no store"); },
       {State::Unusable, PrefsStore::OpenFailure::other, "", ""}},
  };
  for (Case& c : cases) {
    _openPrefs = c.open;
    // The whole report is compared. When the factory throws there is no store to name a path, so
    // path is empty there.
    EXPECT_EQ(start().storeOpening(), c.want) << c.name;
  }
}

// The split goes by id: the programme's entry moves with its three days, while "bible-year" stays
// in plans although it has no days done.
TEST_F(AppStateStartup, ProgrammeProgressKeptAmongPlansMovesToProgrammes) {
  seed({{"plans", Value(std::string(R"([{"id":"zi27-DA","d":[[1,3]],"s":20727},{"id":"bible-year","d":[],"s":20500}])"))}});
  AppState& s = start();
  ASSERT_EQ(s.plans().size(), 1u);
  EXPECT_EQ(s.plans()[0].id, "bible-year");
  ASSERT_EQ(s.programmes().size(), 1u);
  EXPECT_EQ(s.programmes()[0].done, (std::set<int>{1, 2, 3}));
  auto store = reopen();
  EXPECT_EQ(decodePlanProgress(store->getString("plans")).size(), 1u);
  EXPECT_EQ(decodePlanProgress(store->getString("programmes")).at(0).done.size(), 3u);
}

// ---- migrations -------------------------------------------------------------------------

const char* const kPelkAndBible = R"({"pelk:DA:3":{"0":"yellow"},"bible:43:3":{"15":"blue"}})";

// A missing marker is not treated as an old version. Only a stored number below the current 3
// tells that the annotations were made against an older text, so only the row with 2 loses them.
TEST_F(AppStateStartup, PelkMarkerDecidesWhetherBookAnnotationsAreDropped) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> marker;
    bool pelkKept;
  };
  const Case cases[] = {{"absent marker keeps both", std::nullopt, true},
                        {"older marker drops book keys", 2, false},
                        {"current marker keeps both", 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StoredValues stored = {
        {"highlights", Value(std::string(kPelkAndBible))},
        {"notesRich", Value(std::string(R"({"pelk:DA:3:0-1":{"spans":[{"t":"n"}]}})"))},
        {"folderItems", Value(std::string(R"({"pelk:DA:3":"f1","bible:43:3":"f1"})"))},
        {"readingHistory", Value(std::string(R"([{"k":"pelk:DA:3"},{"k":"bible:43:3"}])"))},
    };
    // The marker is seeded only when the row has one, since its absence is a case of its own.
    if (c.marker) stored.emplace_back("pelkCorpusVersion", Value(*c.marker));
    seed(stored);
    AppState& s = start();
    // The Bible entries share their collections with the book entries, which shows that the drop
    // goes by key and does not clear a collection.
    EXPECT_TRUE(s.isHighlighted("bible:43:3", 15));
    EXPECT_EQ(s.isHighlighted("pelk:DA:3", 0), c.pelkKept);
    EXPECT_EQ(s.hasNote("pelk:DA:3:0-1"), c.pelkKept);
    EXPECT_EQ(s.folderOf("pelk:DA:3").has_value(), c.pelkKept);
    EXPECT_EQ(s.readingHistory().size(), c.pelkKept ? 2u : 1u);
    auto store = reopen();
    EXPECT_EQ(store->getInt("pelkCorpusVersion"), 3);
    // The file is checked besides memory: the marker is now current, so book keys left on disk
    // would come back at the next start and never be dropped.
    EXPECT_EQ(decodeHighlights(store->getString("highlights")).contains("pelk:DA:3"), c.pelkKept);
    EXPECT_EQ(decodeHistory(store->getString("readingHistory")).size(), c.pelkKept ? 2u : 1u);
  }
}

// Entries of the hymnals "shona" and "cis" move to "cis_shona" under the same hymn numbers. Where
// two entries meet on one new key, each kind of data has its own rule: highlights merge by line,
// notes are joined and edits keep one.
TEST_F(AppStateStartup, ShonaHymnalsFoldIntoOneWithCollidingHighlightsNotesAndEdits) {
  seed({
      {"highlights", Value(std::string(R"({"hymn:shona:5":{"2":"green","3":"red"},"hymn:cis:5":{"2":"blue"}})"))},
      {"notesRich", Value(std::string(R"({"hymn:shona:7":{"ref":"Hymn 7","spans":[{"t":"A"}]},)"
                                      R"("hymn:cis:7":{"spans":[{"t":"B","b":true}]},)"
                                      R"("hymn:cis:9:0.1-1.4":{"spans":[{"t":"C"}]}})"))},
      {"hymnEdits", Value(std::string(R"({"hymnEdit:shona:5:sn":{"title":"Old","verses":["x"]},)"
                                      R"("hymnEdit:cis:5:sn":{"title":"Newer","verses":["y"]}})"))},
      {"favHymnal_shona", Value(List{"5", "7"})},
      {"favHymnal_cis", Value(List{"7", "9"})},
      {"favHymns", Value(List{"11"})},
  });
  AppState& s = start();
  EXPECT_FALSE(s.highlights().contains("hymn:shona:5"));
  EXPECT_FALSE(s.highlights().contains("hymn:cis:5"));
  EXPECT_EQ(s.highlightAt("hymn:cis_shona:5", 2)->color, "blue") << "the later hymnal wins a collision";
  EXPECT_EQ(s.highlightAt("hymn:cis_shona:5", 3)->color, "red");

  const RichNote* joined = s.richNote("hymn:cis_shona:7");
  ASSERT_NE(joined, nullptr);
  // Neither note may be lost, so the texts are joined with a blank line between. The reference
  // comes from the one note that has it, and bold stays on its own span.
  EXPECT_EQ(joined->plainText(), u"A\n\nB");
  EXPECT_EQ(joined->ref, "Hymn 7");
  EXPECT_TRUE(joined->spans.back().bold);
  // What follows the hymn number in the key, here the anchor 0.1-1.4, is carried over unchanged.
  EXPECT_TRUE(s.hasNote("hymn:cis_shona:9:0.1-1.4"));
  EXPECT_FALSE(s.notes().contains("hymn:cis:7"));

  EXPECT_EQ(s.hymnEdits().size(), 1u) << "an edit already moved is not replaced";
  EXPECT_TRUE(s.hasHymnEdit("cis_shona", 5, "sn"));

  // The lists are appended in turn without repeats: 5 and 7 from shona, 11 from favHymns, then
  // cis, whose 7 is already there, so only 9 is added.
  EXPECT_EQ(s.favHymnals().at("cis_shona").items(), (std::vector<int>{5, 7, 11, 9}));
  // The old hymnal keeps an entry in the map, now empty; at() would throw if the entry were gone.
  EXPECT_TRUE(s.favHymnals().at("shona").empty());

  auto store = reopen();
  EXPECT_EQ(store->getStringList("favHymnal_cis_shona"), (List{"5", "7", "11", "9"}));
  EXPECT_FALSE(store->contains("favHymnal_shona"));
  EXPECT_FALSE(store->contains("favHymnal_cis"));
  EXPECT_FALSE(store->contains("favHymns"));
  EXPECT_EQ(store->getBool("hymnalConsolidated"), true);
  EXPECT_EQ(decodeNotes(store->getString("notesRich")).at("hymn:cis_shona:7").plainText(), u"A\n\nB");

  // Nothing of it is lost or doubled across another start.
  AppState& again = start();
  // A second fold over the same data would show as a longer list here or as a note holding its
  // text twice.
  EXPECT_EQ(again.favHymnals().at("cis_shona").items(), (std::vector<int>{5, 7, 11, 9}));
  EXPECT_EQ(again.richNote("hymn:cis_shona:7")->plainText(), u"A\n\nB");
}

// The old keys may be removed only once their merged copy is stored. This start-up cannot store
// the copy, so the old list has to remain the good one.
TEST_F(AppStateStartup, HymnalFoldWhoseMergedListFailsKeepsTheOldKeysAndFoldsAgain) {
  // A favourite list too large for the space left: its merged copy cannot be written.
  List many;
  for (int n = 1; n <= 20000; ++n) many.push_back(std::to_string(n));
  seed({{"favHymnal_shona", Value(many)},
        {"highlights", Value(std::string(R"({"hymn:shona:5":{"2":"green"}})"))},
        {"notesRich", Value(std::string(R"({"hymn:shona:7":{"spans":[{"t":"A"}]},"hymn:cis:7":{"spans":[{"t":"B"}]}})"))}});
  // The cap is the pages the file has now plus four, 16 KB more. The digits of the numbers 1 to
  // 20000 alone take 88,894 bytes, so a second copy of the list does not fit.
  const auto pages = static_cast<std::int64_t>(fs::file_size(_path) / 4096) + 4;
  _openPrefs = [this, pages] {
    PrefsStore::Options capped;
    capped.maxPageCount = pages;
    return std::make_unique<PrefsStore>(_path, capped);
  };
  AppState& s = start();
  // The session still works with the merged list, though it could not be saved.
  EXPECT_EQ(s.favHymnals().at("cis_shona").size(), many.size());
  {
    auto store = reopen();
    EXPECT_EQ(store->getStringList("favHymnal_shona"), many) << "the old favourites stay until their copy is stored";
    EXPECT_FALSE(store->contains("favHymnal_cis_shona"));
    // An unset marker is what makes the next start try the fold again.
    EXPECT_FALSE(store->contains("hymnalConsolidated"));
  }
  // Going back to the normal opening lifts the page limit, so the retry has room.
  _openPrefs = nullptr;
  AppState& again = start();
  EXPECT_EQ(again.favHymnals().at("cis_shona").size(), many.size());
  // The first start may have stored some of the merged data already. Joining again on top of that
  // would give more than one A and one B.
  EXPECT_EQ(again.richNote("hymn:cis_shona:7")->plainText(), u"A\n\nB") << "joined once, whatever was stored before";
  EXPECT_EQ(again.highlightAt("hymn:cis_shona:5", 2)->color, "green");
  auto store = reopen();
  EXPECT_FALSE(store->contains("favHymnal_shona"));
  EXPECT_EQ(store->getStringList("favHymnal_cis_shona")->size(), many.size());
  EXPECT_EQ(store->getBool("hymnalConsolidated"), true);
}

// Notes on prose words stored one below their units are renumbered by unit once, with the
// folder filings of their keys; Bible notes, whole-unit anchors and other keys keep theirs.
TEST_F(AppStateStartup, ProseWordNotesAreRenumberedByUnitOnce) {
  // A row is either a store without the marker, where the keys must move, or one that has it,
  // where the same keys must be left as they are.
  struct Case {
    const char* name;
    std::optional<std::int64_t> stage;
    bool notesMoved, filingsMoved;
  };
  const Case cases[] = {
      {"never run", std::nullopt, true, true},
      {"done", 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StoredValues stored = {
        {"notesRich",
         Value(std::string(
             R"({"pelk:DA:3:0.0-0.5":{"spans":[{"t":"first"}]},)"
             R"("pelk:DA:3:1.2-3.8":{"spans":[{"t":"middle"}]},)"
             R"("pelk:DA:3:2.0-2.4":{"spans":[{"t":"next"}]},)"
             R"("ssday:en:2026-01:3:2:10000.1-10000.9":{"spans":[{"t":"story"}]},)"
             R"("ssteach:en-teacher:2026-01:3:1002.0-1002.3":{"spans":[{"t":"teach"}]},)"
             R"("pelk:DA:3:4-5":{"spans":[{"t":"units"}]},)"
             R"("bible:43:3:2.0-2.5":{"spans":[{"t":"bible"}]},)"
             R"("pelk:DA:3":{"spans":[{"t":"chapter"}]}})"))},
        {"folderItems",
         Value(std::string(R"({"pelk:DA:3:1.2-3.8":"f1","bible:43:3:2.0-2.5":"f1"})"))},
    };
    if (c.stage) stored.emplace_back("proseNoteUnitsVersion", Value(*c.stage));
    seed(stored);
    // The second start is the real test of the marker: another run would shift 1.0-1.5 on to
    // 2.0-2.5.
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run == 0 ? "first start" : "second start");
      AppState& s = start();
      // A missing note reads as "-", so one comparison covers both where a note is and where it
      // must not be.
      const auto text = [&](const std::string& key) {
        const RichNote* n = s.richNote(key);
        return n ? text::u8(n->plainText()) : std::string("-");
      };
      const bool n = c.notesMoved;
      EXPECT_EQ(text("pelk:DA:3:1.0-1.5"), n ? "first" : "-");
      // The number before each dot goes up by one and the word after it stays: 1.2-3.8 becomes
      // 2.2-4.8. Both ends of a range move.
      EXPECT_EQ(text("pelk:DA:3:2.2-4.8"), n ? "middle" : "-");
      EXPECT_EQ(text("pelk:DA:3:3.0-3.4"), n ? "next" : "-");
      // The old place of "next" must be free after the move, since the key is replaced and not
      // copied.
      EXPECT_EQ(text("pelk:DA:3:2.0-2.4"), n ? "-" : "next");
      EXPECT_EQ(text("ssday:en:2026-01:3:2:10001.1-10001.9"), n ? "story" : "-");
      EXPECT_EQ(text("ssteach:en-teacher:2026-01:3:1003.0-1003.3"), n ? "teach" : "-");
      // An anchor without a dot names whole units and not words, so it is already right. The Bible
      // key below does have dots, and is spared because of its kind.
      EXPECT_EQ(text("pelk:DA:3:4-5"), "units");
      EXPECT_EQ(text("bible:43:3:2.0-2.5"), "bible");
      EXPECT_EQ(text("pelk:DA:3"), "chapter");
      // The eight seeded notes are still eight, so none was lost by landing on another's key or
      // left behind as a double.
      EXPECT_EQ(s.notes().size(), 8u);
      // Filings are stored by note key, so one that did not follow its note would point at
      // nothing.
      EXPECT_EQ(s.folderOf("pelk:DA:3:2.2-4.8").has_value(), c.filingsMoved);
      EXPECT_EQ(s.folderOf("pelk:DA:3:1.2-3.8").has_value(), !c.filingsMoved);
      EXPECT_EQ(s.folderOf("bible:43:3:2.0-2.5"), std::optional<std::string>("f1"));
      auto store = reopen();
      EXPECT_EQ(store->getInt("proseNoteUnitsVersion"), 1);
      EXPECT_TRUE(decodeNotes(store->getString("notesRich"))
                      .contains(n ? "pelk:DA:3:2.2-4.8" : "pelk:DA:3:1.2-3.8"));
    }
  }
}

// The version marker decides whenever it is present: 0 repairs in spite of a true legacy flag, and
// 1 does not in spite of a false one. Without it, a true legacy flag means the work is done, and
// then no version is written.
TEST_F(AppStateStartup, FoldRepairFollowsItsTwoMarkers) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> version;
    std::optional<bool> legacy;
    bool repaired;
    std::optional<std::int64_t> versionAfter;
  };
  const Case cases[] = {
      {"no markers", std::nullopt, std::nullopt, true, 1},
      {"legacy marker false", std::nullopt, false, true, 1},
      {"legacy marker true", std::nullopt, true, false, std::nullopt},
      {"current marker beats a false legacy one", 1, false, false, 1},
      {"older marker", 0, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Of two neighbouring hymns only number 8 is touched by the repair; 9 shows that it does not
    // clear the whole hymnal. The fold is marked as done, to keep that migration out of this test.
    StoredValues stored = {{"highlights", Value(std::string(R"({"hymn:cis_shona:8":{"0":"red"},"hymn:cis_shona:9":{"0":"red"}})"))},
                           {"hymnalConsolidated", Value(true)}};
    if (c.version) stored.emplace_back("shonaFoldRepairVersion", Value(*c.version));
    if (c.legacy) stored.emplace_back("shonaFoldRepairedV1", Value(*c.legacy));
    seed(stored);
    AppState& s = start();
    EXPECT_EQ(s.hasHighlights("hymn:cis_shona:8"), !c.repaired);
    EXPECT_TRUE(s.hasHighlights("hymn:cis_shona:9"));
    auto store = reopen();
    EXPECT_EQ(store->getInt("shonaFoldRepairVersion"), c.versionAfter);
  }
}

// The drop is narrow: lesson 13 goes and 14 stays, and of the word marks only those made on "kjv"
// go.
TEST_F(AppStateStartup, StaleHighlightsAndKjvWordMarksAreDroppedOnce) {
  seed({{"highlights", Value(std::string(R"({"lesson:13":{"0":"red"},"lesson:14":{"0":"red"},"hymn:new:262":{"1":"red"}})"))},
        {"wordHighlights",
         Value(std::string(R"({"bible:43:3":[[16,0,3,"red","kjv"],[16,0,3,"red","web"]],"bible:1:1":[[1,0,2,"red","kjv"]]})"))}});
  AppState& s = start();
  EXPECT_FALSE(s.hasHighlights("lesson:13"));
  EXPECT_TRUE(s.hasHighlights("lesson:14"));
  EXPECT_FALSE(s.hasHighlights("hymn:new:262"));
  const auto stored = decodeWordHighlights(reopen()->getString("wordHighlights"));
  EXPECT_FALSE(stored.contains("bible:1:1")) << "a key left without marks goes";

  // With the markers stored, new data under the same keys stays.
  AppState& again = start();
  EXPECT_TRUE(again.wordMarksIn("bible:1:1").empty());
  // The same keys are filled again and must outlive the next start. A drop that ran at each start
  // would delete what the user has just marked.
  again.setHighlight("lesson:13", 0);
  again.setWordHighlights("bible:1:1", "kjv", {{1, 0, 2}}, "red", HighlightStyle::fill);
  AppState& third = restart();
  EXPECT_TRUE(third.isHighlighted("lesson:13", 0));
  EXPECT_EQ(third.wordMarksIn("bible:1:1").size(), 1u);
}

// Three cases in one store: a note that is converted, one of blanks only that gives no rich note,
// and one whose key already has a rich note, which wins over the old text.
TEST_F(AppStateStartup, LegacyPlainNotesBecomeRichNotesWithoutReplacingOnes) {
  seed({{"notes", Value(std::string(R"({"bible:43:3":"For God so loved","bible:1:1":"   ","hymn:new:1":"old"})"))},
        {"notesRich", Value(std::string(R"({"hymn:new:1":{"spans":[{"t":"new"}]}})"))}});
  AppState& s = start();
  EXPECT_EQ(s.noteFor("bible:43:3"), u"For God so loved");
  EXPECT_FALSE(s.richNote("bible:1:1"));
  EXPECT_EQ(s.noteFor("hymn:new:1"), u"new");
  auto store = reopen();
  EXPECT_TRUE(store->contains("notes")) << "the legacy key stays";
  // A later deletion is not undone by the next start.
  AppState& again = start();
  // As the legacy text is still in the store, only the marker keeps the next start from converting
  // it again and bringing the deleted note back.
  again.setRichNote("bible:43:3", std::nullopt);
  EXPECT_FALSE(restart().richNote("bible:43:3"));
}

// A migration may set its marker only after its data is written; with the marker set first, the
// old notes would never be converted.
TEST_F(AppStateStartup, MigrationWhoseWriteFailsKeepsItsMarkerUnsetAndRunsAgain) {
  const std::string big(300 * 1024, 'n');
  seed({{"notes", Value(std::string(R"({"bible:43:3":")") + big + R"("})")}});
  // The rich copy needs about another 300 KB, and the cap leaves four pages, 16 KB.
  const auto pages = static_cast<std::int64_t>(fs::file_size(_path) / 4096) + 4;
  _openPrefs = [this, pages] {
    PrefsStore::Options capped;
    capped.maxPageCount = pages;
    return std::make_unique<PrefsStore>(_path, capped);
  };
  AppState& s = start();
  EXPECT_TRUE(s.ready());
  // The converted notes are user data, so their failed write raises the warning even during
  // start-up.
  EXPECT_TRUE(pumpUntil([&] { return s.storageWarning(); })) << "the failed notes write is reported";
  EXPECT_TRUE(s.hasNote("bible:43:3"));
  {
    auto store = reopen();
    EXPECT_FALSE(store->contains("notesMigratedV2"));
    EXPECT_FALSE(store->contains("notesRich"));
    // One migration's failure must not stop the others, and this small marker still fits under the
    // cap.
    EXPECT_EQ(store->getInt("kjvTextVersion"), 1) << "the other migrations still finish";
  }
  _openPrefs = nullptr;
  AppState& again = start();
  // The text is plain ASCII, so its length in UTF-16 units equals the number of bytes seeded and a
  // cut-off copy would show.
  EXPECT_EQ(again.noteFor("bible:43:3")->size(), big.size());
  auto store = reopen();
  EXPECT_EQ(store->getBool("notesMigratedV2"), true);
  EXPECT_EQ(decodeNotes(store->getString("notesRich")).size(), 1u);
}

}  // namespace
}  // namespace cv::test
