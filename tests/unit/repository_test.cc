// Content repository: the start-up load on fixture content, the primary Bible choice, shared
// lazy loads, devotionals, eviction on memory pressure, and start-up over broken files.
#include "data/repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

namespace fs = std::filesystem;
using BiblePtr = ContentRepository::BiblePtr;

const fs::path kFixtures = CV_FIXTURES_DIR;

// The content fixtures, the repository's additions and the study files, as one asset tree.
void putFixtureContent(MemoryAssetBundle& bundle) {
  // The three directories are flattened into one by file name. Where a name occurs twice the later
  // directory wins, because put replaces an entry, as the tests that overwrite fixture files also
  // rely on.
  for (const fs::path& dir : {kFixtures / "content/assets/data", kFixtures / "repository/assets/data",
                             kFixtures / "study"}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      bundle.put("assets/data/" + entry.path().filename().string(), test::readFile(entry.path()));
    }
  }
}

std::string data(const std::string& file) { return "assets/data/" + file; }

// Copies of the WEB text under the four versions the fixtures lack.
void addOtherVersions(MemoryAssetBundle& bundle) {
  const std::string web = test::readFile(kFixtures / "content/assets/data/bible_web.json");
  for (const char* file : {"bible_asv.json", "bible_bsb.json", "bible_sn.json", "bible_nd.json"}) {
    bundle.put(data(file), web);
  }
}

// Lists the versions on offer, whether loaded or not; loadedKeys lists the Bibles now in memory.
// The tests compare both, because eviction changes the second and leaves the first alone.
std::vector<std::string> versionKeys(const ContentRepository& repo) {
  std::vector<std::string> out;
  for (const auto& v : repo.versions()) out.push_back(v.key());
  return out;
}

std::vector<std::string> loadedKeys(const ContentRepository& repo) {
  std::vector<std::string> out;
  for (const auto& [key, bible] : repo.bibles()) out.push_back(key);
  return out;
}

// Runs one repository at a time on an in-memory bundle. A test first alters the bundle, then calls
// start(), since the eager files are read during that load; files changed later affect only lazy
// loads still to come.
class RepositoryTest : public ::testing::Test {
 protected:
  RepositoryTest() { fresh(); }

  // A new bundle holding the fixture content (and no repository on the old one).
  void fresh() {
    // The repository was built on the old bundle, so it has to go before the next line destroys
    // that bundle.
    repo.reset();
    bundlePtr = std::make_unique<MemoryAssetBundle>();
    putFixtureContent(*bundlePtr);
  }

  // Replaces any earlier repository, runs the start-up load and waits for it. The returned
  // reference holds until the next start() or fresh().
  ContentRepository& start(std::string_view preferred = "kjv", std::string_view devotional = "md") {
    repo.reset();
    repo = std::make_unique<ContentRepository>(bundle(), memory, pool);
    const Future<void> done = repo->load(preferred, devotional);
    // EXPECT and not ASSERT, here and in await: the ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_TRUE(test::waitFor(done));
    EXPECT_TRUE(done.hasValue());
    return *repo;
  }

  template <class T>
  static T await(const Future<T>& f) {
    EXPECT_TRUE(test::waitFor(f));
    return *f.peek();
  }

  MemoryAssetBundle& bundle() { return *bundlePtr; }

  // The order of these members matters. They are destroyed from last to first, so the repository
  // goes before the memory source, the bundle and the pool it was built on.
  WorkerPool pool{2};
  std::unique_ptr<MemoryAssetBundle> bundlePtr;
  FakeMemoryPressure memory;
  std::unique_ptr<ContentRepository> repo;
};

