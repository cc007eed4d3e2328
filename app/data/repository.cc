// ContentRepository: the start-up load, the shared lazy loads, the queries and eviction.
#include "data/repository.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <glib.h>

#include "data/bible_search.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"

namespace cv {

namespace {

constexpr std::array<BibleVersionRow, 6> kVersionTable = {{
    {"kjv", "King James Version", "KJV", "en", "bible_kjv.json"},
    {"asv", "American Standard Version", "ASV", "en", "bible_asv.json"},
    {"web", "World English Bible", "WEB", "en", "bible_web.json"},
    {"bsb", "Berean Standard Bible", "BSB", "en", "bible_bsb.json"},
    {"sn", "Shona (ChiShona)", "Shona", "sn", "bible_sn.json"},
    {"nd", "Ndebele (isiNdebele)", "Ndebele", "nd", "bible_nd.json"},
}};

const BibleVersionRow* rowFor(std::string_view key) {
  for (const auto& row : kVersionTable) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

std::string dataPath(std::string_view file) {
  std::string path(kDataPrefix);
  path += file;
  return path;
}

// A file name from an index entry, taken only when it stays inside the asset tree.
std::optional<std::string> safeDataPath(std::string_view file) {
  if (file.empty() || !isSafeAssetPath(file)) return std::nullopt;
  return dataPath(file);
}

// Reads every object element with `read`, skipping elements that are no objects and elements
// the reader rejects.
template <class T, class Read>
std::vector<T> readEach(const json::Array& list, Read read) {
  std::vector<T> out;
  out.reserve(list.size());
  for (const json::Value& v : list) {
    const json::Object* o = json::asObject(v);
    if (!o) continue;
    try {
      out.push_back(read(*o));
    } catch (const std::exception& e) {
      g_debug("content entry skipped: %s", e.what());
    }
  }
  return out;
}

template <class T>
void sortByNumber(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const T& a, const T& b) { return a.number() < b.number(); });
}

// Runs on a worker: the text's Bible, or the empty Bible when it is no valid Bible object.
// The immutable Bible is built there, so its book map is never copied.
std::shared_ptr<const Bible> parseBibleBooks(std::string_view text) {
  try {
    const auto doc = json::tryParse(text);
    const json::Object* o = doc ? json::asObject(*doc) : nullptr;
    if (!o) return Bible::empty();
    auto bible = std::make_shared<const Bible>(Bible::fromJson(*o));
    return bible->isEmpty() ? Bible::empty() : bible;
  } catch (const std::exception& e) {
    g_debug("Bible text rejected: %s", e.what());
    return Bible::empty();
  }
}

std::shared_ptr<const CisHymnal> parseCisHymnal(std::string_view text) {
  try {
    const auto doc = json::tryParse(text);
    const json::Object* o = doc ? json::asObject(*doc) : nullptr;
    if (!o) return CisHymnal::empty();
    return std::make_shared<const CisHymnal>(CisHymnal::fromJson(*o));
  } catch (const std::exception& e) {
    g_debug("hymnal rejected: %s", e.what());
    return CisHymnal::empty();
  }
}

// Runs on a worker: the overlay a text holds, or the empty overlay when it is no JSON object.
std::shared_ptr<const RedLetter> parseOverlay(const std::shared_ptr<const AssetText>& text) {
  if (!text || text->empty()) return RedLetter::empty();
  const auto doc = json::tryParse(text->view());
  const json::Object* o = doc ? json::asObject(*doc) : nullptr;
  if (!o) return RedLetter::empty();
  auto overlay = std::make_shared<const RedLetter>(RedLetter::fromJson(*o));
  return overlay->isEmpty() ? RedLetter::empty() : overlay;
}

using OverlayMap = std::map<std::string, std::shared_ptr<const RedLetter>, std::less<>>;

struct Overlays {
  OverlayMap redLetters, italics;
};

}  // namespace

