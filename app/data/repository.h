// ContentRepository: owner of all built-in content. Small indexes read eagerly at start-up,
// large files parsed on workers on first use with one shared load per item, and large caches
// dropped on memory pressure (keeping the Bibles on screen).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sigc++/sigc++.h>

#include "data/crossrefs_tsk.h"
#include "data/pelk_library.h"
#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "data/study_data.h"
#include "models.h"
#include "models/devotional.h"
#include "platform/future.h"
#include "platform/json_fwd.h"
#include "platform/shared_load.h"
#include "platform/worker_pool.h"

namespace cv {

class AssetBundle;
class AssetText;
class BibleFoldCache;
class MemoryPressure;

// Every content asset lives under this prefix.
inline constexpr std::string_view kDataPrefix = "assets/data/";

// One row of the Bible version table.
struct BibleVersionRow {
  std::string_view key, name, abbreviation, language, file;
};

// Main thread only. The asset bundle, memory-pressure source and worker pool outlive it.
class ContentRepository : public sigc::trackable {
 public:
  using BiblePtr = std::shared_ptr<const Bible>;
  using StrongsPtr = std::shared_ptr<const StrongsIndex>;
  using LexiconPtr = std::shared_ptr<const StrongsLexicon>;
  using CrossRefsPtr = std::shared_ptr<const CrossRefsTsk>;
  using DevotionalPtr = std::shared_ptr<const Devotional>;

  ContentRepository(AssetBundle& assets, MemoryPressure& memory,
                    WorkerPool& workers = WorkerPool::shared());
  ~ContentRepository();
  ContentRepository(const ContentRepository&) = delete;
  ContentRepository& operator=(const ContentRepository&) = delete;

  // The six versions in table order: kjv, asv, web, bsb, sn, nd.
  static const std::array<BibleVersionRow, 6>& versionTable();
  // "en" -> "kjv"; any other key unchanged.
  static std::string canonBibleKey(std::string_view key);

  // ---- loading ----
  // The start-up load, called once: completes when every eager item and the primary Bible are
  // in place. Never fails.
  Future<void> load(std::string_view preferredKey, std::string_view devotionalCode);
  // The Bible of a version: at once when loaded, the running load when there is one, a new
  // load for an available version, else the empty Bible. Never fails.
  Future<BiblePtr> ensureBible(std::string_view key);
  // The Bibles of `keys`, in that order.
  Future<std::vector<BiblePtr>> ensureBibles(const std::vector<std::string>& keys);
  Future<std::vector<BiblePtr>> ensureAllBibles();
  // Shared lazy loads; the empty index or lexicon on any failure. Never fail.
  Future<StrongsPtr> strongs();
  Future<LexiconPtr> strongsLexicon();
  Future<CrossRefsPtr> crossRefs();
  // The devotional of a code, or nullptr. Read and parsed on the main thread; a devotional that
  // fails is dropped from devotionalRefs.
  Future<DevotionalPtr> loadDevotional(std::string_view code);

  // ---- fields ----
  const std::vector<Hymn>& hymns() const { return _hymns; }
  const std::shared_ptr<const CisHymnal>& cisHymnal() const { return _cisHymnal; }
  const std::vector<Lesson>& lessonsEn() const { return _lessonsEn; }
  const std::vector<Lesson>& lessonsSn() const { return _lessonsSn; }
  const std::vector<Belief>& beliefsEn() const { return _beliefsEn; }
  const std::vector<Belief>& beliefsSn() const { return _beliefsSn; }
  const std::vector<SsQuarterRef>& ssQuarterRefs() const { return _ssQuarterRefs; }
  // language + "_" + quarter id -> quarter.
  const std::map<std::string, SsQuarter, std::less<>>& ssQuarters() const { return _ssQuarters; }
  const std::vector<DailyVerse>& dailyVerses() const { return _dailyVerses; }
  const std::vector<BibleBook>& bibleBooks() const { return _bibleBooks; }
  const std::vector<BibleVersion>& versions() const { return _versions; }
  const std::map<std::string, BiblePtr, std::less<>>& bibles() const { return _bibles; }
  bool isBibleLoading(std::string_view key) const;
  const std::string& primaryKey() const { return _primaryKey; }
  const std::optional<std::string>& splitKey() const { return _splitKey; }
  // Written by the app state when the user changes the versions on screen.
  void setPrimaryKey(std::string key) { _primaryKey = std::move(key); }
  void setSplitKey(std::optional<std::string> key) { _splitKey = std::move(key); }
  const std::vector<PelkBookRef>& pelkBooks() const { return _pelkBooks; }
  const std::vector<PelkBookRef>& pelkGuides() const { return _pelkGuides; }
  // The book-file loader, created on the first call.
  PelkLibrary& pelkLibrary();
  const std::vector<DevotionalRef>& devotionalRefs() const { return _devotionalRefs; }
  const std::map<std::string, DevotionalPtr, std::less<>>& devotionals() const { return _devotionals; }
  StudyData& studyData() { return *_studyData; }
  const StudyData& studyData() const { return *_studyData; }
  // The finished indexes, or nullptr while not loaded (or after eviction).
  const StrongsPtr& loadedStrongs() const { return _strongs.loaded(); }
  const CrossRefsPtr& loadedCrossRefs() const { return _crossRefs.loaded(); }
  bool observing() const { return _observing; }