TEST_F(RepositoryTest, LoadsTheEagerContent) {
  // "en" is another name for kjv, and "zz" is no devotional code, so this start also runs through
  // the handling of both.
  ContentRepository& r = start("en", "zz");
  EXPECT_EQ(r.primaryKey(), "kjv");
  EXPECT_EQ(versionKeys(r), (std::vector<std::string>{"kjv", "web"}));
  EXPECT_EQ(loadedKeys(r), (std::vector<std::string>{"kjv"}));  // only the primary at start-up
  EXPECT_FALSE(r.bibleEn()->isEmpty());

  std::vector<int> hymnNumbers;
  for (const auto& h : r.hymns()) hymnNumbers.push_back(h.number());
  EXPECT_TRUE(std::is_sorted(hymnNumbers.begin(), hymnNumbers.end()));
  EXPECT_EQ(hymnNumbers.size(), 8u);  // two entries rejected by the hymn reader
  EXPECT_TRUE(r.hasCisHymnal());
  EXPECT_EQ(r.beliefsEn().size(), 3u);
  EXPECT_EQ(r.lessonsEn().size(), 4u);
  EXPECT_EQ(r.lessonByNumber(r.beliefsEn(), 1)->number(), 1);
  // A number that is not in the list gives a null pointer, as does book 67 below, so callers have
  // to check before use.
  EXPECT_EQ(r.lessonByNumber(r.lessonsEn(), 99), nullptr);
  EXPECT_TRUE(r.hasShonaLessons());
  EXPECT_TRUE(r.hasShonaBeliefs());
  EXPECT_EQ(r.bibleBooks().size(), 66u);
  EXPECT_EQ(r.bibleBook(43)->nameEn(), u"John");
  EXPECT_EQ(r.bibleBook(67), nullptr);
  EXPECT_FALSE(r.dailyVerses().empty());

  // The overlays take the same alias as the Bibles, "en" for kjv; a version without an overlay
  // gives an empty one, not null.
  EXPECT_FALSE(r.redLetterFor("en").isEmpty());
  EXPECT_FALSE(r.redLetterFor("web").isEmpty());
  EXPECT_TRUE(r.redLetterFor("sn").isEmpty());
  EXPECT_FALSE(r.italicsFor("kjv").isEmpty());
  EXPECT_TRUE(r.italicsFor("web").isEmpty());

  // Every asset text is dropped from the bundle's cache once read.
  const auto evicted = bundle().evicted();
  for (const char* file : {"hymnal_new.json", "ss_index.json", "bible_kjv.json", "cis_hymnal.json",
                           "pelk_index.json", "devotional_md.json"}) {
    // devotional_md.json is in the list although the start asked for "zz": with an unknown code
    // the first devotional is loaded instead.
    EXPECT_NE(std::find(evicted.begin(), evicted.end(), data(file)), evicted.end()) << file;
  }
}

TEST_F(RepositoryTest, SabbathSchoolKeepsOnlyQuartersThatLoaded) {
  ContentRepository& r = start();
  std::vector<std::string> refs;
  for (const auto& q : r.ssQuarterRefs()) refs.push_back(q.lang() + "_" + q.id());
  // Dropped: the malformed file, the missing Shona file, "weeks" as text, the non-object.
  EXPECT_EQ(refs, (std::vector<std::string>{"en_2025-01", "en-teacher_2025-01"}));
  // The languages follow from the quarters that were kept, so a language whose quarters all failed
  // is not offered: Shona is in neither list.
  EXPECT_EQ(r.ssLangs(), (std::vector<std::string>{"en", "en-teacher"}));
  ASSERT_NE(r.ssQuarter("en", "2025-01"), nullptr);
  EXPECT_EQ(r.ssQuarter("en", "2025-01")->id(), "2025-01");
  EXPECT_EQ(r.ssQuarter("sn", "2025-01"), nullptr);
  EXPECT_EQ(r.ssQuartersFor("en").size(), 1u);
  EXPECT_TRUE(r.ssQuartersFor("sn").empty());
  EXPECT_TRUE(r.hasSabbathSchool());
}

