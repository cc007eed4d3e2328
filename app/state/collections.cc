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

// Keeps each kind of user item in a StoredCollection, which ties a held value to its stored keys
// and to a codec built from the free functions below. read() fills the held values, reload() takes
// in keys that changed later, and the getters answer from what is held. Mutators pass a lambda to
// the collection, and it works on whichever state it is given, so it captures its arguments by
// value. Favourite hymns have one collection per hymnal, created on demand by storedFavHymnal()
// and gathered into one map by favHymnals().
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
  // from_chars takes no leading space or plus sign and reports overflow through ec. The check on
  // ptr refuses trailing text: "12a" stops at the 'a' and gives nothing, while "-3" gives -3 and
  // "007" gives 7.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Entries that do not parse are dropped one by one instead of failing the list: {"12", "x", "7"}
// gives 12, 7. A missing list gives an empty result.
std::vector<int> decodeIds(const std::optional<std::vector<std::string>>& list) {
  std::vector<int> out;
  if (!list) return out;
  for (const auto& s : *list) {
    if (auto v = parseDecimal(s)) out.push_back(*v);
  }
  return out;
}

// The inverse of idSet(): numbers are stored as decimal texts, in the order in which the set
// iterates.
std::vector<std::string> numberList(const IntSet& set) {
  std::vector<std::string> out;
  out.reserve(set.size());
  for (int n : set) out.push_back(std::to_string(n));
  return out;
}

// Duplicates collapse on the parsed number, not on the text, so "7" and "007" become one entry.
IntSet idSet(const std::optional<std::vector<std::string>>& list) {
  IntSet out;
  for (int n : decodeIds(list)) out.insert(n);
  return out;
}

// Empty strings are skipped, so an empty entry in the stored list does not become a bookmark.
StringSet keySet(const std::optional<std::vector<std::string>>& list) {
  StringSet out;
  if (!list) return out;
  for (const auto& s : *list) {
    if (!s.empty()) out.insert(s);
  }
  return out;
}

std::vector<std::string> keyList(const StringSet& set) { return set.items(); }

// The static object outlives the call, which lets favHymnalSet() return a reference even when it
// has no set to refer to.
const IntSet& noFavourites() {
  static const IntSet empty;
  return empty;
}

using NumbersCodec = stored::List<IntSet, idSet, numberList>;
using KeysCodec = stored::List<StringSet, keySet, keyList, true>;
// The edits have no ==: they compare by their stored texts.
using HymnEditsCodec =
    stored::JsonText<HymnEditMap, decodeHymnEdits, encodeHymnEdits, StoredForm::object, false, false>;
using LessonEditsCodec =
    stored::JsonText<LessonEditMap, decodeLessonEdits, encodeLessonEdits, StoredForm::object, false, false>;

// "shona" also reads the favourites an earlier version kept under one key; its next write
// holds them, so the old key goes then.
stored::Values encodeShona(const IntSet& set) { return {PrefsStore::Value(numberList(set)), std::nullopt}; }
// The positions follow the key list given in storedFavHymnal(): 0 is the hymnal's own key, 1 the
// older one. The result is the union, so {3, 5} and {5, 9} give 3, 5 and 9.
IntSet decodeShona(const stored::Values& v) {
  IntSet out = idSet(stored::list(v.at(0)));
  for (int n : decodeIds(stored::list(v.at(1)))) out.insert(n);
  return out;
}
// The index is ignored because both keys hold a list.
bool shonaReadable(std::size_t, const PrefsStore::Stored& row) { return stored::listReadable(row); }
const StoredCollection<IntSet>::Codec kShonaCodec{&decodeShona, &encodeShona, &shonaReadable, &stored::same<IntSet>};

// Positions 0, 1 and 2 are the folders, the filed items and the counter, in the order in which the
// constructor lists the keys. encodeFolderState() must keep the same order.
FolderState decodeFolderState(const stored::Values& v) {
  FolderState out;
  out.folders = decodeFolders(stored::text(v.at(0)));
  out.items = decodeFolderItems(stored::text(v.at(1)));
  const std::int64_t* seq = v.at(2) ? std::get_if<std::int64_t>(&*v.at(2)) : nullptr;
  // A counter that is missing, of another type, negative or above INT_MAX is replaced by the
  // number of folders. With three folders and no counter it becomes 3, so createFolder() tries
  // "f4" next and moves on if that id is taken.
  out.seq = seq && *seq >= 0 && *seq <= INT_MAX ? static_cast<int>(*seq) : static_cast<int>(out.folders.size());
  return out;
}
// The counter is widened to int64 because decodeFolderState() looks for exactly that type in the
// stored value.
stored::Values encodeFolderState(const FolderState& s) {
  return {PrefsStore::Value(encodeFolders(s.folders)), PrefsStore::Value(encodeFolderItems(s.items)),
          PrefsStore::Value(std::int64_t{s.seq})};
}
// Tells whether a row has the shape its decoder expects: a JSON array for the folders, a JSON
// object for the filed items.
bool folderStateReadable(std::size_t key, const PrefsStore::Stored& row) {
  if (key == 2) return true;  // the counter is taken from the folders when it does not read
  return stored::textReadable(row, key == 0 ? StoredForm::array : StoredForm::object);
}
const StoredCollection<FolderState>::Codec kFolderCodec{&decodeFolderState, &encodeFolderState, &folderStateReadable,
                                                        &stored::same<FolderState>};

