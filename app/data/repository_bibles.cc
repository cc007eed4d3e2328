// ContentRepository's Bibles: the version table, the primary Bible's start-up walk, the shared
// Bible loads, the red-letter and italics overlays, their queries and eviction.
#include "data/repository.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <glib.h>

#include "data/bible_search.h"
#include "data/repository_detail.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"

namespace cv {

using detail::dataPath;

namespace {

// Loads Bible texts and their overlays from JSON assets, keeps the parsed results in maps under
// canonical version keys, and answers queries from those maps. _initBibles narrows the table to
// the versions on offer, picks a primary and, if its text is unusable, walks the other versions
// until one loads. ensureBible hands out a resident Bible, joins a load in flight or starts one;
// parsing happens on a worker and a listener files the result. A version whose text proves
// unusable leaves _versions, which also stops later attempts to load it.
constexpr std::array<BibleVersionRow, 6> kVersionTable = {{
    {"kjv", "King James Version", "KJV", "en", "bible_kjv.json"},
    {"asv", "American Standard Version", "ASV", "en", "bible_asv.json"},
    {"web", "World English Bible", "WEB", "en", "bible_web.json"},
    {"bsb", "Berean Standard Bible", "BSB", "en", "bible_bsb.json"},
    {"sn", "Shona (ChiShona)", "Shona", "sn", "bible_sn.json"},
    {"nd", "Ndebele (isiNdebele)", "Ndebele", "nd", "bible_nd.json"},
}};

// Compares the key as given, so the caller must canonicalise it first: "en" matches no row and
// gives null.
const BibleVersionRow* rowFor(std::string_view key) {
  for (const auto& row : kVersionTable) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// Runs on a worker: the text's Bible, or the empty Bible when it is no valid Bible object.
// The immutable Bible is built there, so its book map is never copied.
std::shared_ptr<const Bible> parseBibleBooks(std::string_view text) {
  try {
    const auto doc = json::tryParse(text);
    const json::Object* o = doc ? json::asObject(*doc) : nullptr;
    if (!o) return Bible::empty();
    auto bible = std::make_shared<const Bible>(Bible::fromJson(*o));
    // A Bible that reports itself empty is swapped for the shared empty one, so its own allocation
    // ends here.
    return bible->isEmpty() ? Bible::empty() : bible;
  } catch (const std::exception& e) {
    g_debug("Bible text rejected: %s", e.what());
    return Bible::empty();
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

// What one worker job brings back for all overlays. Keys are canonical, and a version whose
// overlay came out empty has no entry.
struct Overlays {
  OverlayMap redLetters, italics;
};

}  // namespace

const std::array<BibleVersionRow, 6>& ContentRepository::versionTable() { return kVersionTable; }

// The Bible, load and overlay maps are keyed by this form, so lookups pass through here:
// bible("en") finds the entry stored under "kjv". The match is exact; "EN" stays "EN".
std::string ContentRepository::canonBibleKey(std::string_view key) {
  return key == "en" ? std::string("kjv") : std::string(key);
}

// ---- loads ----

Future<void> ContentRepository::_initBibles(std::string preferredKey) {
  const auto manifest = _bundledAssets();
  std::vector<const BibleVersionRow*> rows;
  if (manifest) {
    for (const auto& row : kVersionTable) {
      if (manifest->contains(dataPath(row.file))) rows.push_back(&row);
    }
  }
  // With no manifest, or one that lists none of the files, the whole table is offered and the
  // loads find out which texts exist. This also guarantees that front() below has an element.
  if (rows.empty()) {
    for (const auto& row : kVersionTable) rows.push_back(&row);
  }
  _versions.clear();
  for (const BibleVersionRow* row : rows) {
    _versions.emplace_back(std::string(row->key), std::string(row->name),
                           std::string(row->abbreviation), std::string(row->language));
  }

  // The choice runs from the preferred key to "kjv" to the first version in table order. With just
  // asv and web on offer and "en" preferred, the canonical "kjv" is absent, so asv becomes the
  // primary.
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
    // Runs after the primary has failed, when _loadBible has already erased it from _versions. The
    // walk needs its own copy of the keys, since further failures shrink _versions and would shift
    // its indexes.
    auto keys = std::make_shared<std::vector<std::string>>();
    for (const BibleVersion& v : _versions) keys->push_back(v.key());
    _walkPrimary(std::move(keys), 0, std::move(out));
    return true;
  });
  ensureBible(_primaryKey).onComplete([walk, done](const Future<BiblePtr>& f) mutable {
    // A usable Bible completes start-up at once. Otherwise walk passes the promise on and returns
    // true; a false result means the repository is gone, and the promise is completed here
    // instead.
    if ((f.hasValue() && !(*f.peek())->isEmpty()) || !walk(done)) done.setValue();
  });
  return done.future();
}

// Tries keys[next] as the primary and moves on from the load's listener when it fails, one load at
// a time. With keys asv and web and an unusable asv, the primary ends up as web.
void ContentRepository::_walkPrimary(std::shared_ptr<std::vector<std::string>> keys,
                                     std::size_t next, Promise<void> done) {
  // With the keys used up, start-up still completes. _primaryKey stays on the last one tried, and
  // bible() answers with the empty Bible.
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

// Callers asking for the same key during a load share one future, so the text is parsed once. A
// key that is not in _versions, such as one whose load has failed, gets the empty Bible without
// another read.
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
    // The job captures the text pointer, which keeps the bytes alive until the parse has finished.
    parsed = runOnWorker(_workers, [text] { return parseBibleBooks(text->view()); });
  } else {
    parsed = Future<BiblePtr>::ready(Bible::empty());
  }
  // Bookkeeping in a listener, so it always follows ensureBible's entry of the load.
  Promise<BiblePtr> out;
  // The load entry goes in both outcomes. Success makes the Bible resident; failure removes the
  // version, so ensureBible does not read the file again.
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
    // A failed job and a null pointer both become the empty Bible, so waiters never receive null.
    BiblePtr bible = f.hasValue() && *f.peek() ? *f.peek() : Bible::empty();
    // The bookkeeping comes before the promise: listeners such as the start-up walk must find
    // _versions and _bibles already up to date.
    settle(bible);
    out.setValue(std::move(bible));
  });
  return out.future();
}