TEST_F(RepositoryTest, SsIndexFileNamesStayInsideTheAssetTree) {
  // Two entries name files outside the data directory, one by climbing up and one by an absolute
  // path; the third is sound and shows that the rest of the index is still used.
  bundle().put(data("ss_index.json"),
             R"([{"lang": "xx", "id": "q1", "file": "../secret.json"},
                 {"lang": "yy", "id": "q2", "file": "/etc/passwd"},
                 {"lang": "en", "id": "2025-01", "file": "ss_2025-01_en.json"}])");
  ContentRepository& r = start();
  EXPECT_EQ(r.ssLangs(), (std::vector<std::string>{"en"}));
  // A count of 0 shows that the bundle was never asked for these paths: the entries were turned
  // away by their names, not because a read failed.
  EXPECT_EQ(bundle().loadCount("assets/data/../secret.json"), 0);
  EXPECT_EQ(bundle().loadCount("assets/data//etc/passwd"), 0);
}

TEST_F(RepositoryTest, LibraryIndexes) {
  ContentRepository& r = start();
  std::vector<std::u16string> titles;
  for (const auto& b : r.pelkBooks()) titles.push_back(b.title());
  // Sorted by title; no code, no file and "y" as text are left out.
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Patriarchs and Prophets", u"Steps to Christ",
                                                 u"The Desire of Ages"}));
  ASSERT_EQ(r.pelkGuides().size(), 1u);  // the guide without an author is no guide
  EXPECT_EQ(r.pelkGuides()[0].code(), "GSG");
  // Each category once, in the order of the title-sorted list, guides not included.
  EXPECT_EQ(r.pelkCategories(), (std::vector<std::u16string>{u"Life of Christ", u"Devotional"}));
  // pelkBook also finds guides, though pelkBooks() leaves them out.
  EXPECT_EQ(r.pelkBook("GSG")->code(), "GSG");
  EXPECT_EQ(r.pelkPathFor("DA"), std::optional<std::string>("assets/data/pelk_da.json"));
  EXPECT_EQ(r.pelkPathFor("NF"), std::nullopt);
  EXPECT_EQ(r.pelkPathFor("XX"), std::nullopt);
  EXPECT_TRUE(r.hasPelkLibrary());

  PelkLibrary& library = r.pelkLibrary();
  // Compares addresses: each call gives the same library object, so what it has loaded is shared.
  EXPECT_EQ(&library, &r.pelkLibrary());
  const auto da = await(library.book("DA"));
  ASSERT_NE(da, nullptr);
  EXPECT_EQ(da->code(), "DA");
  // A book that cannot be loaded ends as a finished future holding null, not as a failed one.
  EXPECT_EQ(await(library.book("PP")), nullptr);  // pelk_pp.json is not in the good tree
  EXPECT_EQ(await(library.book("NF")), nullptr);
}

