// Highlights, word marks, verse bookmarks and notes.
#include "state/annotations.h"

#include <algorithm>

#include "data/prefs_codec.h"
#include "state/state_store.h"

namespace cv {

namespace {

constexpr const char* kHighlightsKey = "highlights";
constexpr const char* kWordHighlightsKey = "wordHighlights";
constexpr const char* kVerseBookmarksKey = "verseBookmarks";
constexpr const char* kNotesKey = "notesRich";

const std::vector<WordMark>& noMarks() {
  static const std::vector<WordMark> empty;
  return empty;
}

bool usable(const UnitRange& r) { return r.start >= 0 && r.end > r.start; }

std::vector<UnitRange> usableRanges(const std::vector<UnitRange>& ranges) {
  std::vector<UnitRange> out;
  for (const auto& r : ranges) {
    if (usable(r)) out.push_back(r);
  }
  return out;
}

void sortWordMarks(std::vector<WordMark>& marks) {
  std::stable_sort(marks.begin(), marks.end(), [](const WordMark& a, const WordMark& b) {
    return a.verse != b.verse ? a.verse < b.verse : a.start < b.start;
  });
}

}  // namespace

void Annotations::read() {
  for (auto& [k, v] : decodeHighlights(_store.str(kHighlightsKey))) _highlights.insertOrAssign(k, v);
  for (auto& [k, v] : decodeWordHighlights(_store.str(kWordHighlightsKey))) _wordHighlights.insertOrAssign(k, v);
  for (auto& [k, v] : decodeVerseBookmarks(_store.str(kVerseBookmarksKey))) _verseBookmarks.insertOrAssign(k, v);
  for (auto& [k, v] : decodeNotes(_store.str(kNotesKey))) _notes.insertOrAssign(k, v);
}

Future<bool> Annotations::persistHighlights() { return _store.write(kHighlightsKey, encodeHighlights(_highlights)); }
Future<bool> Annotations::persistWordHighlights() {
  return _store.write(kWordHighlightsKey, encodeWordHighlights(_wordHighlights));
}
Future<bool> Annotations::persistVerseBookmarks() {
  return _store.write(kVerseBookmarksKey, encodeVerseBookmarks(_verseBookmarks));
}
Future<bool> Annotations::persistNotes() { return _store.write(kNotesKey, encodeNotes(_notes)); }

// ---- queries ------------------------------------------------------------------------------

const Highlight* Annotations::highlightAt(const std::string& key, int index) const {
  const IndexHighlights* map = _highlights.get(key);
  return map ? map->get(index) : nullptr;
}

bool Annotations::hasHighlights(const std::string& key) const {
  const IndexHighlights* map = _highlights.get(key);
  const auto* marks = _wordHighlights.get(key);
  return (map && !map->empty()) || (marks && !marks->empty());
}

int Annotations::highlightCount(const std::string& key) const {
  int count = 0;
  if (const IndexHighlights* map = _highlights.get(key)) count += static_cast<int>(map->size());
  if (const auto* marks = _wordHighlights.get(key)) count += static_cast<int>(marks->size());
  if (key.rfind("lesson:", 0) == 0) {
    const std::string prefix = key + ":";
    for (const auto& [k, map] : _highlights) {
      if (k.rfind(prefix, 0) == 0) count += static_cast<int>(map.size());
    }
  }
  return count;
}

const std::vector<WordMark>& Annotations::wordMarksIn(const std::string& key) const {
  const auto* marks = _wordHighlights.get(key);
  return marks ? *marks : noMarks();
}

bool Annotations::isVerseBookmarked(const std::string& key, int verseIndex) const {
  const auto* set = _verseBookmarks.get(key);
  return set && set->count(verseIndex) != 0;
}

bool Annotations::hasVerseBookmarks(const std::string& key) const {
  const auto* set = _verseBookmarks.get(key);
  return set && !set->empty();
}

// ---- highlights ---------------------------------------------------------------------------

void Annotations::_applyHighlight(const std::string& key, int index, const std::optional<std::string>& color,
                                  std::optional<HighlightStyle> style) {
  IndexHighlights& map = _highlights[key];
  if (Highlight* existing = map.get(index)) {
    *existing = existing->copyWith(color, style);
  } else {
    map.insertOrAssign(index, Highlight{color.value_or("default"), style.value_or(HighlightStyle::fill)});
  }
}

bool Annotations::setHighlightRange(const std::string& key, const std::vector<int>& indexes,
                                    const std::optional<std::string>& color, std::optional<HighlightStyle> style) {
  if (indexes.empty()) return false;
  for (int index : indexes) _applyHighlight(key, index, color, style);
  persistHighlights();
  return true;
}

bool Annotations::_dropHighlight(const std::string& key, int index) {
  IndexHighlights* map = _highlights.get(key);
  if (!map || !map->erase(index)) return false;
  if (map->empty()) _highlights.erase(key);
  return true;
}

bool Annotations::removeHighlightRange(const std::string& key, const std::vector<int>& indexes) {
  bool removed = false;
  for (int index : indexes) removed = _dropHighlight(key, index) || removed;
  if (!removed) return false;
  persistHighlights();
  return true;
}

bool Annotations::remapHighlights(const std::string& key, const OrderedMap<int, int>& map) {
  const IndexHighlights* current = _highlights.get(key);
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
    _highlights.erase(key);
  } else {
    _highlights.insertOrAssign(key, std::move(next));
  }
  persistHighlights();
  return true;
}