Future<std::vector<ContentRepository::BiblePtr>> ContentRepository::ensureBibles(
    const std::vector<std::string>& keys) {
  std::vector<Future<BiblePtr>> loads;
  loads.reserve(keys.size());
  // A key listed twice joins the same load or is served from _bibles, so duplicates cost no second
  // parse.
  for (const std::string& key : keys) loads.push_back(ensureBible(key));
  return whenAll(std::move(loads));
}

// Covers the versions on offer at the time of the call, without those dropped by an earlier failed
// load.
Future<std::vector<ContentRepository::BiblePtr>> ContentRepository::ensureAllBibles() {
  std::vector<std::string> keys;
  for (const BibleVersion& v : _versions) keys.push_back(v.key());
  return ensureBibles(keys);
}

// False both before a load starts and after it settles; bibleResident tells the two apart.
bool ContentRepository::isBibleLoading(std::string_view key) const {
  return _bibleLoads.contains(canonBibleKey(key));
}

// ---- overlays ----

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
      // Leaving empty overlays out lets the queries treat a missing file and an unusable one
      // alike.
      if (!overlay->isEmpty()) out.redLetters.emplace(key, std::move(overlay));
    }
    auto overlay = parseOverlay(italics);
    if (!overlay->isEmpty()) out.italics.emplace("kjv", std::move(overlay));
    return out;
  });
  Promise<void> done;
  // Merges only when the job succeeded and the repository still lives. The listener below
  // completes the promise either way, so missing overlays hold nobody up.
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

// ---- queries ----

const ContentRepository::BiblePtr& ContentRepository::bible(std::string_view key) const {
  // The reference may point into _bibles and then lasts only until that entry is evicted or
  // replaced. Copy the pointer to keep the Bible longer.
  const auto it = _bibles.find(canonBibleKey(key));
  return it == _bibles.end() ? Bible::empty() : it->second;
}

// Null means not resident, where bible() would return the empty Bible.
ContentRepository::BiblePtr ContentRepository::bibleIfLoaded(std::string_view key) const {
  const auto it = _bibles.find(canonBibleKey(key));
  return it == _bibles.end() ? nullptr : it->second;
}

bool ContentRepository::bibleResident(std::string_view key) const {
  return _bibles.contains(canonBibleKey(key));
}

// Returns a copy, because _versions shrinks when a load fails.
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

// A version without red-letter data, such as asv, gets the shared empty overlay, so callers need
// no null check.
const RedLetter& ContentRepository::redLetterFor(std::string_view key) const {
  const auto it = _redLetters.find(canonBibleKey(key));
  return it == _redLetters.end() ? *RedLetter::empty() : *it->second;
}

const RedLetter& ContentRepository::italicsFor(std::string_view key) const {
  const auto it = _italics.find(canonBibleKey(key));
  return it == _italics.end() ? *RedLetter::empty() : *it->second;
}

// ---- eviction ----

void ContentRepository::evictBibles() {
  // Keys compare in their canonical form, so a primary written as "en" keeps "kjv".
  const std::string primary = canonBibleKey(_primaryKey);
  // An unset split compares unequal to every key, so in that case just the primary survives.
  const std::optional<std::string> split =
      _splitKey ? std::optional<std::string>(canonBibleKey(*_splitKey)) : std::nullopt;
  // Drops only the map's share of each Bible; other holders keep theirs. Loads in flight are not
  // touched and still file their Bible when they settle. This must precede the prune, which spares
  // copies of Bibles that are still held.
  std::erase_if(_bibles, [&](const auto& kv) { return kv.first != primary && kv.first != split; });
  _folds->prune();  // copies of Bibles still held elsewhere (by open results) stay
}

}  // namespace cv