ContentRepository::ContentRepository(AssetBundle& assets, MemoryPressure& memory,
                                     WorkerPool& workers)
    : _assets(assets), _memory(memory), _workers(workers), _cisHymnal(CisHymnal::empty()),
      _studyData(std::make_unique<StudyData>(assets, memory, workers)),
      _folds(std::make_unique<BibleFoldCache>(workers)) {}

ContentRepository::~ContentRepository() = default;

const std::array<BibleVersionRow, 6>& ContentRepository::versionTable() { return kVersionTable; }

std::string ContentRepository::canonBibleKey(std::string_view key) {
  return key == "en" ? std::string("kjv") : std::string(key);
}

// ---- asset reading ----

std::optional<std::string> ContentRepository::_read(std::string_view path) {
  auto text = _assets.loadString(path);
  if (text) _assets.evict(path);
  return text;
}

std::shared_ptr<const AssetText> ContentRepository::_readText(std::string_view path) {
  auto text = _assets.loadText(path);
  if (text) _assets.evict(path);
  return text;
}

json::Object ContentRepository::_loadMap(std::string_view path) {
  const auto text = _read(path);
  if (!text) return {};
  auto doc = json::tryParse(*text);
  if (!doc || !doc->is_object()) return {};
  return std::move(doc->as_object());
}

json::Array ContentRepository::_loadList(std::string_view path) {
  const auto text = _read(path);
  if (!text) return {};
  auto doc = json::tryParse(*text);
  if (!doc || !doc->is_array()) return {};
  return std::move(doc->as_array());
}

std::optional<std::set<std::string>> ContentRepository::_bundledAssets() {
  auto paths = _assets.manifest();
  if (!paths || paths->empty()) return std::nullopt;
  return std::set<std::string>(paths->begin(), paths->end());
}

std::vector<PelkBookRef> ContentRepository::_readBookIndex(std::string_view path) {
  std::vector<PelkBookRef> refs = readEach<PelkBookRef>(_loadList(path), PelkBookRef::fromJson);
  std::erase_if(refs, [](const PelkBookRef& r) { return r.code().empty() || r.file().empty(); });
  return refs;
}

void ContentRepository::_observe() {
  if (_observing) return;
  _memory.signalLowMemory().connect(sigc::mem_fun(*this, &ContentRepository::didHaveMemoryPressure));
  _observing = true;
}

// ---- start-up ----

