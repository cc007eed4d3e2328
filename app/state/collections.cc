// Favourites, bookmarks, folders and local edits.
#include "state/collections.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "data/item_keys.h"
#include "data/prefs_codec.h"
#include "models/hymn.h"
#include "models/lesson.h"
#include "platform/text.h"
#include "state/state_store.h"

namespace cv {

namespace {

constexpr std::string_view kFavHymnalPrefix = "favHymnal_";
constexpr const char* kFavLessonsKey = "favLessons";
constexpr const char* kFavBeliefsKey = "favBeliefs";
constexpr const char* kSsBookmarksKey = "ssBookmarks";
constexpr const char* kDevotionBookmarksKey = "devotionBookmarks";
constexpr const char* kFoldersKey = "folders";
constexpr const char* kFolderItemsKey = "folderItems";
constexpr const char* kFolderSeqKey = "folderSeq";
constexpr const char* kHymnEditsKey = "hymnEdits";
constexpr const char* kLessonEditsKey = "lessonEdits";

// A decimal integer within the range of int, nothing else around it.
std::optional<int> parseDecimal(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<int> decodeIds(const std::optional<std::vector<std::string>>& list) {
  std::vector<int> out;
  if (!list) return out;
  for (const auto& s : *list) {
    if (auto v = parseDecimal(s)) out.push_back(*v);
  }
  return out;
}

std::vector<std::string> numberList(const IntSet& set) {
  std::vector<std::string> out;
  out.reserve(set.size());
  for (int n : set) out.push_back(std::to_string(n));
  return out;
}

void readKeys(const std::optional<std::vector<std::string>>& list, StringSet& into) {
  if (!list) return;
  for (const auto& s : *list) {
    if (!s.empty()) into.insert(s);
  }
}

const IntSet& noFavourites() {
  static const IntSet empty;
  return empty;
}

}  // namespace

Collections::Collections(StateStore& store) : _store(store) {
  _favHymnals["shona"];
  _favHymnals["new"];
  _favHymnals["old"];
}

Collections::~Collections() = default;

std::string Collections::favHymnalKey(const std::string& hymnalId) { return std::string(kFavHymnalPrefix) + hymnalId; }

void Collections::read() {
  _hymnEdits = decodeHymnEdits(_store.str(kHymnEditsKey));
  _lessonEdits = decodeLessonEdits(_store.str(kLessonEditsKey));
  // Favourite hymns, one key per hymnal.
  for (const auto& key : _store.keys()) {
    if (key.size() < kFavHymnalPrefix.size() || key.compare(0, kFavHymnalPrefix.size(), kFavHymnalPrefix) != 0) continue;
    IntSet& set = _favHymnals[key.substr(kFavHymnalPrefix.size())];
    for (int n : decodeIds(_store.strList(key))) set.insert(n);
  }
  for (int n : decodeIds(_store.strList(kLegacyFavHymnsKey))) _favHymnals["shona"].insert(n);
  for (int n : decodeIds(_store.strList(kFavLessonsKey))) _favLessons.insert(n);
  for (int n : decodeIds(_store.strList(kFavBeliefsKey))) _favBeliefs.insert(n);

  _folders = decodeFolders(_store.str(kFoldersKey));
  _folderItems = decodeFolderItems(_store.str(kFolderItemsKey));
  if (auto seq = _store.num(kFolderSeqKey); seq && *seq >= 0 && *seq <= INT_MAX) {
    _folderSeq = static_cast<int>(*seq);
  } else {
    _folderSeq = static_cast<int>(_folders.size());
  }
  readKeys(_store.strList(kSsBookmarksKey), _ssBookmarks);
  readKeys(_store.strList(kDevotionBookmarksKey), _devotionBookmarks);
}

Future<bool> Collections::_persistFolders() { return _store.write(kFoldersKey, encodeFolders(_folders)); }
Future<bool> Collections::persistFolderItems() { return _store.write(kFolderItemsKey, encodeFolderItems(_folderItems)); }
Future<bool> Collections::persistHymnEdits() { return _store.write(kHymnEditsKey, encodeHymnEdits(_hymnEdits)); }
Future<bool> Collections::_persistLessonEdits() {
  return _store.write(kLessonEditsKey, encodeLessonEdits(_lessonEdits));
}
Future<bool> Collections::persistFavHymnal(const std::string& hymnalId) {
  return _store.writeList(favHymnalKey(hymnalId), numberList(favHymnalSet(hymnalId)));
}

// ---- favourites and bookmarks -------------------------------------------------------------

const IntSet& Collections::favHymnalSet(const std::string& hymnalId) const {
  const IntSet* set = _favHymnals.get(hymnalId);
  return set ? *set : noFavourites();
}

bool Collections::isSaved(const std::string& key) const {
  const auto parts = splitKeyParts(key);
  const std::string_view kind = parts.front();
  if (kind == "hymn") {
    if (parts.size() < 3) return false;
    auto n = parseDecimal(parts[2]);
    return n && favHymnalSet(std::string(parts[1])).contains(*n);
  }
  if (kind == "lesson" || kind == "belief") {
    if (parts.size() < 2) return false;
    auto n = parseDecimal(parts[1]);
    return n && (kind == "lesson" ? _favLessons : _favBeliefs).contains(*n);
  }
  if (kind == "ssq") return _ssBookmarks.contains(key);
  if (kind == "devotion") return _devotionBookmarks.contains(key);
  return false;
}

void Collections::_toggle(IntSet& set, const std::string& key, int number) {
  if (!set.insert(number)) set.erase(number);
  _store.writeList(key, numberList(set));
}

void Collections::_toggleString(StringSet& set, const std::string& key, const std::string& value) {
  if (!set.insert(value)) set.erase(value);
  if (set.empty()) {
    _store.remove(key);
  } else {
    _store.writeList(key, set.items());
  }
}

void Collections::toggleFavHymnal(const std::string& hymnalId, int number) {
  _toggle(_favHymnals[hymnalId], favHymnalKey(hymnalId), number);
}

void Collections::toggleFavLesson(int number) { _toggle(_favLessons, kFavLessonsKey, number); }

void Collections::toggleFavBelief(int number) { _toggle(_favBeliefs, kFavBeliefsKey, number); }

bool Collections::toggleSaved(const std::string& key) {
  const auto parts = splitKeyParts(key);
  const std::string_view kind = parts.front();
  if (kind == "hymn") {
    if (parts.size() < 3) return false;
    auto n = parseDecimal(parts[2]);
    if (!n) return false;
    toggleFavHymnal(std::string(parts[1]), *n);
    return true;
  }
  if (kind == "lesson" || kind == "belief") {
    if (parts.size() < 2) return false;
    auto n = parseDecimal(parts[1]);
    if (!n) return false;
    if (kind == "lesson") {
      toggleFavLesson(*n);
    } else {
      toggleFavBelief(*n);
    }
    return true;
  }
  if (kind == "ssq") {
    if (parts.size() != 3 || parts[1].empty() || parts[2].empty()) return false;
    _toggleString(_ssBookmarks, kSsBookmarksKey, key);
    return true;
  }
  if (kind == "devotion") {
    if (parts.size() != 4 || parts[1].empty() || !parseDecimal(parts[2]) || !parseDecimal(parts[3])) return false;
    _toggleString(_devotionBookmarks, kDevotionBookmarksKey, key);
    return true;
  }
  return false;
}

// ---- folders ------------------------------------------------------------------------------

Folder Collections::createFolder(const std::string& name) {
  auto taken = [this](int n) {
    const std::string id = "f" + std::to_string(n);
    return std::any_of(_folders.begin(), _folders.end(), [&](const Folder& f) { return f.id == id; });
  };
  ++_folderSeq;
  while (taken(_folderSeq)) ++_folderSeq;
  Folder folder{"f" + std::to_string(_folderSeq), std::string(text::trim(std::string_view(name)))};
  _folders.push_back(folder);
  _store.write(kFolderSeqKey, std::int64_t{_folderSeq}, false);
  _persistFolders();
  return folder;
}

bool Collections::renameFolder(const std::string& id, const std::string& name) {
  auto it = std::find_if(_folders.begin(), _folders.end(), [&](const Folder& f) { return f.id == id; });
  if (it == _folders.end()) return false;
  *it = Folder{id, std::string(text::trim(std::string_view(name)))};
  _persistFolders();
  return true;
}

void Collections::deleteFolder(const std::string& id) {
  std::erase_if(_folders, [&](const Folder& f) { return f.id == id; });
  _folderItems.eraseIf([&](const std::string&, const std::string& folder) { return folder == id; });
  _persistFolders();
  persistFolderItems();
}

const Folder* Collections::folderById(const std::optional<std::string>& id) const {
  if (!id) return nullptr;
  auto it = std::find_if(_folders.begin(), _folders.end(), [&](const Folder& f) { return f.id == *id; });
  return it == _folders.end() ? nullptr : &*it;
}

std::optional<std::string> Collections::folderOf(const std::string& key) const {
  const std::string* id = _folderItems.get(key);
  if (!id) return std::nullopt;
  return *id;
}

bool Collections::setItemFolder(const std::string& key, const std::optional<std::string>& folderId) {
  if (!folderId) {
    if (!_folderItems.erase(key)) return false;
  } else {
    const std::string* current = _folderItems.get(key);
    if (current && *current == *folderId) return false;
    _folderItems.insertOrAssign(key, *folderId);
  }
  persistFolderItems();
  return true;
}

// ---- local edits --------------------------------------------------------------------------

const HymnText* Collections::hymnEdit(const std::string& hymnalId, int number, const std::string& lang) const {
  return _hymnEdits.get(hymnEditKey(hymnalId, number, lang));
}

void Collections::setHymnEdit(const std::string& hymnalId, int number, const std::string& lang, HymnText text) {
  _hymnEdits.insertOrAssign(hymnEditKey(hymnalId, number, lang), std::move(text));
  persistHymnEdits();
}

void Collections::clearHymnEdit(const std::string& hymnalId, int number, const std::string& lang) {
  _hymnEdits.erase(hymnEditKey(hymnalId, number, lang));
  persistHymnEdits();
}

const LessonEdit* Collections::lessonEdit(int number, const std::string& lang) const {
  return _lessonEdits.get(lessonEditKey(number, lang));
}

void Collections::setLessonEdit(int number, const std::string& lang, LessonEdit edit) {
  _lessonEdits.insertOrAssign(lessonEditKey(number, lang), std::move(edit));
  _persistLessonEdits();
}

void Collections::clearLessonEdit(int number, const std::string& lang) {
  _lessonEdits.erase(lessonEditKey(number, lang));
  _persistLessonEdits();
}

}  // namespace cv