// ---- word marks ---------------------------------------------------------------------------

bool Annotations::_subtractWordRanges(const std::string& key, const std::string& version,
                                      const std::vector<UnitRange>& ranges) {
  std::vector<WordMark>* marks = _wordHighlights.get(key);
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

bool Annotations::setWordHighlights(const std::string& key, const std::string& version,
                                    const std::vector<UnitRange>& ranges, const std::string& color,
                                    HighlightStyle style) {
  const auto use = usableRanges(ranges);
  if (use.empty()) return false;
  _subtractWordRanges(key, version, use);
  std::vector<WordMark>& marks = _wordHighlights[key];
  for (const auto& r : use) marks.push_back(WordMark{r.verse, r.start, r.end, Highlight{color, style}, version});
  sortWordMarks(marks);
  persistWordHighlights();
  return true;
}

bool Annotations::removeWordHighlights(const std::string& key, const std::string& version,
                                       const std::vector<UnitRange>& ranges) {
  if (!_subtractWordRanges(key, version, usableRanges(ranges))) return false;
  persistWordHighlights();
  return true;
}

// ---- verse bookmarks and notes ------------------------------------------------------------

bool Annotations::setVerseBookmarks(const std::string& key, const std::vector<int>& verseIndexes, bool on) {
  std::set<int>& set = _verseBookmarks[key];
  bool changed = false;
  for (int v : verseIndexes) changed = (on ? set.insert(v).second : set.erase(v) > 0) || changed;
  if (set.empty()) _verseBookmarks.erase(key);
  if (!changed) return false;
  persistVerseBookmarks();
  return true;
}

void Annotations::forEachNoteUnder(std::string_view prefix,
                                   const std::function<void(const std::string&, const RichNote&)>& f) const {
  if (!_sortedNoteKeysBuilt || _sortedNoteKeysRevision != _notes.keyRevision()) {
    _sortedNoteKeys.clear();
    _sortedNoteKeys.reserve(_notes.size());
    for (const auto& [key, _] : _notes) _sortedNoteKeys.push_back(key);
    std::sort(_sortedNoteKeys.begin(), _sortedNoteKeys.end());
    _sortedNoteKeysRevision = _notes.keyRevision();
    _sortedNoteKeysBuilt = true;
  }
  auto it = std::lower_bound(_sortedNoteKeys.begin(), _sortedNoteKeys.end(), prefix,
                             [](const std::string& key, std::string_view p) { return std::string_view(key) < p; });
  for (; it != _sortedNoteKeys.end() && std::string_view(*it).starts_with(prefix); ++it) {
    if (const RichNote* note = _notes.get(*it)) f(*it, *note);
  }
}

bool Annotations::setRichNote(const std::string& noteKey, const std::optional<RichNote>& note) {
  if (!note || note->isEmpty()) {
    if (!_notes.erase(noteKey)) return false;
  } else {
    _notes.insertOrAssign(noteKey, *note);
  }
  persistNotes();
  return true;
}

}  // namespace cv