Future<void> ContentRepository::load(std::string_view preferredKey, std::string_view devotionalCode) {
  // The primary Bible, the hymnal and the overlays are parsed on workers meanwhile.
  auto bibles = _initBibles(std::string(preferredKey));
  auto hymnal = _loadCisHymnal();
  auto overlays = _loadOverlays();

  _hymns = readEach<Hymn>(_loadList(dataPath("hymnal_new.json")), Hymn::fromJson);
  sortByNumber(_hymns);

  {
    std::vector<SsQuarterRef> refs =
        readEach<SsQuarterRef>(_loadList(dataPath("ss_index.json")), SsQuarterRef::fromJson);
    std::vector<SsQuarterRef> kept;
    for (const SsQuarterRef& ref : refs) {
      const auto path = safeDataPath(ref.file());
      if (!path) continue;
      try {
        const json::Object obj = _loadMap(*path);
        if (obj.empty()) continue;
        _ssQuarters.insert_or_assign(ref.lang() + "_" + ref.id(), SsQuarter::fromJson(obj));
        kept.push_back(ref);
      } catch (const std::exception& e) {
        g_debug("quarter %s dropped: %s", path->c_str(), e.what());
      }
    }
    _ssQuarterRefs = std::move(kept);
  }

  _lessonsEn = readEach<Lesson>(_loadList(dataPath("doctrines_en.json")), Lesson::fromJson);
  sortByNumber(_lessonsEn);
  _lessonsSn = readEach<Lesson>(_loadList(dataPath("doctrines_sn.json")), Lesson::fromJson);
  sortByNumber(_lessonsSn);
  _beliefsEn = readEach<Belief>(_loadList(dataPath("beliefs.json")), Belief::fromJson);
  sortByNumber(_beliefsEn);
  _beliefsSn = readEach<Belief>(_loadList(dataPath("beliefs_sn.json")), Belief::fromJson);
  sortByNumber(_beliefsSn);
  _dailyVerses = readEach<DailyVerse>(_loadList(dataPath("daily_verses.json")), DailyVerse::fromJson);
  _bibleBooks = readEach<BibleBook>(_loadList(dataPath("bible_books.json")), BibleBook::fromJson);
  std::stable_sort(_bibleBooks.begin(), _bibleBooks.end(),
                   [](const BibleBook& a, const BibleBook& b) { return a.number() < b.number(); });

  _pelkBooks = _readBookIndex(dataPath("pelk_index.json"));
  std::stable_sort(_pelkBooks.begin(), _pelkBooks.end(),
                   [](const PelkBookRef& a, const PelkBookRef& b) { return a.title() < b.title(); });
  _pelkGuides = _readBookIndex(dataPath("guides_index.json"));
  std::erase_if(_pelkGuides, [](const PelkBookRef& r) { return !r.isGuide(); });

  {
    const json::Object index = _loadMap(dataPath("devotional_index.json"));
    const json::Array* list = json::getArray(index, "devotionals");
    std::vector<DevotionalRef> refs;
    if (list) refs = readEach<DevotionalRef>(*list, DevotionalRef::fromJson);
    std::erase_if(refs, [](const DevotionalRef& r) { return r.code().empty() || r.file().empty(); });
    _devotionalRefs = std::move(refs);
  }
  if (!_devotionalRefs.empty()) {
    const std::string code = _devotionalRefFor(devotionalCode) ? std::string(devotionalCode)
                                                           : _devotionalRefs.front().code();
    loadDevotional(code);  // read and parsed here, on the main thread
  }

  // Wait for the work that ran meanwhile.
  Promise<void> done;
  auto remaining = std::make_shared<int>(3);
  auto keep = whileAlive(*this, [this](const Future<std::shared_ptr<const CisHymnal>>& f) {
    _cisHymnal = f.hasValue() ? *f.peek() : CisHymnal::empty();
  });
  hymnal.onComplete([keep, done, remaining](const Future<std::shared_ptr<const CisHymnal>>& f) mutable {
    keep(f);
    if (--*remaining == 0) done.setValue();
  });
  bibles.onComplete([done, remaining](const Future<void>&) mutable {
    if (--*remaining == 0) done.setValue();
  });
  overlays.onComplete([done, remaining](const Future<void>&) mutable {
    if (--*remaining == 0) done.setValue();
  });
  return done.future();
}

Future<void> ContentRepository::_loadOverlays() {
  std::vector<std::pair<std::string, std::shared_ptr<const AssetText>>> red;
  for (const char* key : {"kjv", "web"}) {
    red.emplace_back(key, _readText(dataPath(std::string("redletter_") + key + ".json")));
  }
  auto italics = _readText(dataPath("italics_kjv.json"));
  auto parsed = runOnWorker(_workers, [red = std::move(red), italics = std::move(italics)] {
    Overlays out;
    for (const auto& [key, text] : red) {
      auto overlay = parseOverlay(text);
      if (!overlay->isEmpty()) out.redLetters.emplace(key, std::move(overlay));
    }
    auto overlay = parseOverlay(italics);
    if (!overlay->isEmpty()) out.italics.emplace("kjv", std::move(overlay));
    return out;
  });
  Promise<void> done;
  auto keep = whileAlive(*this, [this](const Future<Overlays>& f) {
    if (!f.hasValue()) return;
    for (const auto& [key, overlay] : f.peek()->redLetters) _redLetters.insert_or_assign(key, overlay);
    for (const auto& [key, overlay] : f.peek()->italics) _italics.insert_or_assign(key, overlay);
  });
  parsed.onComplete([keep, done](const Future<Overlays>& f) mutable {
    keep(f);
    done.setValue();
  });
  return done.future();
}