// createFolder() uses this to step over ids already taken, which can occur when the counter was
// rebuilt from the number of folders.
bool hasFolder(const FolderState& s, const std::string& id) {
  return std::any_of(s.folders.begin(), s.folders.end(), [&](const Folder& f) { return f.id == id; });
}

}  // namespace

Collections::Collections(StateStore& store)
    : _store(store),
      _hymnEdits(store, {kHymnEditsKey}, HymnEditsCodec::codec),
      _lessonEdits(store, {kLessonEditsKey}, LessonEditsCodec::codec),
      _favLessons(store, {kFavLessonsKey}, NumbersCodec::codec),
      _favBeliefs(store, {kFavBeliefsKey}, NumbersCodec::codec),
      _ssBookmarks(store, {kSsBookmarksKey}, KeysCodec::codec),
      _devotionBookmarks(store, {kDevotionBookmarksKey}, KeysCodec::codec),
      _folders(store, {kFoldersKey, kFolderItemsKey, kFolderSeqKey}, kFolderCodec) {
  // These three calls fix the start of _favHymnalOrder, so favHymnals() lists these hymnals before
  // any that read() or reload() finds in the store.
  storedFavHymnal("shona");
  storedFavHymnal("new");
  storedFavHymnal("old");
}

Collections::~Collections() = default;

std::string Collections::favHymnalKey(const std::string& hymnalId) { return std::string(kFavHymnalPrefix) + hymnalId; }

// Finds or creates the collection of a hymnal. A new one is not read here; read() and reload() do
// that after calling this. Entries are not removed later, so the returned reference stays good as
// long as this object lives.
StoredCollection<IntSet>& Collections::storedFavHymnal(const std::string& hymnalId) {
  auto& slot = _favHymnalSets[hymnalId];
  if (!slot) {
    // "shona" is tied to two keys, and their order must match the positions that decodeShona() and
    // encodeShona() use.
    if (hymnalId == "shona") {
      slot = std::make_unique<StoredCollection<IntSet>>(
          _store, std::vector<std::string>{favHymnalKey(hymnalId), kLegacyFavHymnsKey}, kShonaCodec);
    } else {
      slot = std::make_unique<StoredCollection<IntSet>>(_store, std::vector<std::string>{favHymnalKey(hymnalId)},
                                                        NumbersCodec::codec);
    }
    // Reached only when the slot was just filled, so an id enters the order once.
    _favHymnalOrder.push_back(hymnalId);
  }
  return *slot;
}

// The store's keys are scanned for hymnals before the sets are read, so a hymnal known only from
// its stored key is loaded in the same pass. For "favHymnal_cis" the part after the prefix, "cis",
// is the hymnal id.
void Collections::read() {
  _hymnEdits.read();
  _lessonEdits.read();
  // Favourite hymns, one key per hymnal.
  for (const auto& key : _store.keys()) {
    if (key.size() < kFavHymnalPrefix.size() || key.compare(0, kFavHymnalPrefix.size(), kFavHymnalPrefix) != 0) continue;
    storedFavHymnal(key.substr(kFavHymnalPrefix.size()));
  }
  for (auto& [id, set] : _favHymnalSets) set->read();
  _favLessons.read();
  _favBeliefs.read();
  _folders.read();
  _ssBookmarks.read();
  _devotionBookmarks.read();
}

