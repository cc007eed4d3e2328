// ContentRepository's reading content: the indexes read at start-up (hymns, Sabbath School
// quarters, lessons, beliefs, daily verses, book lists, devotionals), the hymnal and
// devotional loads, the book-file loader, and their queries.
#include "data/repository.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <glib.h>

#include "data/repository_detail.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"

namespace cv {

using detail::dataPath;

namespace {

// A file name from an index entry, taken only when it stays inside the asset tree.
std::optional<std::string> safeDataPath(std::string_view file) {
  // The bare name is checked before the prefix is added. Callers treat a refused name like a
  // missing file.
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
    // The try sits inside the loop so that a malformed entry costs only itself: if the second of
    // three is rejected, the first and third remain, in file order.
    try {
      out.push_back(read(*o));
    } catch (const std::exception& e) {
      g_debug("content entry skipped: %s", e.what());
    }
  }
  return out;
}

// The sort is stable, so entries that share a number keep their file order.
template <class T>
void sortByNumber(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const T& a, const T& b) { return a.number() < b.number(); });
}

// Runs on a worker and never returns null: unparsable text, a root that is no object and a
// rejecting reader all give the shared empty hymnal.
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

}  // namespace

// ---- index files ----

std::optional<std::string> ContentRepository::_read(std::string_view path) {
  auto text = _assets.loadString(path);
  // The parsed values are what the repository keeps, so the asset cache need not hold the raw text
  // once it has been read.
  if (text) _assets.evict(path);
  return text;
}

// A missing file, invalid JSON and a root that is no object all give an empty object, so callers
// have one case to test for.
json::Object ContentRepository::_loadMap(std::string_view path) {
  const auto text = _read(path);
  if (!text) return {};
  auto doc = json::tryParse(*text);
  if (!doc || !doc->is_object()) return {};
  // Moving the object out avoids a deep copy; the document around it ends with this call.
  return std::move(doc->as_object());
}

// Follows _loadMap for files whose root is an array. On failure the list is empty, and so is the
// index built from it.
json::Array ContentRepository::_loadList(std::string_view path) {
  const auto text = _read(path);
  if (!text) return {};
  auto doc = json::tryParse(*text);
  if (!doc || !doc->is_array()) return {};
  return std::move(doc->as_array());
}

// ---- start-up ----