TEST_F(RepositoryTest, PrimaryBibleChoice) {
  struct Case {
    const char* name;
    // Changes the fresh fixture bundle before the repository starts. An empty function, made from
    // nullptr, leaves it as it is, which is why the loop tests it before the call.
    std::function<void(MemoryAssetBundle&)> arrange;
    const char* preferred;
    std::string primary;
    std::vector<std::string> versions;
  };
  // Start-up tries the preferred key, and on failure drops it and goes on through the list. In the
  // sixth case no Bible is in the manifest, so all six are assumed: kjv is broken and asv is
  // missing, both are dropped, web loads, and bsb, sn and nd stay on offer untried. In the last
  // case all six fail in turn, which leaves nd as the key.
  const std::vector<Case> cases = {
      {"en reads as kjv", nullptr, "en", "kjv", {"kjv", "web"}},
      {"available preference", nullptr, "web", "web", {"kjv", "web"}},
      {"unavailable preference falls back to kjv", nullptr, "sn", "kjv", {"kjv", "web"}},
      {"unknown preference falls back to kjv", nullptr, "zz", "kjv", {"kjv", "web"}},
      {"kjv missing from bundle and manifest: first available",
       [](MemoryAssetBundle& b) {
         addOtherVersions(b);
         b.remove(data("bible_kjv.json"));
       },
       "kjv", "asv", {"asv", "web", "bsb", "sn", "nd"}},
      {"manifest unreadable: all six assumed, missing ones dropped when tried",
       [](MemoryAssetBundle& b) { b.setManifest(std::nullopt); },
       "kjv", "kjv", {"kjv", "asv", "web", "bsb", "sn", "nd"}},
      {"manifest lists no Bible, primary broken: the walk goes on to the first that loads",
       [](MemoryAssetBundle& b) {
         b.setManifest(std::vector<std::string>{"assets/data/other.json"});
         b.put(data("bible_kjv.json"), R"({"x": {}})");
       },
       "en", "web", {"web", "bsb", "sn", "nd"}},
      {"no Bible at all: nothing offered, the last key tried stays",
       [](MemoryAssetBundle& b) {
         b.setManifest(std::nullopt);
         b.remove(data("bible_kjv.json"));
         b.remove(data("bible_web.json"));
       },
       "kjv", "nd", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with a new bundle, so files removed or replaced for one do not carry over
    // to the next.
    fresh();
    if (c.arrange) c.arrange(bundle());
    ContentRepository& r = start(c.preferred);
    EXPECT_EQ(r.primaryKey(), c.primary);
    EXPECT_EQ(versionKeys(r), c.versions);
    // The primary Bible is loaded whenever any version is left.
    EXPECT_EQ(r.bible(c.primary)->isEmpty(), c.versions.empty());
  }
}

TEST_F(RepositoryTest, ConcurrentRequestsShareOneBibleLoad) {
  ContentRepository& r = start("kjv");
  const Future<BiblePtr> a = r.ensureBible("web");
  const Future<BiblePtr> b = r.ensureBible("web");
  // Equal futures mean one shared load, not merely equal results; the load count of 1 below
  // confirms it from the side of the bundle.
  EXPECT_EQ(a, b);
  // Nothing has waited yet. The check relies on the load not being reported as finished before the
  // test waits for it.
  EXPECT_TRUE(r.isBibleLoading("web"));
  const BiblePtr first = await(a);
  const BiblePtr second = await(b);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first->isEmpty());
  EXPECT_EQ(bundle().loadCount(data("bible_web.json")), 1);
  EXPECT_FALSE(r.isBibleLoading("web"));
  // Loaded: given at once, the same Bible, no further read.
  const Future<BiblePtr> c = r.ensureBible("web");
  EXPECT_TRUE(c.isReady());
  EXPECT_EQ(*c.peek(), first);
  EXPECT_EQ(r.bibleIfLoaded("web"), first);
  EXPECT_EQ(bundle().loadCount(data("bible_web.json")), 1);
}

TEST_F(RepositoryTest, EnsureBibleOfKeysNotOffered) {
  ContentRepository& r = start("kjv");
  // "sn" is a known version whose file the fixtures lack, "zz" is unknown, and the last key is
  // empty. All three get a future that is ready at once and holds the shared empty Bible, so a
  // caller need not handle null.
  for (const char* key : {"sn", "zz", ""}) {
    const Future<BiblePtr> f = r.ensureBible(key);
    EXPECT_TRUE(f.isReady()) << key;
    EXPECT_EQ(*f.peek(), Bible::empty()) << key;
  }
  // Unlike ensureBible, bibleIfLoaded gives null here, so it can tell an absent Bible from an
  // empty one.
  EXPECT_EQ(r.bibleIfLoaded("sn"), nullptr);
  EXPECT_EQ(*r.ensureBible("en").peek(), r.bible("kjv"));
  // Results come in the order asked for, one for each key. An unknown key still takes its place
  // with the empty Bible, so positions keep matching the request.
  const auto all = await(r.ensureBibles({"web", "zz", "en"}));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], r.bible("web"));
  EXPECT_EQ(all[1], Bible::empty());
  EXPECT_EQ(all[2], r.bible("kjv"));
}