bool Collections::reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket) {
  // Sets for hymnals not yet held are created first; otherwise the loop over _favHymnalSets below
  // would have nothing to reload for them.
  for (const auto& key : changedKeys) {
    if (key.size() > kFavHymnalPrefix.size() && key.compare(0, kFavHymnalPrefix.size(), kFavHymnalPrefix) == 0) {
      storedFavHymnal(key.substr(kFavHymnalPrefix.size()));
    }
  }
  bool changed = false;
  // The reload stands to the left of ||, so it runs even when an earlier collection has already
  // changed. Swapping the operands would skip the remaining collections after the first change.
  auto take = [&](auto& collection) { changed = collection.reloadIfAny(changedKeys, ticket) || changed; };
  take(_hymnEdits);
  take(_lessonEdits);
  for (auto& [id, set] : _favHymnalSets) take(*set);
  take(_favLessons);
  take(_favBeliefs);
  take(_ssBookmarks);
  take(_devotionBookmarks);
  take(_folders);
  return changed;
}

const FavHymnalMap& Collections::favHymnals() const {
  // The number of sets is added to the sum of their generations, so adding a set counts as a
  // change even if its own generation is 0. Three sets with generations 2, 1 and 0 give 6; a
  // fourth at 0 gives 7 and forces a rebuild. The initial value of _favHymnalsBuiltFrom is the
  // largest uint64, which makes the first call build the map.
  std::uint64_t from = _favHymnalSets.size();
  for (const auto& [id, set] : _favHymnalSets) from += set->generation();
  if (from != _favHymnalsBuiltFrom) {
    _favHymnals = FavHymnalMap();
    // Goes by _favHymnalOrder and not by the std::map, whose order is alphabetical. The rebuild
    // replaces the cached map, so references into its earlier contents do not outlive it.
    for (const auto& id : _favHymnalOrder) _favHymnals.insertOrAssign(id, _favHymnalSets.at(id)->value());
    _favHymnalsBuiltFrom = from;
  }
  return _favHymnals;
}

// ---- favourites and bookmarks -------------------------------------------------------------

const IntSet& Collections::favHymnalSet(const std::string& hymnalId) const {
  // Uses find() so that asking about an unknown hymnal does not create a collection, as
  // storedFavHymnal() would.
  auto it = _favHymnalSets.find(hymnalId);
  return it == _favHymnalSets.end() ? noFavourites() : it->second->value();
}

// The first part of the key selects the collection. "hymn:new:262" looks up 262 in the favourites
// of "new"; a key with too few parts or a number that does not parse counts as not saved.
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
    return n && (kind == "lesson" ? favLessons() : favBeliefs()).contains(*n);
  }
  // Quarters and devotions are held under their whole key, so it is looked up without taking it
  // apart.
  if (kind == "ssq") return ssBookmarks().contains(key);
  if (kind == "devotion") return devotionBookmarks().contains(key);
  return false;
}

namespace {

// The toggle as the user saw it: on when the number was not held.
template <typename V>
void toggleIn(StoredCollection<OrderedSet<V>>& set, const V& value) {
  // The direction is settled once from the held value and captured, not worked out again inside
  // the lambda. If the user turns 12 on and the stored set already has it from another process,
  // the insert changes nothing, whereas a fresh toggle there would remove it.
  const bool on = !set.value().contains(value);
  set.change([value, on](OrderedSet<V>& s) { return on ? s.insert(value) : s.erase(value); });
}

}  // namespace

void Collections::toggleFavHymnal(const std::string& hymnalId, int number) {
  toggleIn(storedFavHymnal(hymnalId), number);
}

void Collections::toggleFavLesson(int number) { toggleIn(_favLessons, number); }

void Collections::toggleFavBelief(int number) { toggleIn(_favBeliefs, number); }

// The key is checked in full before anything is toggled, so a false result means that no
// collection was touched. The branches match those of isSaved().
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
    // The whole text is stored as the bookmark, so its shape is checked here: exactly three parts,
    // with the last two not empty.
    if (parts.size() != 3 || parts[1].empty() || parts[2].empty()) return false;
    toggleIn(_ssBookmarks, key);
    return true;
  }
  if (kind == "devotion") {
    // Four parts are needed, the last two of them integers; "devotion:x:3:14" passes and
    // "devotion:x:3" does not.
    if (parts.size() != 4 || parts[1].empty() || !parseDecimal(parts[2]) || !parseDecimal(parts[3])) return false;
    toggleIn(_devotionBookmarks, key);
    return true;
  }
  return false;
}

// ---- folders ------------------------------------------------------------------------------

Folder Collections::createFolder(const std::string& name) {
  const std::string trimmed(text::trim(std::string_view(name)));
  // The number comes from the stored counter inside the transaction, so two processes never
  // give out the same id; the call waits for it.
  auto written = _folders.changeAndWait([trimmed](FolderState& s) {
    // The counter moves on before it is used, and then past ids already present: at 3 with "f4"
    // taken it ends at 5 and the folder becomes "f5".
    ++s.seq;
    while (hasFolder(s, "f" + std::to_string(s.seq))) ++s.seq;
    s.folders.push_back(Folder{"f" + std::to_string(s.seq), trimmed});
    return true;
  });
  // The state handed back carries the counter the transaction settled on, so the returned id is
  // that of the folder just appended.
  const int n = written ? written->seq : folderSeq();
  return Folder{"f" + std::to_string(n), trimmed};
}