Future<std::shared_ptr<const CisHymnal>> ContentRepository::_loadCisHymnal() {
  auto text = _readText(dataPath("cis_hymnal.json"));
  if (!text || text->empty()) return Future<std::shared_ptr<const CisHymnal>>::ready(CisHymnal::empty());
  return runOnWorker(_workers, [text] { return parseCisHymnal(text->view()); });
}

Future<void> ContentRepository::_initBibles(std::string preferredKey) {
  const auto manifest = _bundledAssets();
  std::vector<const BibleVersionRow*> rows;
  if (manifest) {
    for (const auto& row : kVersionTable) {
      if (manifest->contains(dataPath(row.file))) rows.push_back(&row);
    }
  }
  if (rows.empty()) {
    for (const auto& row : kVersionTable) rows.push_back(&row);
  }
  _versions.clear();
  for (const BibleVersionRow* row : rows) {
    _versions.emplace_back(std::string(row->key), std::string(row->name),
                           std::string(row->abbreviation), std::string(row->language));
  }

  const std::string preferred = canonBibleKey(preferredKey);
  if (_hasVersion(preferred)) {
    _primaryKey = preferred;
  } else if (_hasVersion("kjv")) {
    _primaryKey = "kjv";
  } else {
    _primaryKey = _versions.front().key();
  }

  // The promise is completed even when the repository goes first, so start-up never hangs.
  Promise<void> done;
  auto walk = whileAlive(*this, [this](Promise<void>& out) {
    auto keys = std::make_shared<std::vector<std::string>>();
    for (const BibleVersion& v : _versions) keys->push_back(v.key());
    _walkPrimary(std::move(keys), 0, std::move(out));
    return true;
  });
  ensureBible(_primaryKey).onComplete([walk, done](const Future<BiblePtr>& f) mutable {
    if ((f.hasValue() && !(*f.peek())->isEmpty()) || !walk(done)) done.setValue();
  });
  return done.future();
}

void ContentRepository::_walkPrimary(std::shared_ptr<std::vector<std::string>> keys,
                                     std::size_t next, Promise<void> done) {
  if (next >= keys->size()) {
    done.setValue();
    return;
  }
  _primaryKey = (*keys)[next];
  auto walk = whileAlive(*this, [this, keys, next](Promise<void>& out) {
    _walkPrimary(keys, next + 1, std::move(out));
    return true;
  });
  ensureBible(_primaryKey).onComplete([walk, done](const Future<BiblePtr>& f) mutable {
    if ((f.hasValue() && !(*f.peek())->isEmpty()) || !walk(done)) done.setValue();
  });
}

// ---- Bibles ----

Future<ContentRepository::BiblePtr> ContentRepository::ensureBible(std::string_view rawKey) {
  _observe();
  const std::string key = canonBibleKey(rawKey);
  if (const auto it = _bibles.find(key); it != _bibles.end()) return Future<BiblePtr>::ready(it->second);
  if (const auto it = _bibleLoads.find(key); it != _bibleLoads.end()) return it->second;
  const BibleVersionRow* row = rowFor(key);
  if (row && _hasVersion(key)) {
    auto load = _loadBible(key, row->file);
    _bibleLoads.emplace(key, load);
    return load;
  }
  return Future<BiblePtr>::ready(Bible::empty());
}