TEST_F(RepositoryTest, MemoryPressureKeepsExactlyThePrimaryAndSplitBibles) {
  addOtherVersions(bundle());
  ContentRepository& r = start("kjv");
  r.setSplitKey("sn");
  EXPECT_EQ(await(r.ensureAllBibles()).size(), 6u);
  EXPECT_EQ(r.bibles().size(), 6u);
  // The study data is loaded first, so that the null checks after the eviction show something
  // being dropped and not something that was never there.
  await(r.strongs());
  await(r.crossRefs());
  ASSERT_TRUE(test::waitFor(r.studyData().ensureLoaded()));
  ASSERT_NE(r.loadedStrongs(), nullptr);

  // The checks follow without any wait, so eviction has to be done by the time fire() returns.
  memory.fire();
  EXPECT_EQ(loadedKeys(r), (std::vector<std::string>{"kjv", "sn"}));
  EXPECT_EQ(r.loadedStrongs(), nullptr);
  EXPECT_EQ(r.loadedCrossRefs(), nullptr);
  EXPECT_FALSE(r.studyData().loaded());
  // The eager content, the versions, the overlays and the loaded devotional stay.
  EXPECT_EQ(versionKeys(r).size(), 6u);
  EXPECT_EQ(r.hymns().size(), 8u);
  EXPECT_TRUE(r.hasCisHymnal());
  EXPECT_FALSE(r.redLetterFor("kjv").isEmpty());
  EXPECT_NE(r.devotional("md"), nullptr);
  // An evicted Bible loads again on request.
  EXPECT_FALSE(await(r.ensureBible("web"))->isEmpty());
  // Two reads: one for ensureAllBibles and one for the request after the eviction.
  EXPECT_EQ(bundle().loadCount(data("bible_web.json")), 2);
}

TEST_F(RepositoryTest, EvictionComparesCanonicalKeys) {
  ContentRepository& r = start("kjv");
  await(r.ensureBible("web"));
  // The Bible is held under "kjv". If eviction compared the raw key "en" with that, it would find
  // no match and drop the primary Bible as well.
  r.setPrimaryKey("en");
  r.setSplitKey(std::nullopt);
  r.evictBibles();
  EXPECT_EQ(loadedKeys(r), (std::vector<std::string>{"kjv"}));
}

TEST_F(RepositoryTest, BibleLoadInFlightSurvivesEviction) {
  ContentRepository& r = start("kjv");
  const Future<BiblePtr> web = r.ensureBible("web");
  // Eviction drops finished Bibles but leaves a running Bible load alone: the Bible arrives and
  // stays in memory. The study indexes behave differently: a load of theirs that eviction cuts off
  // does not fill the cache.
  memory.fire();
  EXPECT_FALSE(await(web)->isEmpty());
  EXPECT_TRUE(r.bibleResident("web"));
}

TEST_F(RepositoryTest, StudyIndexesLoadOnceAndShare) {
  ContentRepository& r = start();
  const auto strongs = r.strongs();
  // The same future is given while the load runs, and again after it has finished further down, so
  // callers may ask at any time without causing a second read.
  EXPECT_EQ(r.strongs(), strongs);
  const auto index = await(strongs);
  EXPECT_EQ(index->codeAt(0), "H7225");
  EXPECT_EQ(r.loadedStrongs(), index);
  const auto lexicon = await(r.strongsLexicon());
  ASSERT_NE((*lexicon)["G25"], nullptr);
  const auto crossRefs = await(r.crossRefs());
  EXPECT_EQ(crossRefs->refsForVerse(43, 3, 16).size(), 4u);
  EXPECT_EQ(r.loadedCrossRefs(), crossRefs);
  EXPECT_EQ(r.strongs(), strongs);
  for (const char* file : {"strongs_kjv.json", "strongs_lexicon.json", "crossrefs_tsk.json"}) {
    EXPECT_EQ(bundle().loadCount(data(file)), 1) << file;
  }
}

TEST_F(RepositoryTest, MissingStudyFilesGiveEmptyIndexesCachedUntilEviction) {
  for (const char* file : {"strongs_kjv.json", "strongs_lexicon.json", "crossrefs_tsk.json"}) {
    bundle().remove(data(file));
  }
  // Puts the cross references back as text that does not parse, so the test covers an unreadable
  // file beside two missing ones.
  bundle().put(data("crossrefs_tsk.json"), "[not json");
  ContentRepository& r = start();
  EXPECT_EQ(await(r.strongs()), StrongsIndex::empty());
  EXPECT_EQ(await(r.strongsLexicon()), StrongsLexicon::empty());
  EXPECT_TRUE(await(r.crossRefs())->isEmpty());
  await(r.strongs());
  await(r.crossRefs());
  // The empty result is cached like a real one: a second request does not try the missing file
  // again. The count includes attempts that found nothing.
  EXPECT_EQ(bundle().loadCount(data("strongs_kjv.json")), 1);
  EXPECT_EQ(bundle().loadCount(data("crossrefs_tsk.json")), 1);
  // Eviction clears the cached empty results too, so the next request tries the file once more and
  // the count goes to 2.
  memory.fire();
  await(r.strongs());
  EXPECT_EQ(bundle().loadCount(data("strongs_kjv.json")), 2);
}