// The result tells whether the held state had the folder. The lambda searches again because the
// state it is given may no longer have it, and then leaves that state alone.
bool Collections::renameFolder(const std::string& id, const std::string& name) {
  if (!folderById(id)) return false;
  _folders.change([id, trimmed = std::string(text::trim(std::string_view(name)))](FolderState& s) {
    auto it = std::find_if(s.folders.begin(), s.folders.end(), [&](const Folder& f) { return f.id == id; });
    if (it == s.folders.end()) return false;
    *it = Folder{id, trimmed};
    return true;
  });
  return true;
}

// The folder and the filings that point to it go in one change, so no item stays filed under the
// removed id. The counter is not lowered, so deleting "f5" does not make the next folder "f5"
// again.
void Collections::deleteFolder(const std::string& id) {
  _folders.change([id](FolderState& s) {
    std::erase_if(s.folders, [&](const Folder& f) { return f.id == id; });
    s.items.eraseIf([&](const std::string&, const std::string& folder) { return folder == id; });
    return true;
  });
}

// Returns a pointer into the held vector, which is good only until the folder state next changes.
// No id, or an unknown one, gives null.
const Folder* Collections::folderById(const std::optional<std::string>& id) const {
  if (!id) return nullptr;
  const auto& all = folders();
  auto it = std::find_if(all.begin(), all.end(), [&](const Folder& f) { return f.id == *id; });
  return it == all.end() ? nullptr : &*it;
}

// Returns a copy of the id, so unlike folderById() the result survives later changes. An item that
// is not filed gives nothing.
std::optional<std::string> Collections::folderOf(const std::string& key) const {
  const std::string* id = folderItems().get(key);
  if (!id) return std::nullopt;
  return *id;
}

// An absent folder id takes the item out of its folder. Filing it where it already is returns
// false from the lambda, which reports that nothing changed.
bool Collections::setItemFolder(const std::string& key, const std::optional<std::string>& folderId) {
  return _folders.change([key, folderId](FolderState& s) {
    if (!folderId) return s.items.erase(key);
    const std::string* current = s.items.get(key);
    if (current && *current == *folderId) return false;
    s.items.insertOrAssign(key, *folderId);
    return true;
  });
}

// ---- local edits --------------------------------------------------------------------------

const HymnText* Collections::hymnEdit(const std::string& hymnalId, int number, const std::string& lang) const {
  // Points into the held map, so the pointer must not be kept across a change of the edits; null
  // means that this hymn has no edit in this language.
  return hymnEdits().get(hymnEditKey(hymnalId, number, lang));
}

// The text is moved into the lambda but copied into the map, because the lambda can be applied to
// more than one map and must still have its text the second time.
void Collections::setHymnEdit(const std::string& hymnalId, int number, const std::string& lang, HymnText text) {
  _hymnEdits.change([key = hymnEditKey(hymnalId, number, lang), text = std::move(text)](HymnEditMap& edits) {
    edits.insertOrAssign(key, text);
    return true;
  });
}

// Erasing a key that is not there is harmless; the lambda reports a change either way.
void Collections::clearHymnEdit(const std::string& hymnalId, int number, const std::string& lang) {
  _hymnEdits.change([key = hymnEditKey(hymnalId, number, lang)](HymnEditMap& edits) {
    edits.erase(key);
    return true;
  });
}

// Lessons are keyed by number and language alone. The pointer is bound to the held map in the same
// way as that of hymnEdit().
const LessonEdit* Collections::lessonEdit(int number, const std::string& lang) const {
  return lessonEdits().get(lessonEditKey(number, lang));
}

// As in setHymnEdit(), the captured edit is copied in so that the lambda can run again. An earlier
// edit under the same key is replaced.
void Collections::setLessonEdit(int number, const std::string& lang, LessonEdit edit) {
  _lessonEdits.change([key = lessonEditKey(number, lang), edit = std::move(edit)](LessonEditMap& edits) {
    edits.insertOrAssign(key, edit);
    return true;
  });
}

void Collections::clearLessonEdit(int number, const std::string& lang) {
  _lessonEdits.change([key = lessonEditKey(number, lang)](LessonEditMap& edits) {
    edits.erase(key);
    return true;
  });
}

}  // namespace cv