  // ---- queries (synchronous, never load) ----
  const BiblePtr& bible(std::string_view key) const;
  BiblePtr bibleIfLoaded(std::string_view key) const;
  const BiblePtr& bibleEn() const { return bible("kjv"); }
  bool bibleResident(std::string_view key) const;
  // A copy: the version table shrinks when a Bible turns out unusable.
  std::optional<BibleVersion> versionFor(std::string_view key) const;
  const BibleBook* bibleBook(int number) const;
  template <class T>
  static const T* lessonByNumber(const std::vector<T>& list, int number) {
    for (const T& item : list) {
      if (item.number() == number) return &item;
    }
    return nullptr;
  }
  const RedLetter& redLetterFor(std::string_view key) const;
  const RedLetter& italicsFor(std::string_view key) const;
  const PelkBookRef* pelkBook(std::string_view code) const;
  // kDataPrefix + the book's file; none for an unknown code or a file name that would leave
  // the asset tree.
  std::optional<std::string> pelkPathFor(std::string_view code) const;
  std::vector<std::u16string> pelkCategories() const;
  std::vector<SsQuarterRef> ssQuartersFor(std::string_view lang) const;
  const SsQuarter* ssQuarter(std::string_view lang, std::string_view id) const;
  std::vector<std::string> ssLangs() const;
  DevotionalPtr devotional(std::string_view code) const;
  // A copy: a devotional that fails to load leaves devotionalRefs.
  std::optional<DevotionalRef> devotionalRef(std::string_view code) const;

  bool hasCisHymnal() const { return !_cisHymnal->isEmpty(); }
  bool hasShonaLessons() const { return !_lessonsSn.empty(); }
  bool hasShonaBeliefs() const { return !_beliefsSn.empty(); }
  bool hasPelkLibrary() const { return !_pelkBooks.empty(); }
  bool hasSabbathSchool() const { return !_ssQuarterRefs.empty(); }
  bool hasDevotionals() const { return !_devotionalRefs.empty(); }

  // ---- eviction ----
  void didHaveMemoryPressure() { evictLargeCaches(); }
  // Strong's, lexicon, cross references, every Bible but the primary and split ones, and the
  // commentary; loads in flight go on.
  void evictLargeCaches();
  void evictBibles();
  // The folded copies searches scan, one per Bible in memory; a copy goes with its Bible.
  BibleFoldCache& bibleFolds() { return *_folds; }
  void evictStrongs();
  void evictStrongsLexicon();
  void evictCrossRefs();

 private:
  void _observe();
  Future<void> _initBibles(std::string preferredKey);
  void _walkPrimary(std::shared_ptr<std::vector<std::string>> keys, std::size_t next,
                    Promise<void> done);
  Future<BiblePtr> _loadBible(const std::string& key, std::string_view file);
  Future<std::shared_ptr<const CisHymnal>> _loadCisHymnal();
  // The red-letter and italics overlays, parsed on a worker; done once they are in place.
  Future<void> _loadOverlays();
  bool _hasVersion(std::string_view key) const;
  // Into _devotionalRefs: valid until the list changes.
  const DevotionalRef* _devotionalRefFor(std::string_view code) const;
  Future<StrongsPtr> _loadStrongs();
  Future<LexiconPtr> _loadStrongsLexicon();
  Future<CrossRefsPtr> _loadCrossRefs();

  std::optional<std::string> _read(std::string_view path);
  // The text of a file a worker parses, without a copy where the bundle can; null when absent.
  std::shared_ptr<const AssetText> _readText(std::string_view path);
  json::Object _loadMap(std::string_view path);
  json::Array _loadList(std::string_view path);
  std::optional<std::set<std::string>> _bundledAssets();
  std::vector<PelkBookRef> _readBookIndex(std::string_view path);
  // The small indexes, read and parsed on the main thread at start-up, then the devotional of
  // `devotionalCode` (or the first one).
  void _readIndexes(std::string_view devotionalCode);

  AssetBundle& _assets;
  MemoryPressure& _memory;
  WorkerPool& _workers;

  std::vector<Hymn> _hymns;
  std::shared_ptr<const CisHymnal> _cisHymnal;
  std::vector<Lesson> _lessonsEn, _lessonsSn;
  std::vector<Belief> _beliefsEn, _beliefsSn;
  std::vector<SsQuarterRef> _ssQuarterRefs;
  std::map<std::string, SsQuarter, std::less<>> _ssQuarters;
  std::vector<DailyVerse> _dailyVerses;
  std::vector<BibleBook> _bibleBooks;
  std::vector<BibleVersion> _versions;
  std::map<std::string, BiblePtr, std::less<>> _bibles;
  std::map<std::string, Future<BiblePtr>, std::less<>> _bibleLoads;
  std::string _primaryKey = "kjv";
  std::optional<std::string> _splitKey;
  std::vector<PelkBookRef> _pelkBooks;
  std::vector<PelkBookRef> _pelkGuides;
  std::unique_ptr<PelkLibrary> _pelkLibrary;
  std::vector<DevotionalRef> _devotionalRefs;
  std::map<std::string, DevotionalPtr, std::less<>> _devotionals;
  std::map<std::string, std::shared_ptr<const RedLetter>, std::less<>> _redLetters;
  std::map<std::string, std::shared_ptr<const RedLetter>, std::less<>> _italics;
  std::unique_ptr<StudyData> _studyData;
  std::unique_ptr<BibleFoldCache> _folds;
  SharedLoad<StrongsPtr> _strongs{[this] { return _loadStrongs(); }};
  SharedLoad<LexiconPtr> _lexicon{[this] { return _loadStrongsLexicon(); }};
  SharedLoad<CrossRefsPtr> _crossRefs{[this] { return _loadCrossRefs(); }};
  bool _observing = false;
};

}  // namespace cv