TEST_F(RepositoryTest, LoadsCutOffByEvictionDoNotRepopulateTheCache) {
  ContentRepository& r = start();
  // Each load is checked through its own future identity.
  {
    const auto first = r.strongs();
    // The load is still running when the pressure comes. Whoever holds its future gets the full
    // index, but the result is not kept, so the next request starts a second load, and that one
    // fills the cache.
    memory.fire();
    EXPECT_EQ(r.strongs(), first);  // the running load is given, not a new one
    const auto index = await(first);
    EXPECT_NE(index, StrongsIndex::empty());
    EXPECT_EQ(r.loadedStrongs(), nullptr);  // cut off: does not set the cache
    const auto second = r.strongs();
    EXPECT_NE(second, first);
    await(second);
    EXPECT_NE(r.loadedStrongs(), nullptr);
    EXPECT_EQ(bundle().loadCount(data("strongs_kjv.json")), 2);
  }
  {
    const auto first = r.crossRefs();
    memory.fire();
    EXPECT_EQ(r.crossRefs(), first);
    await(first);
    EXPECT_EQ(r.loadedCrossRefs(), nullptr);
    const auto second = r.crossRefs();
    EXPECT_NE(second, first);
    await(second);
    EXPECT_NE(r.loadedCrossRefs(), nullptr);
  }
  {
    const auto first = r.strongsLexicon();
    memory.fire();
    EXPECT_EQ(r.strongsLexicon(), first);
    await(first);
    // For the lexicon the check rests on the futures alone: a different one after the first has
    // finished means that the result was not kept.
    EXPECT_NE(r.strongsLexicon(), first);
  }
}

TEST_F(RepositoryTest, Devotionals) {
  ContentRepository& r = start("kjv", "zz");
  // An unknown code at start-up preloads the first entry's devotional.
  EXPECT_NE(r.devotional("md"), nullptr);
  EXPECT_EQ(r.devotional("ev"), nullptr);
  // Reads the list anew at each call, because it shrinks when a devotional fails to load.
  auto codes = [&] {
    std::vector<std::string> out;
    for (const auto& d : r.devotionalRefs()) out.push_back(d.code());
    return out;
  };
  EXPECT_EQ(codes(), (std::vector<std::string>{"md", "ev", "up", "nodays", "gone"}));

  struct Case {
    const char* code;
    bool found;
  };
  // Codes that fail, whether listed or unknown like "zz", end in null and not in a failed future.
  // "md" was loaded at start-up and is asked for again, so its read count of 1 below shows that
  // the loaded one was reused.
  for (const Case c : {Case{"ev", true}, Case{"nodays", false}, Case{"gone", false}, Case{"up", false},
                       Case{"zz", false}, Case{"md", true}}) {
    const auto d = await(r.loadDevotional(c.code));
    EXPECT_EQ(d != nullptr, c.found) << c.code;
  }
  // The ones that failed are no longer offered; loaded ones are not read again.
  EXPECT_EQ(codes(), (std::vector<std::string>{"md", "ev"}));
  EXPECT_EQ(bundle().loadCount(data("devotional_md.json")), 1);
  EXPECT_EQ(bundle().loadCount("assets/data/../../secret.json"), 0);
  EXPECT_EQ(r.devotional("ev")->days().size(), 1u);
  EXPECT_TRUE(r.hasDevotionals());
}

TEST_F(RepositoryTest, GivenDevotionalCodeIsPreloaded) {
  ContentRepository& r = start("kjv", "ev");
  EXPECT_NE(r.devotional("ev"), nullptr);
  // The first entry is loaded only when the code asked for is unknown; a valid code does not bring
  // it in as well.
  EXPECT_EQ(r.devotional("md"), nullptr);
}