Future<ContentRepository::BiblePtr> ContentRepository::_loadBible(const std::string& key,
                                                                  std::string_view file) {
  Future<BiblePtr> parsed;
  auto text = _readText(dataPath(file));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] { return parseBibleBooks(text->view()); });
  } else {
    parsed = Future<BiblePtr>::ready(Bible::empty());
  }
  // Bookkeeping in a listener, so it always follows ensureBible's entry of the load.
  Promise<BiblePtr> out;
  auto settle = whileAlive(*this, [this, key](const BiblePtr& bible) {
    _bibleLoads.erase(key);
    if (bible->isEmpty()) {
      g_debug("Bible %s is missing or unusable; its version is dropped", key.c_str());
      std::erase_if(_versions, [&](const BibleVersion& v) { return v.key() == key; });
    } else {
      _bibles.insert_or_assign(key, bible);
    }
  });
  parsed.onComplete([settle, out](const Future<BiblePtr>& f) mutable {
    BiblePtr bible = f.hasValue() && *f.peek() ? *f.peek() : Bible::empty();
    settle(bible);
    out.setValue(std::move(bible));
  });
  return out.future();
}

Future<std::vector<ContentRepository::BiblePtr>> ContentRepository::ensureBibles(
    const std::vector<std::string>& keys) {
  std::vector<Future<BiblePtr>> loads;
  loads.reserve(keys.size());
  for (const std::string& key : keys) loads.push_back(ensureBible(key));
  return whenAll(std::move(loads));
}

Future<std::vector<ContentRepository::BiblePtr>> ContentRepository::ensureAllBibles() {
  std::vector<std::string> keys;
  for (const BibleVersion& v : _versions) keys.push_back(v.key());
  return ensureBibles(keys);
}

bool ContentRepository::isBibleLoading(std::string_view key) const {
  return _bibleLoads.contains(canonBibleKey(key));
}

// ---- study indexes ----

Future<ContentRepository::StrongsPtr> ContentRepository::strongs() {
  _observe();
  return _strongs.get();
}

Future<ContentRepository::StrongsPtr> ContentRepository::_loadStrongs() {
  Future<std::shared_ptr<StrongsParts>> parsed;
  auto text = _readText(dataPath("strongs_kjv.json"));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] {
      return std::make_shared<StrongsParts>(buildStrongsParts(text->view()));
    });
  } else {
    parsed = Future<std::shared_ptr<StrongsParts>>::ready(nullptr);
  }
  Promise<StrongsPtr> out;
  parsed.onComplete([out, workers = &_workers](const Future<std::shared_ptr<StrongsParts>>& f) mutable {
    StrongsPtr index = StrongsIndex::empty();
    if (f.hasValue() && *f.peek() && !(*f.peek())->codes.empty()) {
      try {
        index = std::make_shared<const StrongsIndex>(StrongsIndex::fromParts(std::move(**f.peek())));
      } catch (const std::exception& e) {
        g_debug("Strong's index rejected: %s", e.what());
        index = StrongsIndex::empty();
      }
    }
    // The parts were freed here, on the main thread: an empty task lets the pool, once it runs
    // out of work, hand their pages back too.
    workers->submit(MainTask([] {}));
    out.setValue(std::move(index));
  });
  return out.future();
}

Future<ContentRepository::LexiconPtr> ContentRepository::strongsLexicon() {
  _observe();
  return _lexicon.get();
}

Future<ContentRepository::LexiconPtr> ContentRepository::_loadStrongsLexicon() {
  Future<LexiconPtr> parsed;
  auto text = _readText(dataPath("strongs_lexicon.json"));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] { return parseStrongsLexicon(text->view()); });
  } else {
    parsed = Future<LexiconPtr>::ready(StrongsLexicon::empty());
  }
  Promise<LexiconPtr> out;
  parsed.onComplete([out](const Future<LexiconPtr>& f) mutable {
    LexiconPtr lexicon = f.hasValue() && *f.peek() ? *f.peek() : StrongsLexicon::empty();
    out.setValue(std::move(lexicon));
  });
  return out.future();
}

Future<ContentRepository::CrossRefsPtr> ContentRepository::crossRefs() {
  _observe();
  return _crossRefs.get();
}