void ContentRepository::_readIndexes(std::string_view devotionalCode) {
  // The reads in this method run one after another on the calling thread. A missing file leaves
  // its own list empty and does not stop the ones after it.
  _hymns = readEach<Hymn>(_loadList(dataPath("hymnal_new.json")), Hymn::fromJson);
  sortByNumber(_hymns);

  {
    std::vector<SsQuarterRef> refs =
        readEach<SsQuarterRef>(_loadList(dataPath("ss_index.json")), SsQuarterRef::fromJson);
    // Collects just the refs whose quarter was loaded, so ssQuartersFor and ssLangs offer nothing
    // that ssQuarter cannot find.
    std::vector<SsQuarterRef> kept;
    for (const SsQuarterRef& ref : refs) {
      const auto path = safeDataPath(ref.file());
      if (!path) continue;
      try {
        const json::Object obj = _loadMap(*path);
        if (obj.empty()) continue;
        // The key joins language and id, as in "en_2025-1", and ssQuarter builds the same form, so
        // the two must change together. If the reader throws, neither the map nor the kept list
        // gains an entry.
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
  // Entries in the guide index that are not marked as guides are dropped. The remaining guides
  // keep file order, unlike the books above, which are sorted by title.
  std::erase_if(_pelkGuides, [](const PelkBookRef& r) { return !r.isGuide(); });

  {
    const json::Object index = _loadMap(dataPath("devotional_index.json"));
    const json::Array* list = json::getArray(index, "devotionals");
    std::vector<DevotionalRef> refs;
    if (list) refs = readEach<DevotionalRef>(*list, DevotionalRef::fromJson);
    // A devotional is looked up by its code and read through its file name, so an entry lacking
    // either could never be opened.
    std::erase_if(refs, [](const DevotionalRef& r) { return r.code().empty() || r.file().empty(); });
    _devotionalRefs = std::move(refs);
  }
  if (!_devotionalRefs.empty()) {
    // An unknown code falls back to the first devotional in the index. The code is held as a
    // separate string because loadDevotional may erase the very ref it came from.
    const std::string code = _devotionalRefFor(devotionalCode) ? std::string(devotionalCode)
                                                           : _devotionalRefs.front().code();
    // The returned future is not needed: the load is finished when the call returns, and
    // devotional() finds the result in _devotionals.
    loadDevotional(code);  // read and parsed here, on the main thread
  }
}

// Reads the text on the calling thread and leaves the parse to a worker, whose job holds the text
// until it is done. An absent or empty file gives a ready future with the empty hymnal and never
// reaches the pool.
Future<std::shared_ptr<const CisHymnal>> ContentRepository::_loadCisHymnal() {
  auto text = _readText(dataPath("cis_hymnal.json"));
  if (!text || text->empty()) return Future<std::shared_ptr<const CisHymnal>>::ready(CisHymnal::empty());
  return runOnWorker(_workers, [text] { return parseCisHymnal(text->view()); });
}

std::vector<PelkBookRef> ContentRepository::_readBookIndex(std::string_view path) {
  std::vector<PelkBookRef> refs = readEach<PelkBookRef>(_loadList(path), PelkBookRef::fromJson);
  // pelkBook searches by code and pelkPathFor needs the file name, so an entry without both is of
  // no use.
  std::erase_if(refs, [](const PelkBookRef& r) { return r.code().empty() || r.file().empty(); });
  return refs;
}

// ---- devotionals ----

Future<ContentRepository::DevotionalPtr> ContentRepository::loadDevotional(std::string_view code) {
  // Nothing here is deferred: each return is a ready future. Once loaded, a devotional is served
  // from the map without touching its file again.
  if (const auto it = _devotionals.find(code); it != _devotionals.end()) {
    return Future<DevotionalPtr>::ready(it->second);
  }
  const DevotionalRef* ref = _devotionalRefFor(code);
  // Also the outcome of a second request after a failed load, since the failure below removes the
  // ref.
  if (!ref) return Future<DevotionalPtr>::ready(nullptr);
  // Stays null for a refused path, an empty file or a rejecting reader, so those failures all meet
  // in the removal below.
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
  // The caller's view may point into the ref about to be erased, so the comparison needs its own
  // copy. The erase also invalidates ref and other pointers into _devotionalRefs.
  const std::string dropped(code);
  g_debug("devotional %s is missing or empty; it is no longer offered", dropped.c_str());
  std::erase_if(_devotionalRefs, [&](const DevotionalRef& r) { return r.code() == dropped; });
  return Future<DevotionalPtr>::ready(nullptr);
}

// ---- book loader ----

PelkLibrary& ContentRepository::pelkLibrary() {
  // Built on first use. The path lookup captures this, so the library must not outlive the
  // repository that owns it; codes are resolved at each call against the current lists.
  if (!_pelkLibrary) {
    _pelkLibrary = std::make_unique<PelkLibrary>(
        [this](std::string_view code) { return pelkPathFor(code); }, _assets, _memory, _workers);
  }
  return *_pelkLibrary;
}

// ---- queries ----

const PelkBookRef* ContentRepository::pelkBook(std::string_view code) const {
  // Books come before guides, so a code found in both lists resolves to the book. The pointer
  // refers into the list and lasts until _readIndexes replaces it.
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
  // An index entry with a refused file name gives no path, just like an unknown code.
  return safeDataPath(ref->file());
}

// Lists each category once, in the order the title-sorted books first mention it: books in
// categories B, A, B give B, A. Guides do not contribute.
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

// Points into the map instead of copying the quarter. Null also covers a quarter whose file was
// dropped at start-up.
const SsQuarter* ContentRepository::ssQuarter(std::string_view lang, std::string_view id) const {
  std::string key(lang);
  key += '_';
  key += id;
  const auto it = _ssQuarters.find(key);
  return it == _ssQuarters.end() ? nullptr : &it->second;
}

// Languages come in order of first appearance. One whose quarters all failed to load is missing,
// as no ref of it was kept.
std::vector<std::string> ContentRepository::ssLangs() const {
  std::vector<std::string> out;
  for (const SsQuarterRef& r : _ssQuarterRefs) {
    if (std::find(out.begin(), out.end(), r.lang()) == out.end()) out.push_back(r.lang());
  }
  return out;
}

// A pure lookup that starts no load: null until loadDevotional has succeeded for this code.
ContentRepository::DevotionalPtr ContentRepository::devotional(std::string_view code) const {
  const auto it = _devotionals.find(code);
  return it == _devotionals.end() ? nullptr : it->second;
}

// Hands out a copy because a failed loadDevotional erases entries from the list.
std::optional<DevotionalRef> ContentRepository::devotionalRef(std::string_view code) const {
  const DevotionalRef* ref = _devotionalRefFor(code);
  return ref ? std::optional<DevotionalRef>(*ref) : std::nullopt;
}

// For short use inside the class: the pointer is invalid once loadDevotional erases a ref.
const DevotionalRef* ContentRepository::_devotionalRefFor(std::string_view code) const {
  for (const DevotionalRef& r : _devotionalRefs) {
    if (r.code() == code) return &r;
  }
  return nullptr;
}

}  // namespace cv