TEST_F(RepositoryTest, NotObservingUntilFirstLazyRequest) {
  // Built directly and not through start(), so that the state before any load can be seen: the key
  // is already kjv, and the Bible and the hymnal are empty objects, not null.
  repo = std::make_unique<ContentRepository>(bundle(), memory, pool);
  EXPECT_FALSE(repo->observing());
  EXPECT_EQ(repo->primaryKey(), "kjv");
  EXPECT_TRUE(repo->bible("kjv")->isEmpty());
  EXPECT_TRUE(repo->cisHymnal()->isEmpty());
  ASSERT_TRUE(test::waitFor(repo->load("kjv", "")));
  // By the time load() has finished the repository observes memory pressure; the constructor alone
  // does not begin that.
  EXPECT_TRUE(repo->observing());
}

// Start-up reaches a finished load whatever file is missing or broken.
TEST_F(RepositoryTest, StartUpFinishesOverAnyMissingOrBrokenFile) {
  std::vector<std::string> files;
  for (const fs::path& dir : {kFixtures / "content/assets/data", kFixtures / "repository/assets/data"}) {
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting makes runs go through the files alike.
  std::sort(files.begin(), files.end());
  enum class Damage { Deleted, NotJson, WrongType, Empty };
  for (const std::string& file : files) {
    for (const Damage damage : {Damage::Deleted, Damage::NotJson, Damage::WrongType, Damage::Empty}) {
      SCOPED_TRACE(file + " / " + std::to_string(static_cast<int>(damage)));
      fresh();
      const std::string original = test::readFile(kFixtures / "content/assets/data" / file);
      switch (damage) {
        case Damage::Deleted: bundle().remove(data(file)); break;
        case Damage::NotJson: bundle().put(data(file), "{\"1\": [tru"); break;
        // Swaps the outer JSON type, so the text still parses but does not suit its reader: a file
        // that starts with a bracket becomes an object, and anything else an array.
        case Damage::WrongType: bundle().put(data(file), !original.empty() && original[0] == '[' ? "{}" : "[1]"); break;
        case Damage::Empty: bundle().put(data(file), ""); break;
      }
      // One file is damaged at a time, so with kjv and web in the fixtures one of them remains: if
      // bible_kjv.json is the damaged one, start-up goes on to web.
      ContentRepository& r = start("kjv", "md");
      // One Bible is always left to be primary.
      EXPECT_FALSE(r.bible(r.primaryKey())->isEmpty());
      EXPECT_FALSE(r.versions().empty());
    }
  }
}

// The same over the deliberately broken fixture files, which fail their strict readers.
TEST_F(RepositoryTest, StartUpFinishesOverFilesThatFailTheirReaders) {
  const fs::path broken = kFixtures / "content/broken/assets/data";
  // First each broken file by itself among good ones, where a Bible must still load; the second
  // loop then lays all of them over one bundle.
  for (const auto& entry : fs::directory_iterator(broken)) {
    SCOPED_TRACE(entry.path().filename().string());
    fresh();
    bundle().put(data(entry.path().filename().string()), test::readFile(entry.path()));
    ContentRepository& r = start("kjv", "md");
    EXPECT_FALSE(r.bible(r.primaryKey())->isEmpty());
  }
  // All broken at once: the broken KJV gives way to... the broken WEB, so nothing is offered.
  fresh();
  for (const auto& entry : fs::directory_iterator(broken)) {
    bundle().put(data(entry.path().filename().string()), test::readFile(entry.path()));
  }
  ContentRepository& r = start("kjv", "md");
  EXPECT_TRUE(r.versions().empty());
  EXPECT_FALSE(r.hasCisHymnal());
  // Files without a broken counterpart keep their good text, so the teacher quarter still loads
  // while the others drop out.
  EXPECT_EQ(r.ssLangs(), (std::vector<std::string>{"en-teacher"}));
}

}  // namespace
}  // namespace cv