Future<ContentRepository::CrossRefsPtr> ContentRepository::_loadCrossRefs() {
  Future<std::shared_ptr<CrossRefsParts>> parsed;
  auto text = _readText(dataPath("crossrefs_tsk.json"));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] {
      return std::make_shared<CrossRefsParts>(buildCrossRefsTskParts(text->view()));
    });
  } else {
    parsed = Future<std::shared_ptr<CrossRefsParts>>::ready(nullptr);
  }
  Promise<CrossRefsPtr> out;
  parsed.onComplete([out, workers = &_workers](const Future<std::shared_ptr<CrossRefsParts>>& f) mutable {
    CrossRefsPtr index = CrossRefsTsk::empty();
    if (f.hasValue() && *f.peek() && !(*f.peek())->anchors.empty()) {
      try {
        index = std::make_shared<const CrossRefsTsk>(CrossRefsTsk::fromParts(std::move(**f.peek())));
      } catch (const std::exception& e) {
        g_debug("cross-reference index rejected: %s", e.what());
        index = CrossRefsTsk::empty();
      }
    }
    // The parts were freed here, on the main thread: an empty task lets the pool, once it runs
    // out of work, hand their pages back too.
    workers->submit(MainTask([] {}));
    out.setValue(std::move(index));
  });
  return out.future();
}

// ---- devotionals ----

Future<ContentRepository::DevotionalPtr> ContentRepository::loadDevotional(std::string_view code) {
  if (const auto it = _devotionals.find(code); it != _devotionals.end()) {
    return Future<DevotionalPtr>::ready(it->second);
  }
  const DevotionalRef* ref = _devotionalRefFor(code);
  if (!ref) return Future<DevotionalPtr>::ready(nullptr);
  DevotionalPtr devotionalPtr;
  if (const auto path = safeDataPath(ref->file())) {
    try {
      const json::Object obj = _loadMap(*path);
      if (!obj.empty()) devotionalPtr = std::make_shared<const Devotional>(Devotional::fromJson(obj));
    } catch (const std::exception& e) {
      g_debug("devotional %s rejected: %s", path->c_str(), e.what());
      devotionalPtr.reset();
    }
  }
  if (devotionalPtr && !devotionalPtr->isEmpty()) {
    _devotionals.insert_or_assign(std::string(code), devotionalPtr);
    return Future<DevotionalPtr>::ready(std::move(devotionalPtr));
  }
  const std::string dropped(code);
  g_debug("devotional %s is missing or empty; it is no longer offered", dropped.c_str());
  std::erase_if(_devotionalRefs, [&](const DevotionalRef& r) { return r.code() == dropped; });
  return Future<DevotionalPtr>::ready(nullptr);
}

// ---- book loader ----

PelkLibrary& ContentRepository::pelkLibrary() {
  if (!_pelkLibrary) {
    _pelkLibrary = std::make_unique<PelkLibrary>(
        [this](std::string_view code) { return pelkPathFor(code); }, _assets, _memory, _workers);
  }
  return *_pelkLibrary;
}

// ---- queries ----

const ContentRepository::BiblePtr& ContentRepository::bible(std::string_view key) const {
  const auto it = _bibles.find(canonBibleKey(key));
  return it == _bibles.end() ? Bible::empty() : it->second;
}

ContentRepository::BiblePtr ContentRepository::bibleIfLoaded(std::string_view key) const {
  const auto it = _bibles.find(canonBibleKey(key));
  return it == _bibles.end() ? nullptr : it->second;
}

bool ContentRepository::bibleResident(std::string_view key) const {
  return _bibles.contains(canonBibleKey(key));
}

std::optional<BibleVersion> ContentRepository::versionFor(std::string_view rawKey) const {
  const std::string key = canonBibleKey(rawKey);
  for (const BibleVersion& v : _versions) {
    if (v.key() == key) return v;
  }
  return std::nullopt;
}

bool ContentRepository::_hasVersion(std::string_view rawKey) const {
  const std::string key = canonBibleKey(rawKey);
  return std::any_of(_versions.begin(), _versions.end(), [&](const BibleVersion& v) { return v.key() == key; });
}

