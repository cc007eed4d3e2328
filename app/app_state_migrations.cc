// AppState: the one-time migrations of stored data. Each writes its marker only once its
// data writes succeeded, so a migration whose writes failed runs again on the next start;
// every migration gives the same result when it runs again.
#include "app_state.h"

#include <algorithm>
#include <array>

namespace cv {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Chains the steps so that each starts only after the one before has finished with its writes. A
// step whose writes fail still completes its future, so the later steps get their turn.
Future<void> AppState::_runMigrations() {
  using Step = Future<void> (AppState::*)();
  // The order matters for the Shona steps: the consolidation moves highlights under cis_shona
  // keys, and the step after it removes some of exactly those keys.
  static constexpr std::array<Step, 7> kSteps = {
      &AppState::_migrateNotesToRich,           &AppState::_dropStalePelkAnnotations,
      &AppState::_dropStaleLessonBlockHighlights, &AppState::_dropStaleHymnVerseHighlights,
      &AppState::_consolidateShonaHymnal,       &AppState::_dropMisfoldedShonaHymnHighlights,
      &AppState::_dropStaleKjvWordMarks,
  };
  Future<void> chain = Future<void>::ready();
  for (Step step : kSteps) {
    chain = chain.then([this, alive = std::weak_ptr<bool>(_alive), step]() -> Future<void> {
      // The object may be gone by the time a step is due. The weak pointer is checked before
      // _disposed, because reading that member already needs a living object. A step that finds
      // the object gone does nothing.
      auto a = alive.lock();
      if (!a || !*a || _disposed) return Future<void>::ready();
      return (this->*step)();
    });
  }
  return chain;
}

// Completes the returned future whether or not the writes succeeded, so callers can't learn of a
// failure from it. A migration with nothing to store passes no writes: all_of over an empty list
// is true, and the marker is written at once.
Future<void> AppState::_markWhenStored(std::vector<Future<bool>> writes, const std::string& marker,
                                       PrefsStore::Value value) {
  Promise<void> done;
  _after(whenAll(std::move(writes)), [this, done, marker, value](const Future<std::vector<bool>>& all) mutable {
    const bool stored = all.hasValue() && std::all_of(all.value().begin(), all.value().end(), [](bool b) { return b; });
    if (!stored) {
      done.setValue();
      return;
    }
    // The result of the marker write is not looked at. If it fails, the marker is absent on the
    // next start and the migration simply repeats.
    _after(_write(marker, value, false), [done](const Future<bool>&) mutable { done.setValue(); });
  });
  return done.future();
}

Future<void> AppState::_migrateNotesToRich() {
  // Comparing with an optional holding true treats a missing marker like a false one: both let the
  // migration run.
  if (_flag("notesMigratedV2") == std::optional<bool>(true)) return Future<void>::ready();
  migratePlainNotes(_str("notes"), _notes);
  return _markWhenStored({_persistNotes()}, "notesMigratedV2", true);
}

Future<void> AppState::_dropStalePelkAnnotations() {
  const auto version = _num("pelkCorpusVersion");
  if (version == std::optional<std::int64_t>(3)) return Future<void>::ready();
  std::vector<Future<bool>> writes;
  // Data is dropped only if another version was recorded, for example 2. Without a recorded
  // version nothing is removed and 3 is just noted.
  if (version) {
    auto isPelk = [](const std::string& key, const auto&) { return startsWith(key, "pelk:"); };
    // A store is written only if it lost entries, so the marker waits for no more writes than
    // needed.
    if (_highlights.eraseIf(isPelk) > 0) writes.push_back(_persistHighlights());
    if (_notes.eraseIf(isPelk) > 0) writes.push_back(_persistNotes());
    if (_verseBookmarks.eraseIf(isPelk) > 0) writes.push_back(_persistVerseBookmarks());
    if (_folderItems.eraseIf(isPelk) > 0) writes.push_back(_persistFolderItems());
    if (std::erase_if(_readingHistory, [](const ReadingEntry& e) { return startsWith(e.key, "pelk:"); }) > 0) {
      writes.push_back(_persistHistory());
    }
  }
  return _markWhenStored(std::move(writes), "pelkCorpusVersion", std::int64_t{3});
}

// Removes exactly the given keys, not longer keys that begin with them. The marker is also set
// when none of them was present.
Future<void> AppState::_dropHighlightKeys(const std::vector<std::string>& keys, const std::string& marker,
                                          int markerValue) {
  bool removed = false;
  for (const auto& key : keys) removed = _highlights.erase(key) || removed;
  std::vector<Future<bool>> writes;
  if (removed) writes.push_back(_persistHighlights());
  return _markWhenStored(std::move(writes), marker, std::int64_t{markerValue});
}

Future<void> AppState::_dropStaleLessonBlockHighlights() {
  // A missing version differs from 2 as well, so here, unlike in the pelk step, the keys are
  // dropped even if no version was ever recorded.
  if (_num("doctrineCorpusVersion") == std::optional<std::int64_t>(2)) return Future<void>::ready();
  return _dropHighlightKeys({"lesson:13", "lesson:41"}, "doctrineCorpusVersion", 2);
}

Future<void> AppState::_dropStaleHymnVerseHighlights() {
  if (_num("hymnCorpusVersion") == std::optional<std::int64_t>(2)) return Future<void>::ready();
  return _dropHighlightKeys({"hymn:new:262", "hymn:cis_spanish:270", "hymn:cis_tumbuka:51",
                             "hymn:cis_tumbuka:66", "hymn:cis_tumbuka:250", "hymn:cis_tumbuka:266",
                             "hymn:cis_tumbuka:355", "hymn:cis_sotho:297", "hymn:new:141"},
                            "hymnCorpusVersion", 2);
}

// Moves highlights and notes from one key prefix to another: with "hymn:shona:" and
// "hymn:cis_shona:", the entry "hymn:shona:12" ends up at "hymn:cis_shona:12". It changes memory
// only; the caller stores the result.
void AppState::_foldScope(const std::string& oldPrefix, const std::string& newPrefix) {
  // Keys are collected first, since erasing and inserting while walking the map would disturb the
  // iteration.
  std::vector<std::string> keys;
  for (const auto& [key, _] : _highlights) {
    if (startsWith(key, oldPrefix)) keys.push_back(key);
  }
  for (const auto& key : keys) {
    IndexHighlights moved = std::move(_highlights.at(key));
    _highlights.erase(key);
    IndexHighlights& target = _highlights[newPrefix + key.substr(oldPrefix.size())];
    // If both keys have a highlight at the same index, the moved one replaces the one at the
    // target.
    for (auto& [index, h] : moved) target.insertOrAssign(index, h);
  }

  keys.clear();
  for (const auto& [key, _] : _notes) {
    if (startsWith(key, oldPrefix)) keys.push_back(key);
  }
  for (const auto& key : keys) {
    RichNote moved = std::move(_notes.at(key));
    _notes.erase(key);
    const std::string targetKey = newPrefix + key.substr(oldPrefix.size());
    // Two notes for the same hymn are joined so that neither text is lost: the target's text
    // first, a blank line, then the moved text. The target's ref wins if it has one. The old key
    // is already erased, so a second pass finds nothing to join again.
    if (RichNote* existing = _notes.get(targetKey)) {
      RichNote joined;
      joined.ref = existing->ref ? existing->ref : moved.ref;
      joined.spans = existing->spans;
      joined.spans.push_back(NoteSpan{"\n\n"});
      joined.spans.insert(joined.spans.end(), moved.spans.begin(), moved.spans.end());
      *existing = std::move(joined);
    } else {
      _notes.insertOrAssign(targetKey, std::move(moved));
    }
  }
}

Future<void> AppState::_consolidateShonaHymnal() {
  if (_flag("hymnalConsolidated") == std::optional<bool>(true)) return Future<void>::ready();
  static constexpr std::string_view kTarget = "cis_shona";
  std::vector<std::string> removals;
  for (const std::string oldId : {"shona", "cis"}) {
    if (IntSet* old = _favHymnals.get(oldId); old && !old->empty()) {
      // The numbers are copied because the next lookup may insert the target set and move the
      // map's storage, which would make old invalid. For the same reason the old set is looked up
      // again before it is cleared.
      const std::vector<int> numbers = old->items();
      IntSet& target = _favHymnals[std::string(kTarget)];
      for (int n : numbers) target.insert(n);
      _favHymnals.get(oldId)->clear();
      removals.push_back("favHymnal_" + oldId);
    }
    // The colon at the end of the prefix matters: "hymn:cis:" doesn't match "hymn:cis_shona:8", so
    // entries already at the target are not folded again.
    _foldScope("hymn:" + oldId + ":", "hymn:" + std::string(kTarget) + ":");

    const std::string editPrefix = "hymnEdit:" + oldId + ":";
    std::vector<std::string> editKeys;
    for (const auto& [key, _] : _hymnEdits) {
      if (startsWith(key, editPrefix)) editKeys.push_back(key);
    }
    for (const auto& key : editKeys) {
      HymnText moved = std::move(_hymnEdits.at(key));
      _hymnEdits.erase(key);
      // An edit already at the target wins and the moved one is dropped. Since shona is folded
      // before cis, its edit also wins over one from cis.
      _hymnEdits.insertIfAbsent("hymnEdit:" + std::string(kTarget) + ":" + key.substr(editPrefix.size()),
                                std::move(moved));
    }
  }
  removals.push_back("favHymns");

  // The merged data is stored first; the old favourite keys go only once it is safe, so a
  // failed write loses nothing and the next start folds again.
  std::vector<Future<bool>> writes;
  const IntSet* merged = _favHymnals.get(std::string(kTarget));
  if (merged && !merged->empty()) {
    std::vector<std::string> list;
    for (int n : *merged) list.push_back(std::to_string(n));
    // This must be the key that toggleFavHymnal writes for cis_shona, "favHymnal_" plus the id.
    writes.push_back(_writeList("favHymnal_cis_shona", std::move(list)));
  }
  writes.push_back(_persistHighlights());
  writes.push_back(_persistNotes());
  writes.push_back(_persistHymnEdits());

  Promise<void> done;
  _after(whenAll(std::move(writes)), [this, done, removals](const Future<std::vector<bool>>& all) mutable {
    const bool stored = all.hasValue() && std::all_of(all.value().begin(), all.value().end(), [](bool b) { return b; });
    if (!stored) {
      done.setValue();
      return;
    }
    std::vector<Future<bool>> removed;
    for (const auto& key : removals) removed.push_back(_remove(key, false));
    // The marker waits for the removals as well. If one fails, the next start merges again, which
    // adds no duplicates because the target is a set.
    _after(_markWhenStored(std::move(removed), "hymnalConsolidated", true),
           [done](const Future<void>&) mutable { done.setValue(); });
  });
  return done.future();
}

Future<void> AppState::_dropMisfoldedShonaHymnHighlights() {
  const auto version = _num("shonaFoldRepairVersion");
  // Two markers can exist. The numeric one decides if present: 1 means done, another value means
  // run. Only without it does the boolean flag count, and true there also means done.
  const bool run = version ? *version != 1 : _flag("shonaFoldRepairedV1") != std::optional<bool>(true);
  if (!run) return Future<void>::ready();
  return _dropHighlightKeys({"hymn:cis_shona:8", "hymn:cis_shona:18", "hymn:cis_shona:169", "hymn:cis_shona:221"},
                            "shonaFoldRepairVersion", 1);
}

Future<void> AppState::_dropStaleKjvWordMarks() {
  if (_num("kjvTextVersion") == std::optional<std::int64_t>(1)) return Future<void>::ready();
  bool removed = false;
  for (auto& [key, marks] : _wordHighlights) {
    // Only marks of version "kjv" are removed; others under the same key stay. The erase stands
    // left of || so that it runs for every key.
    removed = std::erase_if(marks, [](const WordMark& m) { return m.version == "kjv"; }) > 0 || removed;
  }
  // Emptied keys are removed in a pass of their own, because erasing them inside the loop above
  // would break its iteration. Left in place, they would still show up in savedItemKeys.
  _wordHighlights.eraseIf([](const std::string&, const std::vector<WordMark>& marks) { return marks.empty(); });
  std::vector<Future<bool>> writes;
  if (removed) writes.push_back(_persistWordHighlights());
  return _markWhenStored(std::move(writes), "kjvTextVersion", std::int64_t{1});
}

}  // namespace cv
