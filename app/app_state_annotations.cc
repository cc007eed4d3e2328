// AppState: highlights, word marks, verse bookmarks, notes, favourites, bookmarks, folders,
// saved items and local edits.
#include "app_state.h"

#include <algorithm>
#include <charconv>

#include "data/item_keys.h"
#include "platform/text.h"

namespace cv {

namespace {

// Accepts a string only when the whole of it is an int. "12" gives 12, while "", "12a", " 12" and
// a number too large for int all give nullopt, so a malformed key part never turns into a wrong
// item number.
std::optional<int> parseNumber(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it can't use and still reports success, so the end
  // pointer has to be checked too: "12a" parses as 12 with ptr on the "a".
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// wordMarksIn returns a reference even for a key without marks, so the empty vector must be
// static. A local one would leave the caller with a dangling reference.
const std::vector<WordMark>& noMarks() {
  static const std::vector<WordMark> empty;
  return empty;
}

// Rejects a negative start as well as an empty or reversed range; {start 3, end 3} is dropped,
// {start 3, end 4} stays.
bool usable(const UnitRange& r) { return r.start >= 0 && r.end > r.start; }

std::vector<UnitRange> usableRanges(const std::vector<UnitRange>& ranges) {
  std::vector<UnitRange> out;
  for (const auto& r : ranges) {
    if (usable(r)) out.push_back(r);
  }
  return out;
}

// Orders by verse, then by start. The sort is stable, so marks that begin at the same place, such
// as marks of two versions, keep the order in which they were added.
void sortWordMarks(std::vector<WordMark>& marks) {
  std::stable_sort(marks.begin(), marks.end(), [](const WordMark& a, const WordMark& b) {
    return a.verse != b.verse ? a.verse < b.verse : a.start < b.start;
  });
}

std::vector<std::string> numberList(const IntSet& set) {
  std::vector<std::string> out;
  out.reserve(set.size());
  for (int n : set) out.push_back(std::to_string(n));
  return out;
}

}  // namespace

// ---- queries ------------------------------------------------------------------------------

const Highlight* AppState::highlightAt(const std::string& key, int index) const {
  // The result points into the stored map. Use it before the next call that changes highlights,
  // since removing the entry leaves the pointer dangling.
  const IndexHighlights* map = _highlights.get(key);
  return map ? map->get(index) : nullptr;
}

bool AppState::isHighlighted(const std::string& key, int index) const { return highlightAt(key, index) != nullptr; }

// An entry that exists but holds nothing counts as no highlight, so both maps are tested for
// content and not just for presence.
bool AppState::hasHighlights(const std::string& key) const {
  const IndexHighlights* map = _highlights.get(key);
  const auto* marks = _wordHighlights.get(key);
  return (map && !map->empty()) || (marks && !marks->empty());
}

int AppState::highlightCount(const std::string& key) const {
  int count = 0;
  if (const IndexHighlights* map = _highlights.get(key)) count += static_cast<int>(map->size());
  if (const auto* marks = _wordHighlights.get(key)) count += static_cast<int>(marks->size());
  // A lesson also counts the index highlights stored under longer keys. The added colon keeps
  // neighbours apart: "lesson:1" becomes "lesson:1:", which matches "lesson:1:x" but not
  // "lesson:12".
  if (key.rfind("lesson:", 0) == 0) {
    const std::string prefix = key + ":";
    for (const auto& [k, map] : _highlights) {
      if (k.rfind(prefix, 0) == 0) count += static_cast<int>(map.size());
    }
  }
  return count;
}

const std::vector<WordMark>& AppState::wordMarksIn(const std::string& key) const {
  const auto* marks = _wordHighlights.get(key);
  return marks ? *marks : noMarks();
}

bool AppState::isVerseBookmarked(const std::string& key, int verseIndex) const {
  const auto* set = _verseBookmarks.get(key);
  return set && set->count(verseIndex) != 0;
}

const RichNote* AppState::richNote(const std::string& noteKey) const { return _notes.get(noteKey); }

// Returns nullopt only when no note is stored. An empty note still gives its plain text, so
// hasNote is the call that tells whether there is something to show.
std::optional<std::string> AppState::noteFor(const std::string& noteKey) const {
  const RichNote* note = _notes.get(noteKey);
  if (!note) return std::nullopt;
  return note->plainText();
}

bool AppState::hasNote(const std::string& noteKey) const {
  const RichNote* note = _notes.get(noteKey);
  return note && !note->isEmpty();
}

// ---- highlights ---------------------------------------------------------------------------

void AppState::_applyHighlight(const std::string& key, int index, const std::optional<std::string>& color,
                               std::optional<HighlightStyle> style) {
  // The lookup creates the entry for a new key, and the code below then puts a highlight in it.
  // Storing and notifying are left to the callers, so that a range costs one write and one
  // notification.
  IndexHighlights& map = _highlights[key];
  if (Highlight* existing = map.get(index)) {
    *existing = existing->copyWith(color, style);
  } else {
    // A new highlight needs both values, so a missing colour becomes "default" and a missing style
    // becomes fill.
    map.insertOrAssign(index, Highlight{color.value_or("default"), style.value_or(HighlightStyle::fill)});
  }
}

// The setters in this class share one order: change the data in memory, start the write, then
// notify, so listeners already find the new state when they read it.
void AppState::setHighlight(const std::string& key, int index) {
  _applyHighlight(key, index, std::string("default"), std::nullopt);
  _persistHighlights();
  _notify();
}

void AppState::toggleHighlight(const std::string& key, int index) {
  if (isHighlighted(key, index)) {
    removeHighlight(key, index);
  } else {
    setHighlight(key, index);
  }
}

void AppState::setHighlightRange(const std::string& key, const std::vector<int>& indexes,
                                 std::optional<std::string> color, std::optional<HighlightStyle> style) {
  if (indexes.empty()) return;
  for (int index : indexes) _applyHighlight(key, index, color, style);
  _persistHighlights();
  _notify();
}

// Returns whether something was removed, which lets callers skip the write and the notification
// when nothing was.
bool AppState::_dropHighlight(const std::string& key, int index) {
  IndexHighlights* map = _highlights.get(key);
  if (!map || !map->erase(index)) return false;
  // The key goes together with its last highlight. savedItemKeys lists every key in this map
  // without looking at its content, so an empty entry would keep the item in the saved list.
  if (map->empty()) _highlights.erase(key);
  return true;
}

void AppState::removeHighlight(const std::string& key, int index) {
  if (!_dropHighlight(key, index)) return;
  _persistHighlights();
  _notify();
}

void AppState::removeHighlightRange(const std::string& key, const std::vector<int>& indexes) {
  bool removed = false;
  // The call stands to the left of ||. The other way round, the first success would short-circuit
  // the rest and leave the remaining indexes highlighted.
  for (int index : indexes) removed = _dropHighlight(key, index) || removed;
  if (!removed) return;
  _persistHighlights();
  _notify();
}

// Moves highlights to new indexes, with map giving old index to new index. Negative indexes are
// kept as they are, and an index that map doesn't contain loses its highlight. If two indexes lead
// to the same target, the one visited last wins.
void AppState::remapHighlights(const std::string& key, const OrderedMap<int, int>& map) {
  const IndexHighlights* current = _highlights.get(key);
  if (!current) return;
  // The result is built in a separate map because moves can overlap. With 1→2 and 2→3, changing
  // the map in place could overwrite the highlight at 2 before it had moved to 3.
  IndexHighlights next;
  bool changed = false;
  for (const auto& [index, h] : *current) {
    if (index < 0) {
      next.insertOrAssign(index, h);
      continue;
    }
    const int* target = map.get(index);
    if (!target) {
      changed = true;
      continue;
    }
    if (*target != index) changed = true;
    next.insertOrAssign(*target, h);
  }
  // A mapping that sends each highlight to its own index changes nothing, so neither a write nor a
  // notification follows.
  if (!changed) return;
  if (next.empty()) {
    _highlights.erase(key);
  } else {
    _highlights.insertOrAssign(key, std::move(next));
  }
  _persistHighlights();
  _notify();
}

// ---- word marks ---------------------------------------------------------------------------

bool AppState::_subtractWordRanges(const std::string& key, const std::string& version,
                                   const std::vector<UnitRange>& ranges) {
  std::vector<WordMark>* marks = _wordHighlights.get(key);
  if (!marks || ranges.empty()) return false;
  // Works on a copy, and each range cuts what the previous one left over. The stored marks are
  // replaced only at the end, and only if something changed.
  std::vector<WordMark> current = *marks;
  bool changed = false;
  for (const auto& r : ranges) {
    std::vector<WordMark> next;
    for (const auto& m : current) {
      // Marks of other versions pass through untouched, because a range refers to the text of one
      // version only.
      if (m.version != version) {
        next.push_back(m);
        continue;
      }
      auto left = subtractRange(m, r.verse, r.start, r.end);
      // A mark is unchanged only if exactly one piece comes back and it equals the mark. No piece,
      // several pieces or a shortened one all count as a change.
      if (!(left.size() == 1 && left.front() == m)) changed = true;
      next.insert(next.end(), left.begin(), left.end());
    }
    current = std::move(next);
  }
  if (!changed) return false;
  if (current.empty()) {
    _wordHighlights.erase(key);
  } else {
    sortWordMarks(current);
    *marks = std::move(current);
  }
  return true;
}

void AppState::setWordHighlights(const std::string& key, const std::string& version,
                                 const std::vector<UnitRange>& ranges, const std::string& color,
                                 HighlightStyle style) {
  // Unusable ranges are dropped before anything is touched, so a call with nothing but empty
  // ranges leaves the existing marks alone.
  const auto use = usableRanges(ranges);
  if (use.empty()) return;
  // Existing marks of this version are cut out of the new ranges first, so the new colour replaces
  // the old one there. The result can be ignored, since marks are added below in either case.
  _subtractWordRanges(key, version, use);
  // This lookup must come after the subtraction, which erases the whole entry when no mark is
  // left. A reference taken earlier could dangle.
  std::vector<WordMark>& marks = _wordHighlights[key];
  for (const auto& r : use) marks.push_back(WordMark{r.verse, r.start, r.end, Highlight{color, style}, version});
  sortWordMarks(marks);
  _persistWordHighlights();
  _notify();
}

void AppState::removeWordHighlights(const std::string& key, const std::string& version,
                                    const std::vector<UnitRange>& ranges) {
  if (!_subtractWordRanges(key, version, usableRanges(ranges))) return;
  _persistWordHighlights();
  _notify();
}

// ---- verse bookmarks and notes ------------------------------------------------------------

void AppState::setVerseBookmarks(const std::string& key, const std::vector<int>& verseIndexes, bool on) {
  std::set<int>& set = _verseBookmarks[key];
  bool changed = false;
  // The change to the set is evaluated before || changed, so each verse is handled even after the
  // first one has changed something.
  for (int v : verseIndexes) changed = (on ? set.insert(v).second : set.erase(v) > 0) || changed;
  // The lookup above creates an entry for an unknown key. Dropping an empty set has to come before
  // the early return: otherwise, switching off a verse that was never bookmarked would leave an
  // empty entry, and savedItemKeys would list it.
  if (set.empty()) _verseBookmarks.erase(key);
  if (!changed) return;
  _persistVerseBookmarks();
  _notify();
}

void AppState::setRichNote(const std::string& noteKey, const std::optional<RichNote>& note) {
  // A missing note and an empty one both mean delete. Deleting a note that isn't there ends
  // without a write.
  if (!note || note->isEmpty()) {
    if (!_notes.erase(noteKey)) return;
  } else {
    _notes.insertOrAssign(noteKey, *note);
  }
  _persistNotes();
  _notify();
}

// ---- favourites and bookmarks -------------------------------------------------------------

const IntSet& AppState::favHymnalSet(const std::string& hymnalId) { return _favHymnals[hymnalId]; }

bool AppState::isFavHymnal(const std::string& hymnalId, int number) {
  return favHymnalSet(hymnalId).contains(number);
}

void AppState::_toggle(IntSet& set, const std::string& key, int number) {
  // insert reports false when the number is already there, and in that case it is taken out. With
  // {3, 5}, toggling 5 gives {3} and toggling 7 gives {3, 5, 7}.
  if (!set.insert(number)) set.erase(number);
  _writeList(key, numberList(set));
  _notify();
}

void AppState::_toggleString(StringSet& set, const std::string& key, const std::string& value) {
  if (!set.insert(value)) set.erase(value);
  // An emptied string set removes its stored key, whereas _toggle writes an empty list.
  if (set.empty()) {
    _remove(key);
  } else {
    _writeList(key, set.items());
  }
  _notify();
}

void AppState::toggleFavHymnal(const std::string& hymnalId, int number) {
  _toggle(_favHymnals[hymnalId], "favHymnal_" + hymnalId, number);
}

void AppState::toggleFavLesson(int number) { _toggle(_favLessons, "favLessons", number); }

void AppState::toggleFavBelief(int number) { _toggle(_favBeliefs, "favBeliefs", number); }

// The first part of the key selects the store to ask. For "hymn:cis_shona:8" the kind is hymn, the
// hymnal cis_shona and the number 8. Too few parts or a bad number give false.
bool AppState::isBookmarked(const std::string& key) {
  const auto parts = splitKeyParts(key);
  const std::string_view kind = parts.front();
  if (kind == "hymn") {
    if (parts.size() < 3) return false;
    auto n = parseNumber(parts[2]);
    return n && isFavHymnal(std::string(parts[1]), *n);
  }
  if (kind == "lesson" || kind == "belief") {
    if (parts.size() < 2) return false;
    auto n = parseNumber(parts[1]);
    return n && (kind == "lesson" ? _favLessons : _favBeliefs).contains(*n);
  }
  // A bible key has no bookmark of its own here: it counts as bookmarked while at least one of its
  // verses is, which setVerseBookmarks controls.
  if (kind == "bible") {
    const auto* set = _verseBookmarks.get(key);
    return set && !set->empty();
  }
  if (kind == "ssq") return _ssBookmarks.contains(key);
  if (kind == "devotion") return _devotionBookmarks.contains(key);
  return false;
}

void AppState::toggleBookmark(const std::string& key) {
  const auto parts = splitKeyParts(key);
  const std::string_view kind = parts.front();
  if (kind == "hymn") {
    if (parts.size() < 3) return;
    if (auto n = parseNumber(parts[2])) toggleFavHymnal(std::string(parts[1]), *n);
  } else if (kind == "lesson" || kind == "belief") {
    if (parts.size() < 2) return;
    auto n = parseNumber(parts[1]);
    if (!n) return;
    if (kind == "lesson") {
      toggleFavLesson(*n);
    } else {
      toggleFavBelief(*n);
    }
  } else if (kind == "ssq") {
    // These sets store the key itself, so its shape is checked before it can get in. A malformed
    // key is ignored without a write.
    if (parts.size() == 3 && !parts[1].empty() && !parts[2].empty()) _toggleString(_ssBookmarks, "ssBookmarks", key);
  } else if (kind == "devotion") {
    if (parts.size() == 4 && !parts[1].empty() && parseNumber(parts[2]) && parseNumber(parts[3])) {
      _toggleString(_devotionBookmarks, "devotionBookmarks", key);
    }
  }
}

// ---- folders ------------------------------------------------------------------------------

Folder AppState::createFolder(const std::string& name) {
  auto taken = [this](int n) {
    const std::string id = "f" + std::to_string(n);
    return std::any_of(_folders.begin(), _folders.end(), [&](const Folder& f) { return f.id == id; });
  };
  // The counter moves on before the search and skips ids in use. With the counter at 3 and folders
  // f4 and f5 present, the new folder gets f6. Deleting a folder doesn't turn the counter back.
  ++_folderSeq;
  while (taken(_folderSeq)) ++_folderSeq;
  Folder folder{"f" + std::to_string(_folderSeq), std::string(text::trim(std::string_view(name)))};
  _folders.push_back(folder);
  _write("folderSeq", std::int64_t{_folderSeq}, false);
  _persistFolders();
  _notify();
  // Returned by value, because a later change to the folder list can move or remove the stored
  // element.
  return folder;
}

// The id stays the same, so the items assigned to the folder remain in it, and so does its place
// in the list. An unknown id does nothing.
void AppState::renameFolder(const std::string& id, const std::string& name) {
  auto it = std::find_if(_folders.begin(), _folders.end(), [&](const Folder& f) { return f.id == id; });
  if (it == _folders.end()) return;
  *it = Folder{id, std::string(text::trim(std::string_view(name)))};
  _persistFolders();
  _notify();
}

void AppState::deleteFolder(const std::string& id) {
  std::erase_if(_folders, [&](const Folder& f) { return f.id == id; });
  // The assignments go with the folder, so that no item refers to an id that is gone. The items'
  // notes, highlights and bookmarks are not touched.
  _folderItems.eraseIf([&](const std::string&, const std::string& folder) { return folder == id; });
  _persistFolders();
  _persistFolderItems();
  _notify();
}

const Folder* AppState::folderById(const std::optional<std::string>& id) const {
  if (!id) return nullptr;
  auto it = std::find_if(_folders.begin(), _folders.end(), [&](const Folder& f) { return f.id == *id; });
  return it == _folders.end() ? nullptr : &*it;
}

std::optional<std::string> AppState::folderOf(const std::string& key) const {
  const std::string* id = _folderItems.get(key);
  if (!id) return std::nullopt;
  return *id;
}

// A nullopt folder takes the item out of its folder. Asking for the state that already holds ends
// without a write.
void AppState::setItemFolder(const std::string& key, const std::optional<std::string>& folderId) {
  if (!folderId) {
    if (!_folderItems.erase(key)) return;
  } else {
    const std::string* current = _folderItems.get(key);
    if (current && *current == *folderId) return;
    _folderItems.insertOrAssign(key, *folderId);
  }
  _persistFolderItems();
  _notify();
}

// Collects each item once, at the place where it first turns up: favourites, then bookmarks,
// highlights, verse bookmarks and notes. A favourite hymn that also has a note appears among the
// favourites only.
std::vector<std::string> AppState::savedItemKeys() const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string key) {
    if (seen.insert(key).second) out.push_back(std::move(key));
  };
  for (const auto& [id, set] : _favHymnals) {
    for (int n : set) add(hymnKey(id, n));
  }
  for (int n : _favLessons) add(lessonKey(n));
  for (int n : _favBeliefs) add(beliefKey(n));
  for (const auto& k : _ssBookmarks) add(k);
  for (const auto& k : _devotionBookmarks) add(k);
  // Highlight keys can be longer than an item's key, as highlightCount shows for lessons, so they
  // are reduced to the item's key before duplicates are dropped.
  for (const auto& [k, _] : _highlights) add(canonicalItemKey(k));
  for (const auto& [k, _] : _wordHighlights) add(canonicalItemKey(k));
  for (const auto& [k, _] : _verseBookmarks) add(k);
  for (const auto& [k, _] : _notes) add(k);
  return out;
}