const BibleBook* ContentRepository::bibleBook(int number) const {
  for (const BibleBook& b : _bibleBooks) {
    if (b.number() == number) return &b;
  }
  return nullptr;
}

const RedLetter& ContentRepository::redLetterFor(std::string_view key) const {
  const auto it = _redLetters.find(canonBibleKey(key));
  return it == _redLetters.end() ? *RedLetter::empty() : *it->second;
}

const RedLetter& ContentRepository::italicsFor(std::string_view key) const {
  const auto it = _italics.find(canonBibleKey(key));
  return it == _italics.end() ? *RedLetter::empty() : *it->second;
}

const PelkBookRef* ContentRepository::pelkBook(std::string_view code) const {
  for (const PelkBookRef& r : _pelkBooks) {
    if (r.code() == code) return &r;
  }
  for (const PelkBookRef& r : _pelkGuides) {
    if (r.code() == code) return &r;
  }
  return nullptr;
}

std::optional<std::string> ContentRepository::pelkPathFor(std::string_view code) const {
  const PelkBookRef* ref = pelkBook(code);
  if (!ref) return std::nullopt;
  return safeDataPath(ref->file());
}

std::vector<std::u16string> ContentRepository::pelkCategories() const {
  std::vector<std::u16string> out;
  for (const PelkBookRef& r : _pelkBooks) {
    if (r.category().empty()) continue;
    if (std::find(out.begin(), out.end(), r.category()) == out.end()) out.push_back(r.category());
  }
  return out;
}

std::vector<SsQuarterRef> ContentRepository::ssQuartersFor(std::string_view lang) const {
  std::vector<SsQuarterRef> out;
  for (const SsQuarterRef& r : _ssQuarterRefs) {
    if (r.lang() == lang) out.push_back(r);
  }
  return out;
}

const SsQuarter* ContentRepository::ssQuarter(std::string_view lang, std::string_view id) const {
  std::string key(lang);
  key += '_';
  key += id;
  const auto it = _ssQuarters.find(key);
  return it == _ssQuarters.end() ? nullptr : &it->second;
}

std::vector<std::string> ContentRepository::ssLangs() const {
  std::vector<std::string> out;
  for (const SsQuarterRef& r : _ssQuarterRefs) {
    if (std::find(out.begin(), out.end(), r.lang()) == out.end()) out.push_back(r.lang());
  }
  return out;
}

ContentRepository::DevotionalPtr ContentRepository::devotional(std::string_view code) const {
  const auto it = _devotionals.find(code);
  return it == _devotionals.end() ? nullptr : it->second;
}

std::optional<DevotionalRef> ContentRepository::devotionalRef(std::string_view code) const {
  const DevotionalRef* ref = _devotionalRefFor(code);
  return ref ? std::optional<DevotionalRef>(*ref) : std::nullopt;
}

const DevotionalRef* ContentRepository::_devotionalRefFor(std::string_view code) const {
  for (const DevotionalRef& r : _devotionalRefs) {
    if (r.code() == code) return &r;
  }
  return nullptr;
}

// ---- eviction ----

void ContentRepository::evictLargeCaches() {
  evictStrongs();
  evictStrongsLexicon();
  evictCrossRefs();
  evictBibles();
  _studyData->evict();
}

void ContentRepository::evictBibles() {
  // Keys compare in their canonical form, so a primary written as "en" keeps "kjv".
  const std::string primary = canonBibleKey(_primaryKey);
  const std::optional<std::string> split =
      _splitKey ? std::optional<std::string>(canonBibleKey(*_splitKey)) : std::nullopt;
  std::erase_if(_bibles, [&](const auto& kv) { return kv.first != primary && kv.first != split; });
  _folds->prune();  // copies of Bibles still held elsewhere (by open results) stay
}

void ContentRepository::evictStrongs() { _strongs.evict(); }

void ContentRepository::evictStrongsLexicon() { _lexicon.evict(); }

void ContentRepository::evictCrossRefs() { _crossRefs.evict(); }

}  // namespace cv
