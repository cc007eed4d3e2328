// Highlights, word marks, verse bookmarks and notes.
#include "state/annotations.h"

#include <algorithm>

#include "data/prefs_codec.h"
#include "state/state_store.h"

namespace cv {

namespace {

// Holds four keyed collections, each kept by its own StoredCollection under one store key and a
// JSON codec. Queries read the held value and treat a missing key as having nothing. Mutators hand
// change() a function that edits whichever map it is given, so it captures its arguments by value
// and works out its result from that map alone. A removal that leaves a key with no entries drops
// the key too.
constexpr const char* kHighlightsKey = "highlights";
constexpr const char* kWordHighlightsKey = "wordHighlights";
constexpr const char* kVerseBookmarksKey = "verseBookmarks";
constexpr const char* kNotesKey = "notesRich";

// One shared empty list, so that wordMarksIn() can return a reference even for a key without
// marks.
const std::vector<WordMark>& noMarks() {
  static const std::vector<WordMark> empty;
  return empty;
}

// Refuses negative starts and empty or reversed ranges: 5 to 5 fails, 5 to 6 passes.
bool usable(const UnitRange& r) { return r.start >= 0 && r.end > r.start; }

std::vector<UnitRange> usableRanges(const std::vector<UnitRange>& ranges) {
  std::vector<UnitRange> out;
  for (const auto& r : ranges) {
    if (usable(r)) out.push_back(r);
  }
  return out;
}

// Orders by verse, then by start. The stable sort keeps marks that begin at the same place, such
// as those of two versions, in their existing order.
void sortWordMarks(std::vector<WordMark>& marks) {
  std::stable_sort(marks.begin(), marks.end(), [](const WordMark& a, const WordMark& b) {
    return a.verse != b.verse ? a.verse < b.verse : a.start < b.start;
  });
}

}  // namespace

using HighlightsCodec = stored::JsonText<HighlightMap, decodeHighlights, encodeHighlights, StoredForm::object>;
using WordHighlightsCodec =
    stored::JsonText<WordMarkMap, decodeWordHighlights, encodeWordHighlights, StoredForm::object>;
using VerseBookmarksCodec =
    stored::JsonText<VerseBookmarkMap, decodeVerseBookmarks, encodeVerseBookmarks, StoredForm::object>;
using NotesCodec = stored::JsonText<NoteMap, decodeNotes, encodeNotes, StoredForm::object>;

Annotations::Annotations(StateStore& store)
    : _highlights(store, {kHighlightsKey}, HighlightsCodec::codec),
      _wordHighlights(store, {kWordHighlightsKey}, WordHighlightsCodec::codec),
      _verseBookmarks(store, {kVerseBookmarksKey}, VerseBookmarksCodec::codec),
      _notes(store, {kNotesKey}, NotesCodec::codec) {}

void Annotations::read() {
  _highlights.read();
  _wordHighlights.read();
  _verseBookmarks.read();
  _notes.read();
}

bool Annotations::reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket) {
  bool changed = false;
  // The reload stands before `|| changed` so that it runs for each collection; the other way
  // round, the first change would short-circuit the rest.
  auto take = [&](auto& collection) { changed = collection.reloadIfAny(changedKeys, ticket) || changed; };
  take(_highlights);
  take(_wordHighlights);
  take(_verseBookmarks);
  take(_notes);
  return changed;
}

// ---- queries ------------------------------------------------------------------------------

const Highlight* Annotations::highlightAt(const std::string& key, int index) const {
  const IndexHighlights* map = highlights().get(key);
  return map ? map->get(index) : nullptr;
}

bool Annotations::hasHighlights(const std::string& key) const {
  const IndexHighlights* map = highlights().get(key);
  const auto* marks = wordHighlights().get(key);
  return (map && !map->empty()) || (marks && !marks->empty());
}

int Annotations::highlightCount(const std::string& key) const {
  int count = 0;
  if (const IndexHighlights* map = highlights().get(key)) count += static_cast<int>(map->size());
  if (const auto* marks = wordHighlights().get(key)) count += static_cast<int>(marks->size());
  // A lesson's count also takes in the block highlights stored under longer keys. The added colon
  // keeps lessons apart: "lesson:5" takes in "lesson:5:2" but not "lesson:51".
  if (key.rfind("lesson:", 0) == 0) {
    const std::string prefix = key + ":";
    for (const auto& [k, map] : highlights()) {
      if (k.rfind(prefix, 0) == 0) count += static_cast<int>(map.size());
    }
  }
  return count;
}