// ---- local edits --------------------------------------------------------------------------

const HymnText* AppState::hymnEdit(const std::string& hymnalId, int number, const std::string& lang) const {
  return _hymnEdits.get(hymnEditKey(hymnalId, number, lang));
}

bool AppState::hasHymnEdit(const std::string& hymnalId, int number, const std::string& lang) const {
  return hymnEdit(hymnalId, number, lang) != nullptr;
}

// The edit key holds hymnal, number and language, so edits in different languages stand side by
// side. A new edit replaces the earlier one for the same key as a whole.
void AppState::setHymnEdit(const std::string& hymnalId, int number, const std::string& lang, HymnText text) {
  _hymnEdits.insertOrAssign(hymnEditKey(hymnalId, number, lang), std::move(text));
  _persistHymnEdits();
  _notify();
}

void AppState::clearHymnEdit(const std::string& hymnalId, int number, const std::string& lang) {
  _hymnEdits.erase(hymnEditKey(hymnalId, number, lang));
  _persistHymnEdits();
  _notify();
}

const LessonEdit* AppState::lessonEdit(int number, const std::string& lang) const {
  return _lessonEdits.get(lessonEditKey(number, lang));
}

bool AppState::hasLessonEdit(int number, const std::string& lang) const { return lessonEdit(number, lang) != nullptr; }

void AppState::setLessonEdit(int number, const std::string& lang, LessonEdit edit) {
  _lessonEdits.insertOrAssign(lessonEditKey(number, lang), std::move(edit));
  _persistLessonEdits();
  _notify();
}

// Writes and notifies whether or not an edit was stored, as clearHymnEdit does.
void AppState::clearLessonEdit(int number, const std::string& lang) {
  _lessonEdits.erase(lessonEditKey(number, lang));
  _persistLessonEdits();
  _notify();
}

}  // namespace cv