const std::vector<WordMark>& Annotations::wordMarksIn(const std::string& key) const {
  const auto* marks = wordHighlights().get(key);
  return marks ? *marks : noMarks();
}

bool Annotations::isVerseBookmarked(const std::string& key, int verseIndex) const {
  const auto* set = verseBookmarks().get(key);
  return set && set->count(verseIndex) != 0;
}

bool Annotations::hasVerseBookmarks(const std::string& key) const {
  const auto* set = verseBookmarks().get(key);
  return set && !set->empty();
}

// ---- highlights ---------------------------------------------------------------------------
// Each change is a function of the collection and plain values, applied to the held and the
// stored collection alike.

namespace {

// Restyles the highlight at `index` through copyWith, or creates one, with "default" and the fill
// style standing in for whatever was not given.
void applyHighlight(HighlightMap& highlights, const std::string& key, int index,
                    const std::optional<std::string>& color, std::optional<HighlightStyle> style) {
  IndexHighlights& map = highlights[key];
  if (Highlight* existing = map.get(index)) {
    *existing = existing->copyWith(color, style);
  } else {
    map.insertOrAssign(index, Highlight{color.value_or("default"), style.value_or(HighlightStyle::fill)});
  }
}

bool dropHighlight(HighlightMap& highlights, const std::string& key, int index) {
  IndexHighlights* map = highlights.get(key);
  if (!map || !map->erase(index)) return false;
  if (map->empty()) highlights.erase(key);
  return true;
}

// Moves highlights to new indexes, building a separate map so that a swap such as 2 to 3 and 3 to
// 2 cannot overwrite an entry still to be moved. Negative indexes stay where they are, and an
// index without a target loses its highlight. With only 2 to 3 mapped, highlights at 2 and 4
// become a single one at 3. If two indexes share a target, the one visited later wins.
bool remap(HighlightMap& highlights, const std::string& key, const OrderedMap<int, int>& map) {
  const IndexHighlights* current = highlights.get(key);
  if (!current) return false;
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
  if (!changed) return false;
  if (next.empty()) {
    highlights.erase(key);
  } else {
    highlights.insertOrAssign(key, std::move(next));
  }
  return true;
}

// Cuts the ranges out of the marks of one version and leaves other versions' marks as they are.
// Each range works on what the previous one left, so one mark can be cut several times. The work
// is done on a copy, and the stored list is replaced only if something was cut.
bool subtractWordRanges(WordMarkMap& all, const std::string& key, const std::string& version,
                        const std::vector<UnitRange>& ranges) {
  std::vector<WordMark>* marks = all.get(key);
  if (!marks || ranges.empty()) return false;
  std::vector<WordMark> current = *marks;
  bool changed = false;
  for (const auto& r : ranges) {
    std::vector<WordMark> next;
    for (const auto& m : current) {
      if (m.version != version) {
        next.push_back(m);
        continue;
      }
      auto left = subtractRange(m, r.verse, r.start, r.end);
      // A single piece equal to the mark means the range missed it.
      if (!(left.size() == 1 && left.front() == m)) changed = true;
      next.insert(next.end(), left.begin(), left.end());
    }
    current = std::move(next);
  }
  if (!changed) return false;
  if (current.empty()) {
    all.erase(key);
  } else {
    sortWordMarks(current);
    *marks = std::move(current);
  }
  return true;
}

}  // namespace

bool Annotations::setHighlightRange(const std::string& key, const std::vector<int>& indexes,
                                    const std::optional<std::string>& color, std::optional<HighlightStyle> style) {
  if (indexes.empty()) return false;
  _highlights.change([key, indexes, color, style](HighlightMap& m) {
    for (int index : indexes) applyHighlight(m, key, index, color, style);
    return true;
  });
  return true;
}

bool Annotations::removeHighlightRange(const std::string& key, const std::vector<int>& indexes) {
  return _highlights.change([key, indexes](HighlightMap& m) {
    bool removed = false;
    // The drop comes first in the expression so that it runs for each index, even after one has
    // been removed.
    for (int index : indexes) removed = dropHighlight(m, key, index) || removed;
    return removed;
  });
}

bool Annotations::remapHighlights(const std::string& key, const OrderedMap<int, int>& map) {
  return _highlights.change([key, map](HighlightMap& m) { return remap(m, key, map); });
}

// ---- word marks ---------------------------------------------------------------------------

bool Annotations::setWordHighlights(const std::string& key, const std::string& version,
                                    const std::vector<UnitRange>& ranges, const std::string& color,
                                    HighlightStyle style) {
  const auto use = usableRanges(ranges);
  if (use.empty()) return false;
  _wordHighlights.change([key, version, use, color, style](WordMarkMap& all) {
    // Clears the ranges first, so the new marks replace this version's older ones there instead of
    // lying over them. This must also precede all[key]: the subtraction may erase the key, which
    // would leave the reference dangling.
    subtractWordRanges(all, key, version, use);
    std::vector<WordMark>& marks = all[key];
    for (const auto& r : use) marks.push_back(WordMark{r.verse, r.start, r.end, Highlight{color, style}, version});
    sortWordMarks(marks);
    return true;
  });
  return true;
}

bool Annotations::removeWordHighlights(const std::string& key, const std::string& version,
                                       const std::vector<UnitRange>& ranges) {
  return _wordHighlights.change([key, version, use = usableRanges(ranges)](WordMarkMap& all) {
    return subtractWordRanges(all, key, version, use);
  });
}

// ---- verse bookmarks and notes ------------------------------------------------------------

bool Annotations::setVerseBookmarks(const std::string& key, const std::vector<int>& verseIndexes, bool on) {
  return _verseBookmarks.change([key, verseIndexes, on](VerseBookmarkMap& all) {
    std::set<int>& set = all[key];
    bool changed = false;
    // A verse already in the wanted state does not count as a change: insert reports false and
    // erase reports 0.
    for (int v : verseIndexes) changed = (on ? set.insert(v).second : set.erase(v) > 0) || changed;
    // all[key] creates an empty set for an unknown key, so switching off a bookmark there must not
    // leave that set behind. `set` is not used after this point.
    if (set.empty()) all.erase(key);
    return changed;
  });
}

// Sorting puts keys with a common prefix next to each other, so a binary search finds the first
// and the walk stops at the first key that lacks the prefix. The index is rebuilt when the
// generation of the notes differs from the one it was built for. `f` must not add or remove notes
// and then call this again, since a rebuild would invalidate the iterator in use.
void Annotations::forEachNoteUnder(std::string_view prefix,
                                   const std::function<void(const std::string&, const RichNote&)>& f) const {
  // The flag forces the first build, when the initial generation of 0 could match by chance.
  if (!_sortedNoteKeysBuilt || _sortedNoteKeysGeneration != _notes.generation()) {
    _sortedNoteKeys.clear();
    _sortedNoteKeys.reserve(notes().size());
    for (const auto& [key, _] : notes()) _sortedNoteKeys.push_back(key);
    std::sort(_sortedNoteKeys.begin(), _sortedNoteKeys.end());
    _sortedNoteKeysGeneration = _notes.generation();
    _sortedNoteKeysBuilt = true;
  }
  auto it = std::lower_bound(_sortedNoteKeys.begin(), _sortedNoteKeys.end(), prefix,
                             [](const std::string& key, std::string_view p) { return std::string_view(key) < p; });
  for (; it != _sortedNoteKeys.end() && std::string_view(*it).starts_with(prefix); ++it) {
    if (const RichNote* note = notes().get(*it)) f(*it, *note);
  }
}

bool Annotations::setRichNote(const std::string& noteKey, const std::optional<RichNote>& note) {
  // An absent or empty note means removal, and with no held note under the key there is nothing to
  // remove, so the collection is left untouched.
  if ((!note || note->isEmpty()) && !notes().get(noteKey)) return false;
  _notes.change([noteKey, note](NoteMap& all) {
    if (!note || note->isEmpty()) return all.erase(noteKey);
    all.insertOrAssign(noteKey, *note);
    return true;
  });
  return true;
}

}  // namespace cv
